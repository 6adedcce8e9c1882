// FdbGeometricNetworkName: the name of a geometric network (dataset type 7). A network lives in a
// feature dataset, so the name holds the feature dataset's name and takes its workspace name from
// it; it opens the network through the feature dataset and persists itself.
#pragma once
#include <interfaces/geodatabase/metadata.h>
#include <interfaces/geodatabase/names.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>
#include <recordkitlib/fdb_dataset_name.h>
#include <zyqcore/string.h>

#include <framework/unknown.h>

#include "nameobjects/dataset_name_services.h"
#include "nameobjects/name_support.h"

namespace recordkit {

class FdbGeometricNetworkName final : public framework::Unknown,
                                      public recordkitlib::FdbDatasetNameBase<IDatasetName>,
                                      public IGeometricNetworkName,
                                      public IPersistStream,
                                      public names::MetadataServices<FdbGeometricNetworkName> {
 public:
  explicit FdbGeometricNetworkName(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FdbGeometricNetworkName"; }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  // IName, IDatasetName: the base's, but for these.
  HRESULT Open(IUnknown** network) override;
  HRESULT get_Type(ovixDatasetType* type) override;
  // Drops the feature dataset name.
  HRESULT putref_WorkspaceName(IWorkspaceName* name) override;

  // IGeometricNetworkName
  HRESULT get_FeatureDatasetName(IDatasetName** name) override {
    return featureDatasetName_.CopyTo(name);
  }
  HRESULT putref_FeatureDatasetName(IDatasetName* name) override;

  // IPersistStream. Form: version 1, the name, name string and category, and the feature dataset
  // name as an embedded object; the workspace name is the loaded feature dataset name's.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

  // What the metadata services ask of the name.
  HRESULT OpenWorkspace(ComPtr<IUnknown>* workspace) {
    return names::OpenWorkspace(workspaceName_.get(), workspace);
  }
  HRESULT MetadataKey(IUnknown* workspace, ovixDatasetType* type, BSTR* name);
  ComPtr<IDatasetName> ServiceName() {
    return ComPtr<IDatasetName>(static_cast<IDatasetName*>(this));
  }

 private:
  ComPtr<IDatasetName> featureDatasetName_;
};

}  // namespace recordkit
