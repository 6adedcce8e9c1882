#include <recordkitlib/object_class_lookup.h>

#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/fields.h>
#include <platform/com_ptr.h>

namespace recordkitlib {

namespace RecordkitUtil {
namespace {

// Opens the table through the workspace's feature workspace.
HRESULT OpenTable(IWorkspace* workspace, BSTR name, ComPtr<ITable>* table) {
  ComPtr<IFeatureWorkspace> features = QueryAs<IFeatureWorkspace>(workspace);
  if (!features) return E_NOINTERFACE;
  HRESULT hr = features->OpenTable(name, table->put());
  if (SUCCEEDED(hr) && !*table) hr = E_FAIL;
  return hr;
}

}  // namespace

HRESULT GetObjectClassID(IWorkspace* workspace, BSTR name, LONG* id, LONG* reserved) {
  if (!id) return E_POINTER;
  *id = -1;
  if (!workspace || reserved) return E_INVALIDARG;
  ComPtr<ITable> table;
  HRESULT hr = OpenTable(workspace, name, &table);
  if (FAILED(hr)) return hr;
  ComPtr<IObjectClass> objectClass = QueryAs<IObjectClass>(table.get());
  if (!objectClass) return S_FALSE;
  if (FAILED(hr = objectClass->get_ObjectClassID(id))) return hr;
  return *id == -1 ? S_FALSE : S_OK;
}

HRESULT GetObjectClassModelName(IWorkspace* workspace, BSTR name, BSTR* modelName) {
  if (!modelName) return E_POINTER;
  *modelName = nullptr;
  if (!workspace) return E_INVALIDARG;
  ComPtr<ITable> table;
  HRESULT hr = OpenTable(workspace, name, &table);
  if (FAILED(hr)) return hr;
  ComPtr<IModelInfo> model = QueryAs<IModelInfo>(table.get());
  return model ? model->get_ModelName(modelName) : S_OK;
}

}  // namespace RecordkitUtil

}  // namespace recordkitlib
