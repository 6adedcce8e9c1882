#include "nameobjects/feature_class_name.h"

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/stream_io.h>

#include <framework/base_array.h>
#include <framework/enumerator.h>

#include "fields/schema_support.h"

namespace recordkit {

namespace {

constexpr SHORT kVersion = 2;

}  // namespace

FdbFeatureClassName::FdbFeatureClassName(IUnknown* outer)
    : framework::Unknown(outer), shapeFieldName_(L"") {}

HRESULT FdbFeatureClassName::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IName) return AnswerInterface(static_cast<IName*>(this), object);
  if (riid == IID_IDatasetName || riid == IID_IDatasetName2) {
    return AnswerInterface(static_cast<IDatasetName2*>(this), object);
  }
  if (AnswerClassInterface(riid, workspaceName_.get(), object)) return S_OK;
  if (riid == IID_IFeatureClassName)
    return AnswerInterface(static_cast<IFeatureClassName*>(this), object);
  if (riid == IID_ITopologyClassName)
    return AnswerInterface(static_cast<ITopologyClassName*>(this), object);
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

HRESULT FdbFeatureClassName::OpenWorkspace(ComPtr<IUnknown>* workspace) {
  workspace->reset();
  if (!featureDatasetName_) return names::OpenWorkspace(workspaceName_.get(), workspace);
  ComPtr<IWorkspaceName> name;
  featureDatasetName_->get_WorkspaceName(name.put());
  return names::OpenWorkspace(name.get(), workspace);
}

HRESULT FdbFeatureClassName::MetadataKey(IUnknown* workspace, ovixDatasetType* type, BSTR* name) {
  *type = ovixDatasetTypeFeatureClass;
  if (ComPtr<IDatasetName> controlling = ServiceName()) controlling->get_Type(type);
  ComPtr<IWorkspace> opened = QueryAs<IWorkspace>(workspace);
  VARIANT_BOOL directory = VARIANT_FALSE;
  if (!opened || FAILED(opened->IsDirectory(&directory))) return E_FAIL;
  return Guarded([&] {
    String text = name_;
    if (directory == VARIANT_TRUE && featureDatasetName_) {
      BString datasetName;
      if (FAILED(featureDatasetName_->get_Name(&datasetName))) return E_FAIL;
      text = schema::TextOf(datasetName) + L":" + name_;
    }
    *name = BString(text).detach();
    return S_OK;
  });
}

template <class Service, class ByName, class Use>
HRESULT FdbFeatureClassName::AskWorkspace(HRESULT withNeither, Use use) {
  ComPtr<IUnknown> workspace;
  HRESULT hr = OpenWorkspace(&workspace);
  if (FAILED(hr)) return hr;
  ComPtr<Service> service = QueryAs<Service>(workspace.get());
  ComPtr<ByName> byName = QueryAs<ByName>(workspace.get());
  if (!service && !byName) return withNeither;
  ovixDatasetType type = ovixDatasetTypeAny;
  BString name;
  if (FAILED(MetadataKey(workspace.get(), &type, &name))) return E_FAIL;
  return use(service.get(), byName.get(), type, name.get());
}

HRESULT FdbFeatureClassName::get_Metadata(IPropertySet** metadata) {
  if (!metadata) return E_POINTER;
  *metadata = nullptr;
  return AskWorkspace<IWorkspaceMetadataImpl, IWorkspaceMetadataImpl>(
      S_FALSE, [&](IWorkspaceMetadataImpl* service, IWorkspaceMetadataImpl*, ovixDatasetType type,
                   BSTR name) { return service->get_Metadata(type, name, metadata); });
}

HRESULT FdbFeatureClassName::put_Metadata(IPropertySet* metadata) {
  if (!metadata) return E_POINTER;
  return AskWorkspace<IWorkspaceMetadataImpl, IWorkspaceMetadataEditImpl2>(
      E_NOINTERFACE, [&](IWorkspaceMetadataImpl* service, IWorkspaceMetadataEditImpl2* byName,
                         ovixDatasetType type, BSTR name) {
        if (byName) return byName->put_Metadata(ServiceName().get(), metadata);
        return service->put_Metadata(type, name, metadata);
      });
}

HRESULT FdbFeatureClassName::Synchronize(ovixMetadataSyncAction action, LONG value) {
  return names::Synchronize(static_cast<IName*>(this), action, value);
}

HRESULT FdbFeatureClassName::get_CanEditMetadata(VARIANT_BOOL* can) {
  if (!can) return E_POINTER;
  *can = VARIANT_TRUE;
  return AskWorkspace<IWorkspaceMetadataEditImpl, IWorkspaceMetadataEditImpl2>(
      E_NOINTERFACE, [&](IWorkspaceMetadataEditImpl* service, IWorkspaceMetadataEditImpl2* byName,
                         ovixDatasetType type, BSTR name) {
        if (byName) return byName->get_CanEditMetadata(ServiceName().get(), can);
        return service->get_CanEditMetadata(type, name, can);
      });
}

