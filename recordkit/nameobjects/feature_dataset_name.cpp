#include "nameobjects/feature_dataset_name.h"

#include <interfaces/geodatabase/workspaces.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/stream_io.h>

namespace recordkit {

namespace {

constexpr SHORT kVersion = 1;

// A new aggregate of dataset-name enumerations.
HRESULT NewAggregate(ComPtr<IAggregateDatasetNameEnumImpl>* aggregate) {
  return ZyqCreateInstance(CLSID_AggregateDatasetNameEnumImpl, nullptr, CLSCTX_ALL,
                           IID_IAggregateDatasetNameEnumImpl, aggregate->put_void());
}

HRESULT HandOut(IAggregateDatasetNameEnumImpl* aggregate, IEnumDatasetName** names) {
  return aggregate->QueryInterface(IID_IEnumDatasetName, reinterpret_cast<void**>(names));
}

}  // namespace

FdbFeatureDatasetName::FdbFeatureDatasetName(IUnknown* outer)
    : framework::Unknown(outer), classCategory_(L"") {}

HRESULT FdbFeatureDatasetName::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IName) return AnswerInterface(static_cast<IName*>(this), object);
  if (riid == IID_IDatasetName) return AnswerInterface(static_cast<IDatasetName*>(this), object);
  if (riid == IID_IFeatureDatasetName || riid == IID_IFeatureDatasetName2) {
    return AnswerInterface(static_cast<IFeatureDatasetName2*>(this), object);
  }
  if (riid == IID_IDatasetContainerName)
    return AnswerInterface(static_cast<IDatasetContainerName*>(this), object);
  if (riid == IID_IFeatureDatasetNameImpl) {
    return AnswerInterface(static_cast<IFeatureDatasetNameImpl*>(this), object);
  }
  if (riid == IID_IPersistStream || riid == IID_IPersist) {
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  }
  if (riid == IID_IMetadata) return AnswerInterface(static_cast<IMetadata*>(this), object);
  if (riid == IID_IMetadataEdit) return AnswerInterface(static_cast<IMetadataEdit*>(this), object);
  if (riid == IID_ISQLPrivilege && privileges_.Offered(workspaceName_.get())) {
    return AnswerInterface(static_cast<ISQLPrivilege*>(this), object);
  }
  if (riid == IID_INativeTypeInfo)
    return AnswerInterface(static_cast<INativeTypeInfo*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FdbFeatureDatasetName::Open(IUnknown** dataset) {
  if (!dataset) return E_POINTER;
  *dataset = nullptr;
  ComPtr<IUnknown> workspace;
  HRESULT hr = OpenWorkspace(&workspace);
  if (FAILED(hr)) return hr;
  ComPtr<IFeatureWorkspace> features = QueryAs<IFeatureWorkspace>(workspace.get());
  if (!features) return E_FAIL;
  ComPtr<IFeatureDataset> opened;
  if (FAILED(hr = features->OpenFeatureDataset(BString(name_.c_str()), opened.put()))) return hr;
  return names::HandOutOpened(opened.get(), dataset);
}

HRESULT FdbFeatureDatasetName::get_Type(ovixDatasetType* type) {
  if (!type) return E_POINTER;
  *type = ovixDatasetTypeFeatureDataset;
  return S_OK;
}

HRESULT FdbFeatureDatasetName::Members(HRESULT (IFeatureWorkspaceImpl::*list)(IDatasetName*,
                                                                              IEnumDatasetName**),
                                       IEnumDatasetName** names) {
  if (!names) return E_POINTER;
  *names = nullptr;
  ComPtr<IUnknown> workspace;
  HRESULT hr = OpenWorkspace(&workspace);
  if (FAILED(hr)) return hr;
  ComPtr<IFeatureWorkspaceImpl> listing = QueryAs<IFeatureWorkspaceImpl>(workspace.get());
  if (!listing) return E_FAIL;
  return (listing.get()->*list)(Self(), names);
}

HRESULT FdbFeatureDatasetName::get_FeatureClassNames(IEnumDatasetName** names) {
  return Members(&IFeatureWorkspaceImpl::get_FeatureClassNames, names);
}

HRESULT FdbFeatureDatasetName::get_GeometricNetworkNames(IEnumDatasetName** names) {
  return Members(&IFeatureWorkspaceImpl::get_GeometricNetworkNames, names);
}

HRESULT FdbFeatureDatasetName::get_TableNames(IEnumDatasetName** names) {
  return Members(&IFeatureWorkspaceImpl::get_TableNames, names);
}

HRESULT FdbFeatureDatasetName::get_RelationshipClassNames(IEnumDatasetName** names) {
  return Members(&IFeatureWorkspaceImpl::get_RelationshipClassNames, names);
}

HRESULT FdbFeatureDatasetName::get_TopologyNames(IEnumDatasetName** names) {
  if (!names) return E_POINTER;
  *names = nullptr;
  ComPtr<IUnknown> workspace;
  HRESULT hr = OpenWorkspace(&workspace);
  if (FAILED(hr)) return hr;
  ComPtr<IFeatureWorkspaceTopologyImpl> listing =
      QueryAs<IFeatureWorkspaceTopologyImpl>(workspace.get());
  if (!listing) return S_OK;
  return listing->get_TopologyNames(Self(), names);
}

HRESULT FdbFeatureDatasetName::get_SubsetNames(IEnumDatasetName** names) {
  if (!names) return E_POINTER;
  *names = nullptr;
  ComPtr<IUnknown> workspace;
  HRESULT hr = OpenWorkspace(&workspace);
  if (FAILED(hr)) return hr;
  VARIANT_BOOL catalog = VARIANT_FALSE;
  if (ComPtr<IGeodatabaseReleaseImpl> release = QueryAs<IGeodatabaseReleaseImpl>(workspace.get())) {
    if (FAILED(hr = release->get_CatalogSchemaSupported(&catalog))) return hr;
  }
  if (catalog != VARIANT_FALSE) {
    // The item catalog records the members under the feature dataset.
    ComPtr<ICatalogDatasetEnumImpl> members;
    hr = ZyqCreateInstance(CLSID_CatalogDatasetEnum, nullptr, CLSCTX_ALL,
                           IID_ICatalogDatasetEnumImpl, members.put_void());
    if (FAILED(hr)) return hr;
    ComPtr<IWorkspace> opened = QueryAs<IWorkspace>(workspace.get());
    if (!opened) return E_NOINTERFACE;
    if (FAILED(hr = members->Init(opened.get(), static_cast<ovixDatasetType>(-1), Self())))
      return hr;
    return members->QueryInterface(IID_IEnumDatasetName, reinterpret_cast<void**>(names));
  }
  const MemberGetter kinds[] = {&FdbFeatureDatasetName::get_FeatureClassNames,
                                &FdbFeatureDatasetName::get_RelationshipClassNames,
                                &FdbFeatureDatasetName::get_GeometricNetworkNames,
                                &FdbFeatureDatasetName::get_TopologyNames,
                                &FdbFeatureDatasetName::get_ExtensionDatasetNames};
  ComPtr<IEnumDatasetName> found[5];
  for (size_t i = 0; i < 4; ++i) {
    if (FAILED(hr = (this->*kinds[i])(found[i].put()))) return hr;
  }
  ComPtr<IAggregateDatasetNameEnumImpl> aggregate;
  if (FAILED(hr = NewAggregate(&aggregate))) return hr;
  if (FAILED(hr = (this->*kinds[4])(found[4].put()))) return hr;
  for (const ComPtr<IEnumDatasetName>& kind : found) {
    if (kind && FAILED(hr = aggregate->AddEnumerator(kind.get()))) return hr;
  }
  return HandOut(aggregate.get(), names);
}

HRESULT FdbFeatureDatasetName::get_DatasetNames(ovixDatasetType type, IEnumDatasetName** names) {
  if (!names) return E_POINTER;
  *names = nullptr;
  switch (type) {
    case ovixDatasetTypeFeatureClass: return get_FeatureClassNames(names);
    case ovixDatasetTypeGeometricNetwork: return get_GeometricNetworkNames(names);
    case ovixDatasetTypeTopology: return get_TopologyNames(names);
    case ovixDatasetTypeTable: return get_TableNames(names);
    case ovixDatasetTypeRelationshipClass: return get_RelationshipClassNames(names);
    default: break;
  }
  ComPtr<IUnknown> workspace;
  HRESULT hr = OpenWorkspace(&workspace);
  if (FAILED(hr)) return hr;
  ComPtr<IWorkspaceExtensionManagerImpl> extensions =
      QueryAs<IWorkspaceExtensionManagerImpl>(workspace.get());
  if (!extensions) return S_OK;
  ComPtr<IWorkspaceExtension> extension;
  if (FAILED(hr = extensions->get_ExtensionDatasetByType(type, VARIANT_TRUE, extension.put())))
    return hr;
  ComPtr<IWorkspaceDatasetExtension> datasets =
      QueryAs<IWorkspaceDatasetExtension>(extension.get());
  if (!datasets) return S_OK;
  return datasets->get_DatasetNames(type, Self(), names);
}

HRESULT FdbFeatureDatasetName::get_ExtensionDatasetNames(IEnumDatasetName** names) {
  if (!names) return E_POINTER;
  *names = nullptr;
  ComPtr<IAggregateDatasetNameEnumImpl> aggregate;
  HRESULT hr = NewAggregate(&aggregate);
  if (FAILED(hr)) return hr;
  ComPtr<IUnknown> workspace;
  if (FAILED(hr = OpenWorkspace(&workspace))) return hr;
  if (ComPtr<IWorkspaceExtensionManagerImpl> extensions =
          QueryAs<IWorkspaceExtensionManagerImpl>(workspace.get())) {
    LONG count = 0;
    if (FAILED(hr = extensions->get_ExtensionCountEx(VARIANT_TRUE, VARIANT_TRUE, &count)))
      return hr;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IWorkspaceExtension> extension;
      if (FAILED(hr = extensions->get_ExtensionEx(i, VARIANT_TRUE, VARIANT_TRUE, extension.put())))
        return hr;
      // An extension that keeps no datasets of its own adds nothing.
      ComPtr<IWorkspaceDatasetExtension> datasets =
          QueryAs<IWorkspaceDatasetExtension>(extension.get());
      if (!datasets) continue;
      ComPtr<IEnumDatasetName> kept;
      if (FAILED(hr = datasets->get_DatasetNames(ovixDatasetTypeAny, Self(), kept.put())))
        return hr;
      if (kept && FAILED(hr = aggregate->AddEnumerator(kept.get()))) return hr;
    }
  }
  return HandOut(aggregate.get(), names);
}

