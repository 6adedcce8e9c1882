// FdbTableName: the name of a table (dataset type 10). Over the dataset-name base it opens the
// table through its workspace name, caches the object class ID and model name it learns until the
// workspace name changes, keeps a file-based store's status values, and passes metadata, native
// type and privilege questions to the workspace.
#pragma once
#include <interfaces/geodatabase/metadata.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/geodatabase/fields.h>
#include <recordkitlib/fdb_dataset_name.h>

#include <framework/unknown.h>

#include "nameobjects/name_support.h"

class FdbTableName final : public Unknown,
                           public FdbDatasetName,
                           public IDatasetNameFileStat,
                           public ITableName,
                           public IObjectClassName,
                           public IObjectClassNameImpl,
                           public IModelInfo,
                           public ISQLPrivilege,
                           public IMetadata,
                           public IMetadataEdit,
                           public INativeTypeInfo {
 public:
  explicit FdbTableName(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FdbTableName"; }
  const wchar_t* GetProgID() override { return L"ovix.TableName"; }

  // IName, IDatasetName, IPersistStream: the base's, but for these.
  HRESULT Open(IUnknown** table) override;
  HRESULT get_Type(ovixDatasetType* type) override;
  HRESULT GetClassID(CLSID* clsid) override;

  // IDatasetNameFileStat
  HRESULT put_StatTime(ovixDatasetFileStatTimeMode mode, LONG time) override;
  HRESULT get_StatTime(ovixDatasetFileStatTimeMode mode, LONG* time) override;
  HRESULT put_StatSize(LONG size) override;
  HRESULT get_StatSize(LONG* size) override;
  HRESULT put_StatMode(ovixDatasetFileStatAccessMode mode) override;
  HRESULT get_StatMode(ovixDatasetFileStatAccessMode* mode) override;

  // IObjectClassName, IObjectClassNameImpl, IModelInfo
  HRESULT get_ObjectClassID(LONG* id) override;
  HRESULT put_ObjectClassID(LONG id) override;
  HRESULT get_ModelName(BSTR* name) override;
  HRESULT put_ModelName(BSTR name) override;

  // ISQLPrivilege
  HRESULT get_SQLPrivileges(LONG* privileges) override;
  HRESULT Grant(BSTR user, LONG privileges, VARIANT_BOOL withGrant) override;
  HRESULT Revoke(BSTR user, LONG privileges) override;

  // IMetadata, IMetadataEdit, INativeTypeInfo
  HRESULT get_Metadata(IPropertySet** metadata) override;
  HRESULT put_Metadata(IPropertySet* metadata) override;
  HRESULT Synchronize(ovixMetadataSyncAction action, LONG value) override;
  HRESULT get_CanEditMetadata(VARIANT_BOOL* can) override;
  HRESULT get_NativeType(INativeType** nativeType) override;

 protected:
  void WorkspaceNameChanged() override;

 private:
  HRESULT OpenWorkspace(ComPtr<IUnknown>* workspace) { return names::OpenWorkspace(WorkspaceNameHeld(), workspace); }
  IDatasetName* Self() { return static_cast<IDatasetName*>(this); }

  LONG objectClassId_ = -1;
  String modelName_;
  bool objectClassIdKnown_ = false;
  bool modelNameKnown_ = false;
  names::TypeGatedInterface privileges_{ovixRemoteDatabaseWorkspace};
  names::TypeGatedInterface fileStat_{ovixFileSystemWorkspace};
  LONG statTimes_[3] = {-1, -1, -1};
  LONG statSize_ = -1;
  ovixDatasetFileStatAccessMode statMode_ = ovixDatasetFileStatAccessModeNone;
};
