#include "nameobjects/table_name.h"

#include <interfaces/geodatabase/workspaces.h>
#include <platform/bstring.h>
#include <platform/errorinfo.h>
#include <recordkitlib/object_class_lookup.h>

#include <new>

#include "fields/schema_support.h"
#include "nameobjects/dataset_name_services.h"

FdbTableName::FdbTableName(IUnknown* outer) : Unknown(outer), modelName_(L"") {}

HRESULT FdbTableName::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IName) return AnswerInterface(static_cast<IName*>(this), object);
  if (riid == IID_IDatasetName) return AnswerInterface(static_cast<IDatasetName*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist) {
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  }
  if (riid == IID_ITableName) return AnswerInterface(static_cast<ITableName*>(this), object);
  if (riid == IID_IObjectClassName) return AnswerInterface(static_cast<IObjectClassName*>(this), object);
  if (riid == IID_IObjectClassNameImpl) return AnswerInterface(static_cast<IObjectClassNameImpl*>(this), object);
  if (riid == IID_IModelInfo) return AnswerInterface(static_cast<IModelInfo*>(this), object);
  if (riid == IID_IMetadata) return AnswerInterface(static_cast<IMetadata*>(this), object);
  if (riid == IID_IMetadataEdit) return AnswerInterface(static_cast<IMetadataEdit*>(this), object);
  if (riid == IID_ISQLPrivilege && privileges_.Offered(WorkspaceNameHeld())) {
    return AnswerInterface(static_cast<ISQLPrivilege*>(this), object);
  }
  if (riid == IID_IDatasetNameFileStat && fileStat_.Offered(WorkspaceNameHeld())) {
    return AnswerInterface(static_cast<IDatasetNameFileStat*>(this), object);
  }
  if (riid == IID_INativeTypeInfo) return AnswerInterface(static_cast<INativeTypeInfo*>(this), object);
  return Unknown::InternalQueryInterface(riid, object);
}

void FdbTableName::WorkspaceNameChanged() {
  // What was learnt from the old workspace does not hold for another one.
  objectClassIdKnown_ = false;
  modelNameKnown_ = false;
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
  if (!opened) return E_FAIL;
  return opened->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(table));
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

HRESULT FdbTableName::put_StatTime(ovixDatasetFileStatTimeMode mode, LONG time) {
  if (mode >= 0 && mode < 3) statTimes_[mode] = time;
  return S_OK;
}

HRESULT FdbTableName::get_StatTime(ovixDatasetFileStatTimeMode mode, LONG* time) {
  if (!time) return E_POINTER;
  *time = mode >= 0 && mode < 3 ? statTimes_[mode] : 0;
  return S_OK;
}

HRESULT FdbTableName::put_StatSize(LONG size) {
  statSize_ = size;
  return S_OK;
}

HRESULT FdbTableName::get_StatSize(LONG* size) {
  if (!size) return E_POINTER;
  *size = statSize_;
  return S_OK;
}

HRESULT FdbTableName::put_StatMode(ovixDatasetFileStatAccessMode mode) {
  statMode_ = mode;
  return S_OK;
}

HRESULT FdbTableName::get_StatMode(ovixDatasetFileStatAccessMode* mode) {
  if (!mode) return E_POINTER;
  *mode = statMode_;
  return S_OK;
}

HRESULT FdbTableName::get_ObjectClassID(LONG* id) {
  if (!id) return E_POINTER;
  if (objectClassIdKnown_) {
    *id = objectClassId_;
    return S_OK;
  }
  ComPtr<IUnknown> opened;
  HRESULT hr = OpenWorkspace(&opened);
  if (FAILED(hr)) return hr;
  ComPtr<IWorkspace> workspace = QueryAs<IWorkspace>(opened.get());
  if (!workspace) return E_FAIL;
  hr = RecordkitUtil::GetObjectClassID(workspace.get(), BString(Name().c_str()), id, nullptr);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    *id = -1;
    return S_FALSE;
  }
  objectClassId_ = *id;
  objectClassIdKnown_ = true;
  return S_OK;
}

