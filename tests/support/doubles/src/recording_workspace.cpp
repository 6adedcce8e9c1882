#include <test_support/recording_workspace.h>
#include <test_support/table_operations.h>

#include "bstr_text.h"

#include <ids/strataform/categories.h>
#include <ids/tests/support.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/metadata.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/workspaces.h>
#include <interfaces/objects/uid.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/comcat.h>
#include <platform/errorinfo.h>
#include <platform/registry.h>
#include <test_support/double_unknown.h>
#include <test_support/list_enumerator.h>
#include <test_support/out_value.h>
#include <test_support/registry_values.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <utility>

namespace test_support {
namespace {

RecordingWorkspaces* s_current = nullptr;

void Record(const wchar_t* operation, std::wstring text = L"", LONG type = 0,
            IUnknown* object = nullptr) {
  if (RecordingWorkspaces* current = RecordingWorkspaces::Current()) {
    current->Record({operation, std::move(text), type, ComPtr<IUnknown>(object)});
  }
}

// Sets the thread's error information to a text, as a store does when it fails.
HRESULT Fail(HRESULT hr, const std::wstring& text) {
  ComPtr<ICreateErrorInfo> create;
  if (SUCCEEDED(CreateErrorInfo(create.put()))) {
    create->SetDescription(const_cast<LPOLESTR>(text.c_str()));
    ComPtr<IErrorInfo> info = QueryAs<IErrorInfo>(create.get());
    SetErrorInfo(0, info.get());
  }
  return hr;
}

bool Offers(unsigned service) {
  RecordingWorkspaces* current = RecordingWorkspaces::Current();
  return current && (current->services() & service) != 0;
}

class NativeType final : public DoubleUnknown<INativeType> {
 private:
  void* Offered(REFIID riid) override { return InterfaceOf<INativeType>(this, riid); }
};

using NameEnum = ListEnumerator<IEnumDatasetName, IDatasetName>;

class Workspace;

// A dataset of the catalog, opened: tables and feature classes, feature datasets (which hold
// classes and networks) and networks.
class Dataset final
    : public DoubleUnknown<IDataset, ITable, IFeatureClass, IModelInfo, IMetadata, IFeatureDataset,
                           IFeatureDatasetImpl, IFeatureClassContainer, IFeatureClassContainerEx,
                           INetworkCollection, IGeometricNetwork> {
 public:
  Dataset(const CatalogDataset& entry, IWorkspace* workspace)
      : entry_(entry), workspace_(workspace) {
    RecordingWorkspaces::Current()->Count(1);
  }
  ~Dataset() override {
    if (RecordingWorkspaces* current = RecordingWorkspaces::Current()) current->Count(-1);
  }
  OVIX_TEST_TABLE_OPERATIONS_REFUSED
  OVIX_TEST_DATASET_UPKEEP_REFUSED
  OVIX_TEST_RELATIONSHIP_CLASSES_REFUSED
  OVIX_TEST_FEATURE_CLASS_OPERATIONS_REFUSED

  HRESULT get_Name(BSTR* name) override { return OutText(name, entry_.name); }
  HRESULT get_FullName(IName** name) override {
    if (name) *name = nullptr;
    return E_NOTIMPL;
  }
  HRESULT get_Type(ovixDatasetType* type) override { return OutValue(type, entry_.type); }
  HRESULT get_Workspace(IWorkspace** workspace) override { return workspace_.CopyTo(workspace); }

  HRESULT get_ObjectClassID(LONG* id) override { return OutValue(id, entry_.objectClassId); }
  HRESULT get_ModelName(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = entry_.modelName.empty() ? nullptr : SysAllocString(entry_.modelName.c_str());
    return S_OK;
  }
  HRESULT put_ModelName(BSTR) override { return E_NOTIMPL; }

  HRESULT get_Metadata(IPropertySet** metadata) override {
    if (metadata) *metadata = nullptr;
    return E_NOTIMPL;
  }
  HRESULT put_Metadata(IPropertySet*) override { return E_NOTIMPL; }
  HRESULT Synchronize(ovixMetadataSyncAction action, LONG value) override {
    Record(L"Synchronize", entry_.name + L"/" + std::to_wstring(value), action);
    return S_OK;
  }

  HRESULT get_ClassByNameRefreshSchema(BSTR name, VARIANT_BOOL refresh,
                                       IFeatureClass** featureClass) override {
    Record(L"get_ClassByNameRefreshSchema", TextOf(name), refresh);
    return Member(name, ovixDatasetTypeFeatureClass, featureClass);
  }
  HRESULT get_ClassCount(LONG* count) override {
    return OutValue(count, static_cast<LONG>(Members().size()));
  }
  HRESULT get_Class(LONG index, IFeatureClass** featureClass) override {
    if (!featureClass) return E_POINTER;
    *featureClass = nullptr;
    std::vector<CatalogDataset> members = Members();
    if (index < 0 || index >= static_cast<LONG>(members.size())) return E_INVALIDARG;
    return Member(BString(members[static_cast<size_t>(index)].name.c_str()),
                  ovixDatasetTypeFeatureClass, featureClass);
  }
  HRESULT get_ClassByName(BSTR name, IFeatureClass** featureClass) override {
    Record(L"get_ClassByName", TextOf(name));
    return Member(name, ovixDatasetTypeFeatureClass, featureClass);
  }
  HRESULT get_ClassCountEx(LONG* count) override { return get_ClassCount(count); }
  HRESULT get_ClassEx(LONG index, IFeatureClass** featureClass) override {
    return get_Class(index, featureClass);
  }
  HRESULT get_ClassByNameEx(BSTR name, IFeatureClass** featureClass) override {
    Record(L"get_ClassByNameEx", TextOf(name));
    return Member(name, ovixDatasetTypeFeatureClass, featureClass);
  }
  HRESULT get_GeometricNetworkByName(BSTR name, IGeometricNetwork** network) override {
    Record(L"get_GeometricNetworkByName", TextOf(name));
    return Member(name, ovixDatasetTypeGeometricNetwork, network);
  }

 private:
  std::vector<CatalogDataset> Members() const {
    std::vector<CatalogDataset> members;
    for (const CatalogDataset& entry : RecordingWorkspaces::Current()->datasets()) {
      if (entry.type == ovixDatasetTypeFeatureClass && entry.container == entry_.name)
        members.push_back(entry);
    }
    return members;
  }
  // The member of this feature dataset of that name and type, handed out through I.
  template <class I>
  HRESULT Member(BSTR name, ovixDatasetType type, I** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const CatalogDataset& entry : RecordingWorkspaces::Current()->datasets()) {
      if (entry.type == type && entry.container == entry_.name && entry.name == TextOf(name)) {
        auto* member = new Dataset(entry, workspace_.get());
        HRESULT hr = member->QueryInterface(IidOf<I>(), reinterpret_cast<void**>(out));
        member->Release();
        return hr;
      }
    }
    return Fail(GDB_E_DATASET_NOT_FOUND, L"No member " + TextOf(name) + L" in " + entry_.name);
  }

