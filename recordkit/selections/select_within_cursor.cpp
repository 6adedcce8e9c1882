#include "selections/select_within_cursor.h"

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/table_impl.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <recordkitlib/cursor_util.h>

#include "selections/selection_statements.h"
#include "selections/selection_support.h"

namespace recordkit {

SelectWithinCursor::SelectWithinCursor() : framework::Unknown(nullptr) {}

HRESULT SelectWithinCursor::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (AnswerCursor(riid, object)) return S_OK;
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT SelectWithinCursor::Initialize(ISelectionSet* set, IQueryFilter* filter,
                                       VARIANT_BOOL recycling, VARIANT_BOOL update,
                                       VARIANT_BOOL basic) {
  if (FAILED(InitializeBase(set))) return E_FAIL;
  update_ = update == VARIANT_TRUE;
  bool basicUpdate = basic == VARIANT_TRUE;
  ComPtr<ISelectionSetImpl> impl;
  selectionTable_.reset();
  if (FAILED(set->QueryInterface(IID_ISelectionSetImpl, impl.put_void())) || !impl ||
      FAILED(impl->get_Table(selectionTable_.put())) || !selectionTable_ ||
      FAILED(impl->get_ID(&selectionId_))) {
    return E_FAIL;
  }
  ComPtr<IQueryFilter> copy;
  BString oidField;
  if (FAILED(recordkitlib::CursorUtil::CloneFilter(filter, copy.put())) || !copy ||
      FAILED(selections::OidFieldName(target_.get(), &oidField))) {
    return E_FAIL;
  }
  return Guarded([&] {
    std::wstring clause = std::wstring(oidField.get(), SysStringLen(oidField.get())) +
                          selection_statements::MembersClause(selectionId_);
    if (FAILED(recordkitlib::CursorUtil::AddIDWhereClause(copy.get(), clause.c_str())))
      return E_FAIL;
    HRESULT hr = selections::OpenTableCursor(target_.get(), copy.get(), recycling, update_,
                                             basicUpdate, tableCursor_.put());
    return SUCCEEDED(hr) && tableCursor_ ? S_OK : E_FAIL;
  });
}

HRESULT SelectWithinCursor::NextRow(IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  return tableCursor_ ? tableCursor_->NextRow(row) : S_FALSE;
}

HRESULT SelectWithinCursor::UpdateRow(IRow* row) {
  if (!update_) return GDB_E_CURSOR_OPERATION_NOT_ALLOWED;
  return tableCursor_ ? tableCursor_->UpdateRow(row) : E_FAIL;
}

HRESULT SelectWithinCursor::DeleteRow() {
  if (!update_) return GDB_E_CURSOR_OPERATION_NOT_ALLOWED;
  return tableCursor_ ? tableCursor_->DeleteRow() : E_FAIL;
}

HRESULT SelectWithinCursor::InsertRow(IRowBuffer*, VARIANT*) {
  return GDB_E_CURSOR_OPERATION_NOT_ALLOWED;
}

}  // namespace recordkit