HRESULT FdbFeatureClassName::get_NativeType(INativeType** nativeType) {
  if (!nativeType) return E_POINTER;
  *nativeType = nullptr;
  return AskWorkspace<IWorkspaceNativeTypeInfoImpl, IWorkspaceNativeTypeInfoImpl>(
      S_FALSE, [&](IWorkspaceNativeTypeInfoImpl* service, IWorkspaceNativeTypeInfoImpl*,
                   ovixDatasetType type,
                   BSTR name) { return service->get_NativeType(type, name, nativeType); });
}

HRESULT FdbFeatureClassName::Open(IUnknown** featureClass) {
  if (!featureClass) return E_POINTER;
  *featureClass = nullptr;
  // Without the name of a container there is nothing to open the class from.
  ComPtr<IName> container = featureDatasetName_ ? QueryAs<IName>(featureDatasetName_.get())
                                                : QueryAs<IName>(workspaceName_.get());
  if (!container) return E_UNEXPECTED;
  ComPtr<IUnknown> opened;
  HRESULT hr = container->Open(opened.put());
  if (FAILED(hr)) return hr;
  BString name(name_);
  ComPtr<IFeatureClass> found;
  if (featureDatasetName_) {
    // The first way of finding a class by name that the feature dataset offers.
    if (ComPtr<IFeatureDatasetImpl> impl = QueryAs<IFeatureDatasetImpl>(opened.get())) {
      hr = impl->get_ClassByNameRefreshSchema(name, VARIANT_FALSE, found.put());
    } else if (ComPtr<IFeatureClassContainerEx> containerEx =
                   QueryAs<IFeatureClassContainerEx>(opened.get())) {
      hr = containerEx->get_ClassByNameEx(name, found.put());
    } else if (ComPtr<IFeatureClassContainer> classes =
                   QueryAs<IFeatureClassContainer>(opened.get())) {
      hr = classes->get_ClassByName(name, found.put());
    } else {
      return E_NOINTERFACE;
    }
  } else {
    ComPtr<IFeatureWorkspace> workspace = QueryAs<IFeatureWorkspace>(opened.get());
    if (!workspace) return E_NOINTERFACE;
    hr = workspace->OpenFeatureClass(name, found.put());
  }
  if (FAILED(hr)) return hr;
  return names::HandOutOpened(found.get(), featureClass);
}

HRESULT FdbFeatureClassName::get_Type(ovixDatasetType* type) {
  if (!type) return E_POINTER;
  *type = ovixDatasetTypeFeatureClass;
  return S_OK;
}

HRESULT FdbFeatureClassName::putref_WorkspaceName(IWorkspaceName* name) {
  featureDatasetName_.reset();
  return FdbDatasetNameBase::putref_WorkspaceName(name);
}

HRESULT FdbFeatureClassName::putref_FeatureDatasetName(IDatasetName* name) {
  return names::HoldFeatureDatasetName(name, &featureDatasetName_, &workspaceName_);
}

HRESULT FdbFeatureClassName::putref_TopologyName(ITopologyName* name) {
  if (name != topologyName_.get()) topologyName_ = ComPtr<ITopologyName>(name);
  return S_OK;
}

HRESULT FdbFeatureClassName::putref_ControllerName(IDatasetName* name) {
  if (!name) return E_INVALIDARG;
  ovixDatasetType type = ovixDatasetTypeAny;
  HRESULT hr = name->get_Type(&type);
  if (FAILED(hr)) return hr;
  switch (type) {
    case ovixDatasetTypeFeatureDataset: return putref_FeatureDatasetName(name);
    case ovixDatasetTypeTopology: return putref_TopologyName(QueryAs<ITopologyName>(name).get());
    case ovixDatasetTypeControllerDataset:
      if (!controllers_) {
        hr = ZyqCreateInstance(CLSID_Set, nullptr, CLSCTX_ALL, IID_ISet, controllers_.put_void());
        if (FAILED(hr)) return hr;
      }
      controllers_->Add(name);
      return S_OK;
    default:
      return recordkitlib::RecordkitUtil::ChainError(GDB_E_UNKNOWN_CONTROLLER_TYPE,
                                                     IID_IDatasetName2);
  }
}

