#include "selections/id_cursor_from_table.h"

#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/rows.h>
#include <platform/bstring.h>

#include "selections/selection_statements.h"
#include "selections/selection_support.h"

namespace recordkit {

IDCursorFromTable::IDCursorFromTable() : framework::Unknown(nullptr) {}

HRESULT IDCursorFromTable::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IEnumIDs) return AnswerInterface(static_cast<IEnumIDs*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT IDCursorFromTable::Initialize(ISelectionSet* set) {
  if (!set) return E_INVALIDARG;
  set_ = ComPtr<ISelectionSet>(set);
  ComPtr<ISelectionSetImpl> impl;
  table_.reset();
  if (FAILED(set->QueryInterface(IID_ISelectionSetImpl, impl.put_void())) || !impl ||
      FAILED(impl->get_Table(table_.put())) || FAILED(impl->get_ID(&selectionId_))) {
    return E_FAIL;
  }
  return FAILED(Reset()) ? E_FAIL : S_OK;
}

HRESULT IDCursorFromTable::Reset() {
  if (!table_) return E_FAIL;
  using namespace selection_statements;
  ComPtr<IQueryFilter> filter;
  if (FAILED(selections::NewWhereFilter(RowsWhereClause(selectionId_), filter.put())) ||
      FAILED(filter->put_SubFields(BString(kObjectIdColumn)))) {
    return E_FAIL;
  }
  cursor_.reset();
  column_ = -1;
  if (FAILED(table_->Search(filter.get(), VARIANT_TRUE, cursor_.put())) || !cursor_ ||
      FAILED(cursor_->FindField(BString(kObjectIdColumn), &column_)) || column_ < 0) {
    cursor_.reset();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT IDCursorFromTable::Next(LONG* id) {
  if (!id) return E_POINTER;
  *id = -1;
  if (!cursor_) return S_FALSE;
  ComPtr<IRow> row;
  HRESULT hr = cursor_->NextRow(row.put());
  if (FAILED(hr)) return E_FAIL;
  if (hr != S_OK || !row) return S_FALSE;
  VARIANT value;
  VariantInit(&value);
  VARIANT asLong;
  VariantInit(&asLong);
  hr = row->get_Value(column_, &value);
  if (SUCCEEDED(hr)) hr = VariantChangeType(&asLong, &value, 0, VT_I4);
  VariantClear(&value);
  if (FAILED(hr)) return E_FAIL;
  *id = asLong.lVal;
  return S_OK;
}

}  // namespace recordkit
