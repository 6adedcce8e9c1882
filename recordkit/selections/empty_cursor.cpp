#include "selections/empty_cursor.h"

#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/sql_syntax.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geodatabase/workspaces.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/delimited_list.h>

namespace recordkit {

EmptyCursorImpl::EmptyCursorImpl(IUnknown* outer) : framework::Unknown(outer) {
  ZyqCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldsEdit,
                    fields_.put_void());
}

HRESULT EmptyCursorImpl::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ICursor) return AnswerInterface(static_cast<ICursor*>(this), object);
  if (riid == IID_IEmptyCursorImpl)
    return AnswerInterface(static_cast<IEmptyCursorImpl*>(this), object);
  if (riid == IID_IFeatureCursor && isFeatureClass_)
    return AnswerInterface(static_cast<IFeatureCursor*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT EmptyCursorImpl::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_EmptyCursorImpl;
  return S_OK;
}

HRESULT EmptyCursorImpl::FindField(BSTR name, LONG* index) {
  if (!index) return E_POINTER;
  *index = -1;
  return fields_ ? fields_->FindField(name, index) : E_FAIL;
}

HRESULT EmptyCursorImpl::get_Fields(IFields** fields) {
  if (!fields) return E_POINTER;
  *fields = nullptr;
  return fields_ ? fields_->QueryInterface(IID_IFields, reinterpret_cast<void**>(fields)) : E_FAIL;
}

HRESULT EmptyCursorImpl::NextRow(IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  return S_FALSE;
}

HRESULT EmptyCursorImpl::NextFeature(IFeature** feature) {
  if (!feature) return E_POINTER;
  *feature = nullptr;
  return S_FALSE;
}

HRESULT EmptyCursorImpl::UpdateRow(IRow*) { return E_FAIL; }
HRESULT EmptyCursorImpl::DeleteRow() { return E_FAIL; }
HRESULT EmptyCursorImpl::InsertRow(IRowBuffer*, VARIANT*) { return E_FAIL; }
HRESULT EmptyCursorImpl::UpdateFeature(IFeature*) { return E_FAIL; }
HRESULT EmptyCursorImpl::DeleteFeature() { return E_FAIL; }
HRESULT EmptyCursorImpl::InsertFeature(IFeatureBuffer*, VARIANT*) { return E_FAIL; }
HRESULT EmptyCursorImpl::Flush() { return S_FALSE; }

HRESULT EmptyCursorImpl::Initialize(ITable* table, BSTR subFields) {
  if (!table) return E_POINTER;
  ComPtr<IFeatureClass> featureClass;
  isFeatureClass_ =
      SUCCEEDED(table->QueryInterface(IID_IFeatureClass, featureClass.put_void())) && featureClass;
  HRESULT hr = SetupFields(table, subFields);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT EmptyCursorImpl::SetupFields(ITable* table, BSTR subFields) {
  return Guarded([&] {
    ComPtr<IClass> schema;
    ComPtr<IFields> tableFields;
    ComPtr<IClone> source, copy;
    if (FAILED(table->QueryInterface(IID_IClass, schema.put_void())) || !schema ||
        FAILED(schema->get_Fields(tableFields.put())) || !tableFields ||
        FAILED(tableFields->QueryInterface(IID_IClone, source.put_void())) || !source ||
        FAILED(source->Clone(copy.put())) || !copy) {
      return E_FAIL;
    }
    ComPtr<IFieldsEdit> fields;
    ComPtr<IFieldsInfo> info;
    LONG count = 0;
    LONG* map = nullptr;
    if (FAILED(copy->QueryInterface(IID_IFieldsEdit, fields.put_void())) || !fields ||
        FAILED(copy->QueryInterface(IID_IFieldsInfo, info.put_void())) || !info ||
        FAILED(tableFields->get_FieldCount(&count)) || FAILED(info->get_FieldMap(&map)) ||
        (count > 0 && !map)) {
      return E_FAIL;
    }
    fields_ = fields;
    for (LONG i = 0; i < count; ++i) map[i] = -1;
    DelimitedList names(subFields && SysStringLen(subFields) > 0 ? subFields : L"*", L',', true);
    bool all =
        names.GetCount() == 0 || (names.GetCount() == 1 && std::wstring(names[0].c_str()) == L"*");
    if (all) {
      for (LONG i = 0; i < count; ++i) map[i] = i;
      return S_OK;
    }
    ComPtr<IFields2> lookup;
    if (FAILED(copy->QueryInterface(IID_IFields2, lookup.put_void())) || !lookup) return E_FAIL;
    ComPtr<IDataset> dataset;
    ComPtr<IWorkspace> workspace;
    ComPtr<ISQLSyntax> syntax;
    if (SUCCEEDED(table->QueryInterface(IID_IDataset, dataset.put_void())) && dataset &&
        SUCCEEDED(dataset->get_Workspace(workspace.put())) && workspace) {
      workspace->QueryInterface(IID_ISQLSyntax, syntax.put_void());
    }
    for (int k = 0; k < names.GetCount(); ++k) {
      LONG index = -1;
      HRESULT hr =
          lookup->FindFieldIgnoreQualification(syntax.get(), BString(names[k].c_str()), &index);
      if (FAILED(hr)) return hr;
      if (index < 0 || index >= count)
        return recordkitlib::RecordkitUtil::ChainError(GDB_E_NO_SUCH_FIELD, IID_ITable);
      map[index] = k;
    }
    return S_OK;
  });
}

}  // namespace recordkit
