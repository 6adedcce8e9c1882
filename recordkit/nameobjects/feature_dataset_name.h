// FdbFeatureDatasetName: the name of a feature dataset (dataset type 4). It opens the feature
// dataset through its workspace name, lists the names of the datasets the feature dataset holds,
// persists itself, and passes metadata, native-type and privilege questions to the workspace.
#pragma once
#include <interfaces/geodatabase/metadata.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>
#include <recordkitlib/fdb_dataset_name.h>
#include <zyqcore/string.h>

#include <framework/unknown.h>

#include "nameobjects/dataset_name_services.h"
#include "nameobjects/name_support.h"

namespace recordkit {

class FdbFeatureDatasetName final : public framework::Unknown,
                                    public recordkitlib::FdbDatasetNameBase<IDatasetName>,
                                    public IFeatureDatasetName2,
                                    public IDatasetContainerName,
                                    public IFeatureDatasetNameImpl,
                                    public names::MetadataServices<FdbFeatureDatasetName>,
                                    public IPersistStream,
                                    public names::PrivilegeServices<FdbFeatureDatasetName> {
 public:
  explicit FdbFeatureDatasetName(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FdbFeatureDatasetName"; }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  // IName, IDatasetName: the base's, but for these.
  HRESULT Open(IUnknown** dataset) override;
  HRESULT get_Type(ovixDatasetType* type) override;
  // Feature classes, relationship classes, networks, topologies, then the extensions' datasets (or
  // what the item catalog records under the feature dataset).
  HRESULT get_SubsetNames(IEnumDatasetName** names) override;

  // IFeatureDatasetName2
  HRESULT get_FeatureClassNames(IEnumDatasetName** names) override;
  HRESULT get_GeometricNetworkNames(IEnumDatasetName** names) override;
  HRESULT get_TableNames(IEnumDatasetName** names) override;
  HRESULT get_RelationshipClassNames(IEnumDatasetName** names) override;
  HRESULT get_TopologyNames(IEnumDatasetName** names) override;

  // IDatasetContainerName
  HRESULT get_DatasetNames(ovixDatasetType type, IEnumDatasetName** names) override;

  // IFeatureDatasetNameImpl
  HRESULT get_FeatureClassCategory(BSTR* category) override {
    return names::CopyOut(classCategory_, category);
  }
  HRESULT put_FeatureClassCategory(BSTR category) override {
    return names::Assign(&classCategory_, category);
  }
  HRESULT get_IsVirtual(VARIANT_BOOL* isVirtual) override;
  HRESULT put_IsVirtual(VARIANT_BOOL isVirtual) override;
  HRESULT get_ExtensionDatasetNames(IEnumDatasetName** names) override;

  // IPersistStream. Form: version 1, the name, name string, category and feature class category,
  // the virtual flag byte, and the workspace name as an embedded object.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return S_OK; }

  // What the privilege and metadata services ask of the name.
  HRESULT OpenWorkspace(ComPtr<IUnknown>* workspace) {
    return names::OpenWorkspace(workspaceName_.get(), workspace);
  }
  HRESULT MetadataKey(IUnknown* workspace, ovixDatasetType* type, BSTR* name);
  ComPtr<IDatasetName> ServiceName() { return ComPtr<IDatasetName>(Self()); }

 private:
  using MemberGetter = HRESULT (FdbFeatureDatasetName::*)(IEnumDatasetName**);
  // One kind of member through the workspace's listing service.
  HRESULT Members(HRESULT (IFeatureWorkspaceImpl::*list)(IDatasetName*, IEnumDatasetName**),
                  IEnumDatasetName** names);
  IDatasetName* Self() { return static_cast<IDatasetName*>(this); }

  String classCategory_;
  BYTE virtual_ = 0;
  names::TypeGatedInterface privileges_{ovixRemoteDatabaseWorkspace};
};

}  // namespace recordkit