  void* Offered(REFIID riid) override {
    ovixDatasetType type = entry_.type;
    bool isClass = type == ovixDatasetTypeTable || type == ovixDatasetTypeFeatureClass;
    if (riid == IID_IUnknown || riid == IID_IDataset) return static_cast<IDataset*>(this);
    if (riid == IID_IMetadata) return static_cast<IMetadata*>(this);
    if (isClass && riid == IID_ITable) return static_cast<ITable*>(this);
    if (isClass && riid == IID_IObjectClass)
      return static_cast<IObjectClass*>(static_cast<IFeatureClass*>(this));
    if (isClass && riid == IID_IModelInfo) return static_cast<IModelInfo*>(this);
    if (type == ovixDatasetTypeFeatureClass && riid == IID_IFeatureClass)
      return static_cast<IFeatureClass*>(this);
    if (type == ovixDatasetTypeGeometricNetwork && riid == IID_IGeometricNetwork) {
      return static_cast<IGeometricNetwork*>(this);
    }
    if (type != ovixDatasetTypeFeatureDataset) return nullptr;
    if (riid == IID_IFeatureDataset) return static_cast<IFeatureDataset*>(this);
    if (riid == IID_INetworkCollection) return static_cast<INetworkCollection*>(this);
    if (riid == IID_IFeatureDatasetImpl && (entry_.lookups & 1))
      return static_cast<IFeatureDatasetImpl*>(this);
    if (riid == IID_IFeatureClassContainerEx && (entry_.lookups & 2)) {
      return static_cast<IFeatureClassContainerEx*>(this);
    }
    if (riid == IID_IFeatureClassContainer && (entry_.lookups & 4))
      return static_cast<IFeatureClassContainer*>(this);
    return nullptr;
  }

