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

#include "nameobjects/class_info_cache.h"
#include "nameobjects/dataset_name_services.h"
#include "nameobjects/name_support.h"

class FdbTableName final : public Unknown,
                           public FdbDatasetName,
                           public IDatasetNameFileStat,
                           public ITableName,
                           public IObjectClassName,
                           public IObjectClassNameImpl,
                           public IModelInfo,
                           public names::PrivilegeServices<FdbTableName>,
                           public names::MetadataServices<FdbTableName> {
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
  HRESULT put_StatTime(ovixDatasetFileStatTimeMode mode, LONG time) override { return stat_.PutTime(mode, time); }
  HRESULT get_StatTime(ovixDatasetFileStatTimeMode mode, LONG* time) override { return stat_.GetTime(mode, time); }
  HRESULT put_StatSize(LONG size) override { return stat_.PutSize(size); }
  HRESULT get_StatSize(LONG* size) override { return stat_.GetSize(size); }
  HRESULT put_StatMode(ovixDatasetFileStatAccessMode mode) override { return stat_.PutMode(mode); }
  HRESULT get_StatMode(ovixDatasetFileStatAccessMode* mode) override { return stat_.GetMode(mode); }

  // IObjectClassName, IObjectClassNameImpl, IModelInfo
  HRESULT get_ObjectClassID(LONG* id) override;
  HRESULT put_ObjectClassID(LONG id) override { return classInfo_.PutObjectClassID(id); }
  HRESULT get_ModelName(BSTR* name) override;
  HRESULT put_ModelName(BSTR name) override { return classInfo_.PutModelName(name); }

  // What the privilege and metadata services ask of the name.
  HRESULT OpenWorkspace(ComPtr<IUnknown>* workspace) { return names::OpenWorkspace(WorkspaceNameHeld(), workspace); }
  HRESULT MetadataKey(IUnknown* workspace, ovixDatasetType* type, BSTR* name);
  ComPtr<IDatasetName> ServiceName() { return ComPtr<IDatasetName>(static_cast<IDatasetName*>(this)); }

 protected:
  void WorkspaceNameChanged() override;

 private:
  names::ClassInfoCache classInfo_;
  names::TypeGatedInterface privileges_{ovixRemoteDatabaseWorkspace};
  names::TypeGatedInterface fileStat_{ovixFileSystemWorkspace};
  names::FileStatValues stat_;
};
