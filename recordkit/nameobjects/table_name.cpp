#include "nameobjects/table_name.h"

#include <interfaces/geodatabase/workspaces.h>
#include <platform/bstring.h>
#include <platform/errorinfo.h>

#include <new>

namespace recordkit {

FdbTableName::FdbTableName(IUnknown* outer) : framework::Unknown(outer) {}

HRESULT FdbTableName::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IName) return AnswerInterface(static_cast<IName*>(this), object);
  if (riid == IID_IDatasetName) return AnswerInterface(static_cast<IDatasetName*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist) {
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  }
  if (AnswerClassInterface(riid, WorkspaceNameHeld(), object)) return S_OK;
  if (riid == IID_IMetadata) return AnswerInterface(static_cast<IMetadata*>(this), object);
  if (riid == IID_IMetadataEdit) return AnswerInterface(static_cast<IMetadataEdit*>(this), object);
  if (riid == IID_ISQLPrivilege && privileges_.Offered(WorkspaceNameHeld())) {
    return AnswerInterface(static_cast<ISQLPrivilege*>(this), object);
  }
  if (riid == IID_INativeTypeInfo)
    return AnswerInterface(static_cast<INativeTypeInfo*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FdbTableName::Open(IUnknown** table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  ComPtr<IUnknown> workspace;
  HRESULT hr = OpenWorkspace(&workspace);
  if (FAILED(hr)) return hr;
  ComPtr<IFeatureWorkspace> features = QueryAs<IFeatureWorkspace>(workspace.get());
  if (!features) return E_FAIL;
  ComPtr<ITable> opened;
  hr = features->OpenTable(BString(Name().c_str()), opened.put());
  if (FAILED(hr)) {
    // The workspace's error information outlives the releases below.
    ComPtr<IErrorInfo> info;
    GetErrorInfo(0, info.put());
    features.reset();
    workspace.reset();
    SetErrorInfo(0, info.get());
    return hr;
  }
  return names::HandOutOpened(opened.get(), table);
}

HRESULT FdbTableName::get_Type(ovixDatasetType* type) {
  if (!type) return E_POINTER;
  *type = ovixDatasetTypeTable;
  return S_OK;
}

HRESULT FdbTableName::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_TableName;
  return S_OK;
}

HRESULT FdbTableName::MetadataKey(IUnknown*, ovixDatasetType* type, BSTR* name) {
  return names::PlainMetadataKey(ovixDatasetTypeTable, Name(), type, name);
}

}  // namespace recordkit