  CatalogDataset entry_;
  ComPtr<IWorkspace> workspace_;
};

// The names of the catalog's datasets inside a container: of one type, of every kind the listing
// services do not know (`type` 1), or of every type (`type` -1, the item catalog's walk). Null when
// there are none.
bool ExtensionKind(ovixDatasetType type) { return type >= 12; }

HRESULT NamesOf(const std::wstring& container, ovixDatasetType type, IEnumDatasetName** names);

// The one workspace extension of the recording workspaces.
class Extension final : public DoubleUnknown<IWorkspaceExtension, IWorkspaceDatasetExtension> {
 public:
  HRESULT get_DatasetNames(ovixDatasetType type, IDatasetName* container,
                           IEnumDatasetName** names) override {
    if (!names) return E_POINTER;
    *names = nullptr;
    BString containerName;
    if (container) container->get_Name(&containerName);
    Record(L"ExtensionDatasetNames", TextOf(containerName), type, container);
    return NamesOf(TextOf(containerName), type, names);
  }

 private:
  void* Offered(REFIID riid) override {
    return InterfaceOf<IWorkspaceExtension, IWorkspaceDatasetExtension>(this, riid);
  }
};

// The item catalog's enumerator of the names recorded under a parent.
class CatalogDatasetEnum final : public DoubleUnknown<ICatalogDatasetEnumImpl, IEnumDatasetName> {
 public:
  HRESULT Init(IWorkspace* workspace, ovixDatasetType type, IDatasetName* parent) override {
    BString parentName;
    if (parent) parent->get_Name(&parentName);
    Record(L"CatalogDatasetEnum::Init", TextOf(parentName), type, parent);
    if (!workspace) return E_POINTER;
    names_.reset();
    return NamesOf(TextOf(parentName), type, names_.put());
  }
  HRESULT Next(IDatasetName** name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    return names_ ? names_->Next(name) : S_FALSE;
  }
  HRESULT Reset() override { return names_ ? names_->Reset() : S_OK; }