HRESULT FdbFeatureClassName::get_ControllerNames(ovixDatasetType type, IEnumDatasetName** names) {
  if (!names) return E_POINTER;
  *names = nullptr;
  return Guarded([&] {
    std::vector<ComPtr<IDatasetName>> found;
    switch (type) {
      case ovixDatasetTypeFeatureDataset:
        if (featureDatasetName_) found.push_back(featureDatasetName_);
        break;
      case ovixDatasetTypeTopology:
        if (ComPtr<IDatasetName> topology = QueryAs<IDatasetName>(topologyName_.get()))
          found.push_back(topology);
        break;
      case ovixDatasetTypeControllerDataset: {
        if (!controllers_) return S_OK;
        controllers_->Reset();
        ComPtr<IUnknown> member;
        while (controllers_->Next(member.put()) == S_OK) {
          if (ComPtr<IDatasetName> controller = QueryAs<IDatasetName>(member.get()))
            found.push_back(controller);
        }
        break;
      }
      default:
        return recordkitlib::RecordkitUtil::ChainError(GDB_E_UNKNOWN_CONTROLLER_TYPE,
                                                       IID_IDatasetName2);
    }
    framework::BaseArray<IDatasetName*> items(static_cast<int>(found.size()));
    for (const ComPtr<IDatasetName>& name : found) {
      if (!items.Insert(name.get())) return E_OUTOFMEMORY;
    }
    return framework::SimpleEnumerator<IEnumDatasetName, IDatasetName>::Create(nullptr, items, true,
                                                                               names);
  });
}

HRESULT FdbFeatureClassName::get_ShapeType(ovixGeometryType* type) {
  if (!type) return E_POINTER;
  *type = shapeType_;
  return S_OK;
}

HRESULT FdbFeatureClassName::put_ShapeType(ovixGeometryType type) {
  shapeType_ = type;
  return S_OK;
}

HRESULT FdbFeatureClassName::get_FeatureType(ovixFeatureType* type) {
  if (!type) return E_POINTER;
  *type = featureType_;
  return S_OK;
}

HRESULT FdbFeatureClassName::put_FeatureType(ovixFeatureType type) {
  featureType_ = type;
  return S_OK;
}

HRESULT FdbFeatureClassName::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FeatureClassName;
  return S_OK;
}

HRESULT FdbFeatureClassName::Save(IStream* stream, BOOL) {
  if (!stream) return E_POINTER;
  HRESULT hr = SaveTexts(stream, kVersion);
  if (SUCCEEDED(hr)) hr = shapeFieldName_.Write(stream);
  LONG types[2] = {shapeType_, featureType_};
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, types, sizeof types);
  USHORT inDataset = featureDatasetName_ ? 1 : 0;
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &inDataset, sizeof inDataset);
  if (SUCCEEDED(hr)) {
    hr = SaveObject(inDataset ? static_cast<IUnknown*>(featureDatasetName_.get())
                              : static_cast<IUnknown*>(workspaceName_.get()),
                    stream, TRUE);
  }
  USHORT hasTopology = topologyName_ ? 1 : 0;
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &hasTopology, sizeof hasTopology);
  if (SUCCEEDED(hr) && hasTopology) hr = SaveObject(topologyName_.get(), stream, TRUE);
  return hr;
}

HRESULT FdbFeatureClassName::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return Guarded([&] {
    SHORT version = 0;
    HRESULT hr = LoadTexts(stream, kVersion, &version);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = shapeFieldName_.Read(stream))) return hr;
    LONG types[2] = {0, 0};
    if (FAILED(hr = ZyqStreamRead(stream, types, sizeof types))) return hr;
    shapeType_ = static_cast<ovixGeometryType>(types[0]);
    featureType_ = static_cast<ovixFeatureType>(types[1]);
    USHORT inDataset = 0;
    if (FAILED(hr = ZyqStreamRead(stream, &inDataset, sizeof inDataset))) return hr;
    if (inDataset) {
      ComPtr<IDatasetName> dataset;
      if (FAILED(hr = LoadObject(dataset.put(), IID_IDatasetName, stream))) return hr;
      featureDatasetName_ = dataset;
      workspaceName_.reset();
      if (dataset) dataset->get_WorkspaceName(workspaceName_.put());
    } else {
      // A feature dataset name held before stays.
      workspaceName_.reset();
      if (FAILED(hr = LoadObject(workspaceName_.put(), IID_IWorkspaceName, stream))) return hr;
    }
    if (version <= 1) return S_OK;
    USHORT hasTopology = 0;
    if (FAILED(hr = ZyqStreamRead(stream, &hasTopology, sizeof hasTopology))) return hr;
    if (!hasTopology) return S_OK;
    topologyName_.reset();
    return LoadObject(topologyName_.put(), IID_ITopologyName, stream);
  });
}

}  // namespace recordkit
