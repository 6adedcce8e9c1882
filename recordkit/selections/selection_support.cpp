#include "selections/selection_support.h"

#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/order_by_sources.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geodatabase/workspace_properties.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <recordkitlib/sql_in_list.h>
#include <zyqcore/create_instance.h>

namespace recordkit {

namespace selections {

bool IsRestriction(IQueryFilter* filter) {
  if (!filter) return false;
  BString where;
  if (FAILED(filter->get_WhereClause(&where))) return true;
  if (SysStringLen(where.get()) > 0) return true;
  ComPtr<IQueryFilterFIDSet> withIds;
  if (FAILED(filter->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) || !withIds)
    return false;
  ComPtr<IFIDSet> ids;
  return SUCCEEDED(withIds->get_FIDSet(ids.put())) && ids;
}

HRESULT OpenTableCursor(ITable* table, IQueryFilter* filter, VARIANT_BOOL recycling, bool update,
                        bool basic, ICursor** cursor) {
  if (!cursor) return E_POINTER;
  *cursor = nullptr;
  if (!table) return E_POINTER;
  if (!update) return table->Search(filter, recycling, cursor);
  if (!basic) return table->Update(filter, recycling, cursor);
  ComPtr<ITableImpl> impl;
  HRESULT hr = table->QueryInterface(IID_ITableImpl, impl.put_void());
  if (FAILED(hr) || !impl) return FAILED(hr) ? hr : E_NOINTERFACE;
  return impl->UpdateBasic(filter, recycling, cursor);
}

void EnableCursorEvents(ICursor* cursor) {
  ComPtr<ICursorImpl> impl;
  if (cursor && SUCCEEDED(cursor->QueryInterface(IID_ICursorImpl, impl.put_void())) && impl)
    impl->EnableCursorEvents();
}

HRESULT OidFieldName(ITable* table, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  ComPtr<IClass> schema;
  BString field;
  if (!table || FAILED(table->QueryInterface(IID_IClass, schema.put_void())) || !schema ||
      FAILED(schema->get_OIDFieldName(&field)) || !field.get()) {
    return E_FAIL;
  }
  if (!recordkitlib::sql_in_list::IsPlainName(std::wstring(field.get(), field.length()), true))
    return E_FAIL;
  *name = field.detach();
  return S_OK;
}

std::wstring WhereOf(IQueryFilter* filter) {
  BString where;
  if (!filter || FAILED(filter->get_WhereClause(&where)) || !where.get()) return {};
  return std::wstring(where.get(), SysStringLen(where.get()));
}

int32_t WSWhereLength(ITable* table) {
  // A joined table answers for the workspace of the innermost table it is based on.
  // A join of joins is followed a bounded number of levels, so that a table based on itself ends.
  ComPtr<ITable> inner(table);
  int levels = 0;
  for (ComPtr<IRelQueryTable> joined;
       inner && levels++ < 64 &&
       SUCCEEDED(inner->QueryInterface(IID_IRelQueryTable, joined.put_void())) && joined;) {
    ComPtr<ITable> source;
    if (FAILED(joined->get_SourceTable(source.put())) || !source) break;
    inner = source;
    joined.reset();
  }
  table = inner.get();
  ComPtr<IDataset> dataset;
  ComPtr<IWorkspace> workspace;
  if (!table || FAILED(table->QueryInterface(IID_IDataset, dataset.put_void())) || !dataset ||
      FAILED(dataset->get_Workspace(workspace.put())) || !workspace) {
    return kNoWhereLimit;
  }
  ComPtr<IWorkspaceProperties> properties;
  ComPtr<IWorkspaceProperty> property;
  if (FAILED(workspace->QueryInterface(IID_IWorkspaceProperties, properties.put_void())) ||
      !properties ||
      FAILED(properties->get_Property(ovixWorkspacePropertyGroup, 8, property.put())) ||
      !property) {
    return kNoWhereLimit;
  }
  VARIANT_BOOL supported = VARIANT_FALSE;
  if (FAILED(property->get_IsSupported(&supported)) || supported != VARIANT_TRUE)
    return kNoWhereLimit;
  VARIANT value;
  VariantInit(&value);
  int32_t limit = kNoWhereLimit;
  if (SUCCEEDED(property->get_PropertyValue(&value))) {
    VARIANT asLong;
    VariantInit(&asLong);
    if (SUCCEEDED(VariantChangeType(&asLong, &value, 0, VT_I4))) limit = asLong.lVal;
    VariantClear(&asLong);
  }
  VariantClear(&value);
  return limit;
}

HRESULT NewWhereFilter(const std::wstring& where, IQueryFilter** filter) {
  if (!filter) return E_POINTER;
  *filter = nullptr;
  ComPtr<IQueryFilter> made;
  if (FAILED(ZyqCreateInstance(CLSID_QueryFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IQueryFilter,
                               made.put_void())) ||
      !made || FAILED(made->put_WhereClause(BString(where.c_str())))) {
    return E_FAIL;
  }
  *filter = made.detach();
  return S_OK;
}

HRESULT IdArrayVariant(const std::vector<LONG>& ids, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(ids.size()));
  if (!array) return E_OUTOFMEMORY;
  for (LONG i = 0; i < static_cast<LONG>(ids.size()); ++i) {
    HRESULT hr = SafeArrayPutElement(array, &i, &ids[static_cast<size_t>(i)]);
    if (FAILED(hr)) {
      SafeArrayDestroy(array);
      return hr;
    }
  }
  out->vt = VT_ARRAY | VT_I4;
  out->parray = array;
  return S_OK;
}

}  // namespace selections

}  // namespace recordkit