 private:
  void* Offered(REFIID riid) override {
    return InterfaceOf<ICatalogDatasetEnumImpl, IEnumDatasetName>(this, riid);
  }
  ComPtr<IEnumDatasetName> names_;
};

class Workspace final
    : public DoubleUnknown<
          IWorkspace, IWorkspaceConnection, IFeatureWorkspace, IFeatureWorkspaceImpl,
          IFeatureWorkspaceTopologyImpl, IWorkspaceMetadataImpl, IWorkspaceMetadataEditImpl,
          IWorkspaceMetadataEditImpl2, IWorkspaceSQLPrivilegeImpl, IWorkspaceNativeTypeInfoImpl,
          IWorkspaceExtensionManagerImpl, IGeodatabaseReleaseImpl> {
 public:
  Workspace(IWorkspaceFactory* factory, ovixWorkspaceType type, IPropertySet* properties,
            std::wstring path)
      : factory_(factory), type_(type), properties_(properties), path_(std::move(path)) {
    RecordingWorkspaces::Current()->Count(1);
  }
  ~Workspace() override {
    if (RecordingWorkspaces* current = RecordingWorkspaces::Current()) current->Count(-1);
  }

  HRESULT get_ConnectionProperties(IPropertySet** properties) override {
    return properties_.CopyTo(properties);
  }
  HRESULT get_WorkspaceFactory(IWorkspaceFactory** factory) override {
    return factory_.CopyTo(factory);
  }
  HRESULT get_PathName(BSTR* path) override { return OutText(path, path_); }
  HRESULT get_Type(ovixWorkspaceType* type) override { return OutValue(type, type_); }
  HRESULT IsDirectory(VARIANT_BOOL* directory) override {
    return OutFlag(directory, type_ == ovixFileSystemWorkspace);
  }
  HRESULT ExecuteSQL(BSTR) override { return E_NOTIMPL; }

  HRESULT put_PathName(BSTR path) override {
    Record(L"put_PathName", TextOf(path));
    path_ = TextOf(path);
    return S_OK;
  }
  HRESULT IsConnectedAs(IPropertySet* properties, VARIANT_BOOL* connected) override {
    if (!connected) return E_POINTER;
    *connected = VARIANT_FALSE;
    return properties_ ? properties_->IsEqual(properties, connected) : S_OK;
  }

  HRESULT OpenTable(BSTR name, ITable** table) override {
    Record(L"OpenTable", TextOf(name));
    return Open(name, {ovixDatasetTypeTable, ovixDatasetTypeFeatureClass}, table);
  }
  HRESULT OpenFeatureClass(BSTR name, IFeatureClass** featureClass) override {
    Record(L"OpenFeatureClass", TextOf(name));
    return Open(name, {ovixDatasetTypeFeatureClass}, featureClass);
  }
  HRESULT OpenFeatureDataset(BSTR name, IFeatureDataset** dataset) override {
    Record(L"OpenFeatureDataset", TextOf(name));
    return Open(name, {ovixDatasetTypeFeatureDataset}, dataset);
  }
  HRESULT CreateTable(BSTR, IFields*, IUID*, IUID*, BSTR, ITable** table) override {
    if (table) *table = nullptr;
    return E_NOTIMPL;
  }
  HRESULT CreateFeatureClass(BSTR, IFields*, IUID*, IUID*, ovixFeatureType, BSTR, BSTR,
                             IFeatureClass** featureClass) override {
    if (featureClass) *featureClass = nullptr;
    return E_NOTIMPL;
  }

  HRESULT get_TableNames(IDatasetName* container, IEnumDatasetName** names) override {
    return Names(L"get_TableNames", container, ovixDatasetTypeTable, names);
  }
  HRESULT get_FeatureClassNames(IDatasetName* container, IEnumDatasetName** names) override {
    return Names(L"get_FeatureClassNames", container, ovixDatasetTypeFeatureClass, names);
  }
  HRESULT get_RelationshipClassNames(IDatasetName* container, IEnumDatasetName** names) override {
    return Names(L"get_RelationshipClassNames", container, ovixDatasetTypeRelationshipClass, names);
  }
  HRESULT get_GeometricNetworkNames(IDatasetName* container, IEnumDatasetName** names) override {
    return Names(L"get_GeometricNetworkNames", container, ovixDatasetTypeGeometricNetwork, names);
  }
  HRESULT FindTable(BSTR, ITable** table) override {
    if (table) *table = nullptr;
    return E_NOTIMPL;
  }
  HRESULT RegisterTable(BSTR, ITable*) override { return E_NOTIMPL; }
  HRESULT UnregisterTable(BSTR) override { return E_NOTIMPL; }
  HRESULT get_TopologyNames(IDatasetName* container, IEnumDatasetName** names) override {
    return Names(L"get_TopologyNames", container, ovixDatasetTypeTopology, names);
  }

  // Metadata is kept per dataset type and name.
  HRESULT get_Metadata(ovixDatasetType type, BSTR name, IPropertySet** metadata) override {
    if (!metadata) return E_POINTER;
    Record(L"get_Metadata", TextOf(name), type);
    auto found = Current().metadata().find(Key(type, TextOf(name)));
    *metadata = nullptr;
    return found == Current().metadata().end() ? S_OK : found->second.CopyTo(metadata);
  }
  HRESULT put_Metadata(ovixDatasetType type, BSTR name, IPropertySet* metadata) override {
    Record(L"put_Metadata", TextOf(name), type, metadata);
    Current().metadata()[Key(type, TextOf(name))] = ComPtr<IPropertySet>(metadata);
    return S_OK;
  }
  HRESULT get_CanEditMetadata(ovixDatasetType type, BSTR name, VARIANT_BOOL* can) override {
    if (!can) return E_POINTER;
    Record(L"get_CanEditMetadata", TextOf(name), type);
    *can = type_ == ovixRemoteDatabaseWorkspace ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_CanEditMetadata(IDatasetName* name, VARIANT_BOOL* can) override {
    if (!can || !name) return E_POINTER;
    Record(L"get_CanEditMetadata(name)", NameOf(name), TypeOf(name), name);
    *can = type_ == ovixRemoteDatabaseWorkspace ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }
  HRESULT put_Metadata(IDatasetName* name, IPropertySet* metadata) override {
    if (!name) return E_POINTER;
    Record(L"put_Metadata(name)", NameOf(name), TypeOf(name), name);
    Current().metadata()[Key(TypeOf(name), NameOf(name))] = ComPtr<IPropertySet>(metadata);
    return S_OK;
  }

  HRESULT get_SQLPrivileges(IDatasetName* name, LONG* privileges) override {
    if (!name || !privileges) return E_POINTER;
    Record(L"get_SQLPrivileges", NameOf(name), 0, name);
    *privileges = Current().privileges()[NameOf(name)];
    return S_OK;
  }
  HRESULT Grant(IDatasetName* name, BSTR user, LONG privileges, LONG withGrant) override {
    if (!name) return E_POINTER;
    Record(L"Grant", TextOf(user), withGrant, name);
    Current().privileges()[NameOf(name)] |= privileges;
    return S_OK;
  }
  HRESULT Revoke(IDatasetName* name, BSTR user, LONG privileges) override {
    if (!name) return E_POINTER;
    Record(L"Revoke", TextOf(user), 0, name);
    Current().privileges()[NameOf(name)] &= ~privileges;
    return S_OK;
  }

  HRESULT get_ExtensionCountEx(VARIANT_BOOL, VARIANT_BOOL, LONG* count) override {
    return OutValue(count, 1);
  }
  HRESULT get_ExtensionEx(LONG index, VARIANT_BOOL, VARIANT_BOOL,
                          IWorkspaceExtension** extension) override {
    if (!extension) return E_POINTER;
    *extension = nullptr;
    if (index != 0) return E_INVALIDARG;
    *extension = new Extension();
    return S_OK;
  }
  // The extension when the catalog holds a dataset of that type it keeps, else null.
  HRESULT get_ExtensionDatasetByType(ovixDatasetType type, VARIANT_BOOL,
                                     IWorkspaceExtension** extension) override {
    if (!extension) return E_POINTER;
    *extension = nullptr;
    for (const CatalogDataset& entry : Current().datasets()) {
      if (entry.type == type && ExtensionKind(type)) {
        *extension = new Extension();
        break;
      }
    }
    return S_OK;
  }
  HRESULT get_CatalogSchemaSupported(VARIANT_BOOL* supported) override {
    return OutFlag(supported, Offers(kItemCatalogService));
  }

  HRESULT get_NativeType(ovixDatasetType type, BSTR name, INativeType** nativeType) override {
    if (!nativeType) return E_POINTER;
    Record(L"get_NativeType", TextOf(name), type);
    *nativeType = new NativeType();
    return S_OK;
  }

 private:
  static RecordingWorkspaces& Current() { return *RecordingWorkspaces::Current(); }
  static std::wstring Key(ovixDatasetType type, const std::wstring& name) {
    return std::to_wstring(type) + L":" + name;
  }
  static std::wstring NameOf(IDatasetName* name) {
    BString text;
    name->get_Name(&text);
    return TextOf(text);
  }
  static ovixDatasetType TypeOf(IDatasetName* name) {
    ovixDatasetType type = ovixDatasetTypeAny;
    name->get_Type(&type);
    return type;
  }

  template <class I>
  HRESULT Open(BSTR name, std::initializer_list<ovixDatasetType> types, I** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (FAILED(Current().openFailure()))
      return Fail(Current().openFailure(), L"The workspace refuses to open");
    for (const CatalogDataset& entry : Current().datasets()) {
      if (entry.name != TextOf(name)) continue;
      for (ovixDatasetType type : types) {
        if (entry.type != type) continue;
        auto* dataset = new Dataset(entry, static_cast<IWorkspace*>(this));
        HRESULT hr = dataset->QueryInterface(IidOf<I>(), reinterpret_cast<void**>(out));
        dataset->Release();
        return hr;
      }
    }
    return Fail(GDB_E_DATASET_NOT_FOUND, L"No dataset " + TextOf(name));
  }

  HRESULT Names(const wchar_t* operation, IDatasetName* container, ovixDatasetType type,
                IEnumDatasetName** names) {
    if (!names) return E_POINTER;
    *names = nullptr;
    std::wstring containerName = container ? NameOf(container) : L"";
    Record(operation, containerName, type, container);
    return NamesOf(containerName, type, names);
  }

  void* Offered(REFIID riid) override {
    // Past IWorkspace and IWorkspaceConnection, each interface only while its service is offered.
    static const std::pair<const IID*, unsigned> kServices[] = {
        {&IID_IFeatureWorkspace, kFeatureWorkspaceService},
        {&IID_IFeatureWorkspaceImpl, kFeatureWorkspaceService},
        {&IID_IFeatureWorkspaceTopologyImpl, kTopologyListingService},
        {&IID_IWorkspaceMetadataImpl, kMetadataService},
        {&IID_IWorkspaceMetadataEditImpl, kMetadataEditService},
        {&IID_IWorkspaceMetadataEditImpl2, kMetadataEdit2Service},
        {&IID_IWorkspaceSQLPrivilegeImpl, kPrivilegeService},
        {&IID_IWorkspaceNativeTypeInfoImpl, kNativeTypeService},
        {&IID_IWorkspaceExtensionManagerImpl, kExtensionService},
        {&IID_IGeodatabaseReleaseImpl, kItemCatalogService},
    };
    for (const auto& [iid, service] : kServices) {
      if (riid == *iid && !Offers(service)) return nullptr;
    }
    return InterfaceOf<IWorkspace, IWorkspaceConnection, IFeatureWorkspace, IFeatureWorkspaceImpl,
                       IFeatureWorkspaceTopologyImpl, IWorkspaceMetadataImpl,
                       IWorkspaceMetadataEditImpl, IWorkspaceMetadataEditImpl2,
                       IWorkspaceSQLPrivilegeImpl, IWorkspaceNativeTypeInfoImpl,
                       IWorkspaceExtensionManagerImpl, IGeodatabaseReleaseImpl>(this, riid);
  }

  ComPtr<IWorkspaceFactory> factory_;
  ovixWorkspaceType type_;
  ComPtr<IPropertySet> properties_;
  std::wstring path_;
};

HRESULT NamesOf(const std::wstring& container, ovixDatasetType type, IEnumDatasetName** names) {
  std::vector<ComPtr<IDatasetName>> found;
  for (const CatalogDataset& entry : RecordingWorkspaces::Current()->datasets()) {
    bool wanted = type == static_cast<ovixDatasetType>(-1) || entry.type == type ||
                  (type == ovixDatasetTypeAny && ExtensionKind(entry.type));
    if (!wanted || entry.container != container) continue;
    const CLSID& clsid = entry.type == ovixDatasetTypeTable          ? CLSID_TableName
                         : entry.type == ovixDatasetTypeFeatureClass ? CLSID_FeatureClassName
                         : entry.type == ovixDatasetTypeGeometricNetwork
                             ? CLSID_GeometricNetworkName
                             : CLSID_UnknownDatasetName;
    ComPtr<IDatasetName> name;
    HRESULT hr =
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDatasetName, name.put_void());
    if (FAILED(hr)) return hr;
    name->put_Name(BString(entry.name.c_str()));
    found.push_back(name);
  }
  if (!found.empty()) *names = new NameEnum(std::move(found));
  return S_OK;
}

// Connection texts are KEY=VALUE pairs separated by semicolons; connection files hold one pair a
// line.
ComPtr<IPropertySet> ParsePairs(const std::wstring& text, wchar_t separator) {
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  std::wstringstream in(text);
  std::wstring item;
  while (std::getline(in, item, separator)) {
    size_t equals = item.find(L'=');
    if (equals != std::wstring::npos)
      pairs.emplace_back(item.substr(0, equals), item.substr(equals + 1));
  }
  return NewPropertySet(pairs);
}

class Factory final
    : public DoubleUnknown<IWorkspaceFactory, IWorkspaceFactoryImpl, ILocalDatabaseCompact> {
 public:
  explicit Factory(bool database) : database_(database) {}

  HRESULT Open(IPropertySet* properties, HANDLE, IWorkspace** workspace) override {
    if (!workspace) return E_POINTER;
    *workspace = nullptr;
    Record(L"Open", L"", 0, properties);
    if (!properties) return E_INVALIDARG;
    if (FAILED(RecordingWorkspaces::Current()->openFailure()))
      return RecordingWorkspaces::Current()->openFailure();
    *workspace = new Workspace(this, Type(), properties, L"");
    return S_OK;
  }
  HRESULT OpenFromFile(BSTR path, HANDLE, IWorkspace** workspace) override {
    if (!workspace) return E_POINTER;
    *workspace = nullptr;
    Record(L"OpenFromFile", TextOf(path));
    ComPtr<IPropertySet> properties;
    HRESULT hr = ReadConnectionPropertiesFromFile(path, properties.put());
    if (FAILED(hr)) return hr;
    *workspace = new Workspace(this, Type(), properties.get(), TextOf(path));
    return S_OK;
  }
  // A connection file holds one KEY=VALUE pair a line; a file that cannot be read fails.
  HRESULT ReadConnectionPropertiesFromFile(BSTR path, IPropertySet** properties) override {
    if (!properties) return E_POINTER;
    *properties = nullptr;
    Record(L"ReadConnectionPropertiesFromFile", TextOf(path));
    std::string narrow;
    for (wchar_t ch : TextOf(path)) narrow += static_cast<char>(ch);
    std::ifstream file(narrow);
    if (!file) return E_FAIL;
    std::wstring text;
    for (std::string line; std::getline(file, line);)
      text += std::wstring(line.begin(), line.end()) + L"\n";
    *properties = ParsePairs(text, L'\n').detach();
    return *properties ? S_OK : E_FAIL;
  }
  HRESULT GetClassID(IUID** clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = nullptr;
    ComPtr<IUIDAdmin> uid;
    HRESULT hr =
        CoCreateInstance(CLSID_UID, nullptr, CLSCTX_INPROC_SERVER, IID_IUIDAdmin, uid.put_void());
    if (FAILED(hr)) return hr;
    uid->put_GUID(database_ ? &CLSID_RecordingDatabaseWorkspaceFactory
                            : &CLSID_RecordingWorkspaceFactory);
    return uid->QueryInterface(IID_IUID, reinterpret_cast<void**>(clsid));
  }
  HRESULT get_WorkspaceType(ovixWorkspaceType* type) override { return OutValue(type, Type()); }
  HRESULT get_WorkspaceDescription(VARIANT_BOOL plural, BSTR* description) override {
    if (!description) return E_POINTER;
    std::wstring text = database_ ? L"Recording Database" : L"Recording Folder";
    *description = SysAllocString((plural ? text + L"s" : text).c_str());
    return S_OK;
  }

  HRESULT get_ConnectionString(IPropertySet* properties, BSTR* text) override {
    if (!text) return E_POINTER;
    *text = nullptr;
    Record(L"get_ConnectionString", L"", 0, properties);
    if (!properties) return E_INVALIDARG;
    VARIANT names;
    VARIANT values;
    VariantInit(&names);
    VariantInit(&values);
    HRESULT hr = properties->GetAllProperties(&names, &values);
    std::wstring out;
    LONG upper = -1;
    if (SUCCEEDED(hr)) SafeArrayGetUBound(names.parray, 1, &upper);
    for (LONG i = 0; i <= upper; ++i) {
      BString name;
      VARIANT value;
      VariantInit(&value);
      SafeArrayGetElement(names.parray, &i, &name);
      SafeArrayGetElement(values.parray, &i, &value);
      VariantChangeType(&value, &value, 0, VT_BSTR);
      out += (out.empty() ? L"" : L";") + TextOf(name) + L"=" +
             (value.vt == VT_BSTR ? TextOf(value.bstrVal) : L"");
      VariantClear(&value);
    }
    VariantClear(&names);
    VariantClear(&values);
    if (FAILED(hr)) return hr;
    *text = SysAllocString(out.c_str());
    return S_OK;
  }
  HRESULT get_ConnectionProperties(BSTR text, IPropertySet** properties) override {
    if (!properties) return E_POINTER;
    Record(L"get_ConnectionProperties", TextOf(text));
    *properties = ParsePairs(TextOf(text), L';').detach();
    return *properties ? S_OK : E_FAIL;
  }
  HRESULT RemoveFromCache(IWorkspace*) override { return E_NOTIMPL; }

  HRESULT CompactDatabase(IWorkspaceName* name) override {
    Record(L"CompactDatabase", L"", 0, name);
    return name ? S_OK : E_POINTER;
  }

 private:
  ovixWorkspaceType Type() const {
    return database_ ? ovixRemoteDatabaseWorkspace : ovixFileSystemWorkspace;
  }
  void* Offered(REFIID riid) override {
    if (!database_ && (riid == IID_IWorkspaceFactoryImpl || riid == IID_ILocalDatabaseCompact))
      return nullptr;
    return InterfaceOf<IWorkspaceFactory, IWorkspaceFactoryImpl, ILocalDatabaseCompact>(this, riid);
  }
  bool database_;
};

// The class object of a recording class: each instance is made by `make`.
template <class T>
class ObjectClass final : public DoubleUnknown<IClassFactory> {
 public:
  explicit ObjectClass(std::function<T*()> make) : make_(std::move(make)) {}
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    T* made = make_();
    HRESULT hr = made->QueryInterface(riid, object);
    made->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  void* Offered(REFIID riid) override { return InterfaceOf<IClassFactory>(this, riid); }
  std::function<T*()> make_;
};

void SetClassesValue(const std::wstring& path, const std::wstring& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

}  // namespace

RecordingWorkspaces::RecordingWorkspaces() {
  s_current = this;
  {
    ComPtr<IUnknown> catalog = ComPtr<IUnknown>::Adopt(
        new ObjectClass<CatalogDatasetEnum>([] { return new CatalogDatasetEnum(); }));
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_CatalogDatasetEnum, catalog.get(), CLSCTX_INPROC_SERVER,
                          REGCLS_MULTIPLEUSE, &cookie);
    cookies_.push_back(cookie);
  }
  ComPtr<ICatRegister> categories;
  CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                   categories.put_void());
  for (bool database : {false, true}) {
    const CLSID& clsid =
        database ? CLSID_RecordingDatabaseWorkspaceFactory : CLSID_RecordingWorkspaceFactory;
    std::wstring progId = database ? kDatabaseProgId : kFileProgId;
    ComPtr<IUnknown> factory = ComPtr<IUnknown>::Adopt(
        new ObjectClass<Factory>([database] { return new Factory(database); }));
    DWORD cookie = 0;
    CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    cookies_.push_back(cookie);
    SetClassesValue(progId + L"\\CLSID", BracedId(clsid));
    SetClassesValue(L"CLSID\\" + BracedId(clsid) + L"\\ProgID", progId);
    CATID category = CATID_WorkspaceFactory;
    if (categories) categories->RegisterClassImplCategories(clsid, 1, &category);
  }
}

