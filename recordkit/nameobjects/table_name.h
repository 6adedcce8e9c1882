// FdbTableName: the name of a table (dataset type 10). Over the dataset-name base it opens the
// table through its workspace name, answers as the name of an object class (object class ID, model
// name, a file-based store's status values), and passes metadata, native type and privilege
// questions to the workspace.
#pragma once
#include <interfaces/geodatabase/metadata.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/geodatabase/fields.h>
#include <recordkitlib/fdb_dataset_name.h>

#include <framework/unknown.h>

#include "nameobjects/dataset_name_services.h"
#include "nameobjects/name_support.h"
#include "nameobjects/object_class_name_services.h"

namespace recordkit {

class FdbTableName final : public framework::Unknown,
                           public recordkitlib::FdbDatasetName,
                           public names::ObjectClassNameServices<FdbTableName>,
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

  // What the object-class, privilege and metadata services ask of the name.
  HRESULT OpenWorkspace(ComPtr<IUnknown>* workspace) {
    return names::OpenWorkspace(WorkspaceNameHeld(), workspace);
  }
  HRESULT MetadataKey(IUnknown* workspace, ovixDatasetType* type, BSTR* name);
  ComPtr<IDatasetName> ServiceName() {
    return ComPtr<IDatasetName>(static_cast<IDatasetName*>(this));
  }
  BString ClassKey() const { return BString(Name().c_str()); }

 private:
  names::TypeGatedInterface privileges_{ovixRemoteDatabaseWorkspace};
};

}  // namespace recordkit