HRESULT FdbFeatureDatasetName::get_IsVirtual(VARIANT_BOOL* isVirtual) {
  if (!isVirtual) return E_POINTER;
  *isVirtual = virtual_ == 1 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT FdbFeatureDatasetName::put_IsVirtual(VARIANT_BOOL isVirtual) {
  virtual_ = isVirtual == VARIANT_TRUE ? 1 : 0;
  return S_OK;
}

HRESULT FdbFeatureDatasetName::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FeatureDatasetName;
  return S_OK;
}

HRESULT FdbFeatureDatasetName::Save(IStream* stream, BOOL) {
  if (!stream) return E_POINTER;
  HRESULT hr = SaveTexts(stream, kVersion);
  if (SUCCEEDED(hr)) hr = classCategory_.Write(stream);
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &virtual_, 1);
  if (SUCCEEDED(hr)) hr = SaveObject(workspaceName_.get(), stream, TRUE);
  return hr;
}

HRESULT FdbFeatureDatasetName::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return Guarded([&] {
    SHORT version = 0;
    HRESULT hr = LoadTexts(stream, kVersion, &version);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = classCategory_.Read(stream))) return hr;
    if (FAILED(hr = ZyqStreamRead(stream, &virtual_, 1))) return hr;
    workspaceName_.reset();
    return LoadObject(workspaceName_.put(), IID_IWorkspaceName, stream);
  });
}

HRESULT FdbFeatureDatasetName::MetadataKey(IUnknown*, ovixDatasetType* type, BSTR* name) {
  return names::PlainMetadataKey(ovixDatasetTypeFeatureDataset, name_, type, name);
}

}  // namespace recordkit