RecordingWorkspaces::~RecordingWorkspaces() {
  for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
  calls_.clear();
  metadata_.clear();
  s_current = nullptr;
}

RecordingWorkspaces* RecordingWorkspaces::Current() { return s_current; }

std::vector<WorkspaceCall> RecordingWorkspaces::CallsOf(const std::wstring& operation) const {
  std::vector<WorkspaceCall> found;
  for (const WorkspaceCall& call : calls_) {
    if (call.operation == operation) found.push_back(call);
  }
  return found;
}

const CatalogDataset* RecordingWorkspaces::Find(const std::wstring& name) const {
  for (const CatalogDataset& entry : datasets_) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

ComPtr<IWorkspaceFactory> RecordingWorkspaces::NewFactory(bool database) {
  ComPtr<IWorkspaceFactory> factory;
  CoCreateInstance(
      database ? CLSID_RecordingDatabaseWorkspaceFactory : CLSID_RecordingWorkspaceFactory, nullptr,
      CLSCTX_INPROC_SERVER, IID_IWorkspaceFactory, factory.put_void());
  return factory;
}

ComPtr<IPropertySet> NewPropertySet(
    const std::vector<std::pair<std::wstring, std::wstring>>& values) {
  ComPtr<IPropertySet> set;
  if (FAILED(CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                              set.put_void()))) {
    return nullptr;
  }
  for (const auto& [name, value] : values) {
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(value.c_str());
    set->SetProperty(BString(name.c_str()), text);
    VariantClear(&text);
  }
  return set;
}

std::wstring PropertyText(IPropertySet* set, const wchar_t* name) {
  VARIANT value;
  VariantInit(&value);
  if (!set || FAILED(set->GetProperty(BString(name), &value))) {
    VariantClear(&value);
    return L"<absent>";
  }
  std::wstring text = value.vt == VT_BSTR ? TextOf(value.bstrVal) : L"<not text>";
  VariantClear(&value);
  return text;
}

}  // namespace test_support
