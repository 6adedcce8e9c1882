#include "nameobjects/geometric_network_name.h"

#include <interfaces/geodatabase/datasets.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <zyqcore/stream_io.h>

namespace recordkit {

namespace {

constexpr SHORT kVersion = 1;

}  // namespace

HRESULT FdbGeometricNetworkName::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IName) return AnswerInterface(static_cast<IName*>(this), object);
  if (riid == IID_IDatasetName) return AnswerInterface(static_cast<IDatasetName*>(this), object);
  if (riid == IID_IGeometricNetworkName)
    return AnswerInterface(static_cast<IGeometricNetworkName*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist) {
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  }
  if (riid == IID_IMetadata) return AnswerInterface(static_cast<IMetadata*>(this), object);
  if (riid == IID_IMetadataEdit) return AnswerInterface(static_cast<IMetadataEdit*>(this), object);
  if (riid == IID_INativeTypeInfo)
    return AnswerInterface(static_cast<INativeTypeInfo*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FdbGeometricNetworkName::Open(IUnknown** network) {
  if (!network) return E_POINTER;
  *network = nullptr;
  ComPtr<IUnknown> opened;
  HRESULT hr = names::OpenNamed(featureDatasetName_.get(), &opened);
  if (FAILED(hr)) return hr;
  ComPtr<IFeatureDataset> dataset;
  if (FAILED(hr = opened.As(&dataset))) return hr;
  ComPtr<INetworkCollection> networks = QueryAs<INetworkCollection>(dataset.get());
  if (!networks) return E_NOINTERFACE;
  ComPtr<IGeometricNetwork> found;
  if (FAILED(hr = networks->get_GeometricNetworkByName(BString(name_), found.put()))) return hr;
  return names::HandOutOpened(found.get(), network);
}

HRESULT FdbGeometricNetworkName::get_Type(ovixDatasetType* type) {
  if (!type) return E_POINTER;
  *type = ovixDatasetTypeGeometricNetwork;
  return S_OK;
}

HRESULT FdbGeometricNetworkName::putref_WorkspaceName(IWorkspaceName* name) {
  featureDatasetName_.reset();
  return FdbDatasetNameBase::putref_WorkspaceName(name);
}

HRESULT FdbGeometricNetworkName::putref_FeatureDatasetName(IDatasetName* name) {
  return names::HoldFeatureDatasetName(name, &featureDatasetName_, &workspaceName_);
}

HRESULT FdbGeometricNetworkName::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_GeometricNetworkName;
  return S_OK;
}

HRESULT FdbGeometricNetworkName::Save(IStream* stream, BOOL) {
  if (!stream) return E_POINTER;
  HRESULT hr = SaveTexts(stream, kVersion);
  if (SUCCEEDED(hr)) hr = SaveObject(featureDatasetName_.get(), stream, TRUE);
  return hr;
}

HRESULT FdbGeometricNetworkName::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return Guarded([&] {
    SHORT version = 0;
    HRESULT hr = LoadTexts(stream, kVersion, &version);
    if (FAILED(hr)) return hr;
    featureDatasetName_.reset();
    if (FAILED(hr = LoadObject(featureDatasetName_.put(), IID_IDatasetName, stream))) return hr;
    workspaceName_.reset();
    // A stream that held no feature dataset name leaves the name without a workspace name.
    return featureDatasetName_ ? featureDatasetName_->get_WorkspaceName(workspaceName_.put())
                               : S_OK;
  });
}

HRESULT FdbGeometricNetworkName::MetadataKey(IUnknown*, ovixDatasetType* type, BSTR* name) {
  return names::PlainMetadataKey(ovixDatasetTypeGeometricNetwork, name_, type, name);
}

}  // namespace recordkit