HRESULT FdbTableName::put_ObjectClassID(LONG id) {
  if (id < -1) return E_INVALIDARG;
  objectClassId_ = id;
  objectClassIdKnown_ = true;
  return S_OK;
}

HRESULT FdbTableName::get_ModelName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  try {
    if (!modelNameKnown_) {
      ComPtr<IUnknown> opened;
      HRESULT hr = OpenWorkspace(&opened);
      if (FAILED(hr)) return hr;
      ComPtr<IWorkspace> workspace = QueryAs<IWorkspace>(opened.get());
      if (!workspace) return E_FAIL;
      BString learnt;
      hr = RecordkitUtil::GetObjectClassModelName(workspace.get(), BString(Name().c_str()), &learnt);
      if (FAILED(hr)) return hr;
      modelName_ = schema::TextOf(learnt);
      modelNameKnown_ = true;
    }
    return schema::CopyText(modelName_, name);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT FdbTableName::put_ModelName(BSTR name) {
  try {
    modelName_ = schema::TextOf(name);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  modelNameKnown_ = true;
  return S_OK;
}

HRESULT FdbTableName::get_SQLPrivileges(LONG* privileges) {
  if (!privileges) return E_POINTER;
  ComPtr<IUnknown> workspace;
  HRESULT hr = OpenWorkspace(&workspace);
  return FAILED(hr) ? hr : names::GetPrivileges(workspace.get(), Self(), privileges);
}

HRESULT FdbTableName::Grant(BSTR user, LONG privileges, VARIANT_BOOL withGrant) {
  ComPtr<IUnknown> workspace;
  HRESULT hr = OpenWorkspace(&workspace);
  return FAILED(hr) ? hr : names::Grant(workspace.get(), Self(), user, privileges, withGrant);
}

HRESULT FdbTableName::Revoke(BSTR user, LONG privileges) {
  ComPtr<IUnknown> workspace;
  HRESULT hr = OpenWorkspace(&workspace);
  return FAILED(hr) ? hr : names::Revoke(workspace.get(), Self(), user, privileges);
}

HRESULT FdbTableName::get_Metadata(IPropertySet** metadata) {
  if (!metadata) return E_POINTER;
  *metadata = nullptr;
  ComPtr<IUnknown> workspace;
  HRESULT hr = OpenWorkspace(&workspace);
  return FAILED(hr) ? hr : names::GetMetadata(workspace.get(), ovixDatasetTypeTable, BString(Name().c_str()), metadata);
}

HRESULT FdbTableName::put_Metadata(IPropertySet* metadata) {
  if (!metadata) return E_POINTER;
  ComPtr<IUnknown> workspace;
  HRESULT hr = OpenWorkspace(&workspace);
  return FAILED(hr) ? hr
                    : names::PutMetadata(workspace.get(), ovixDatasetTypeTable, BString(Name().c_str()), Self(),
                                         metadata);
}

HRESULT FdbTableName::Synchronize(ovixMetadataSyncAction action, LONG value) {
  return names::Synchronize(static_cast<IName*>(this), action, value);
}

HRESULT FdbTableName::get_CanEditMetadata(VARIANT_BOOL* can) {
  if (!can) return E_POINTER;
  *can = VARIANT_TRUE;
  ComPtr<IUnknown> workspace;
  HRESULT hr = OpenWorkspace(&workspace);
  return FAILED(hr) ? hr
                    : names::CanEditMetadata(workspace.get(), ovixDatasetTypeTable, BString(Name().c_str()), Self(),
                                             can);
}

HRESULT FdbTableName::get_NativeType(INativeType** nativeType) {
  if (!nativeType) return E_POINTER;
  *nativeType = nullptr;
  ComPtr<IUnknown> workspace;
  if (FAILED(OpenWorkspace(&workspace))) return E_FAIL;
  return names::GetNativeType(workspace.get(), ovixDatasetTypeTable, BString(Name().c_str()), nativeType);
}
