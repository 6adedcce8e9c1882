// Feature dataset, feature class and geometric network names: their containers, opening through
// the recording workspaces, member listings, controllers, persistence, and the metadata questions
// that every dataset name passes to its workspace alike.
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/metadata.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/workspaces.h>

#include "name_test_support.h"

namespace recordkit {

using test_support::CatalogDataset;
using test_support::NewPropertySet;

namespace {

class DatasetNamesTest : public NameTest {
 protected:
  void SetUp() override {
    NameTest::SetUp();
    for (const CatalogDataset& dataset :
         {CatalogDataset{L"roads", ovixDatasetTypeFeatureDataset},
          CatalogDataset{L"arc", ovixDatasetTypeFeatureClass, L"roads", 3},
          CatalogDataset{L"node", ovixDatasetTypeFeatureClass, L"roads"},
          CatalogDataset{L"net", ovixDatasetTypeGeometricNetwork, L"roads"},
          CatalogDataset{L"signs", ovixDatasetTypeTable, L"roads"},
          CatalogDataset{L"crosses", ovixDatasetTypeRelationshipClass, L"roads"},
          CatalogDataset{L"rules", ovixDatasetTypeTopology, L"roads"},
          CatalogDataset{L"surveys", static_cast<ovixDatasetType>(12), L"roads"},
          CatalogDataset{L"wells", ovixDatasetTypeFeatureClass, L"", 9}}) {
      workspaces().AddDataset(dataset);
    }
  }
  ComPtr<IWorkspaceName> Workspace(bool database = true) {
    return NewWorkspaceName(database, L"",
                            NewPropertySet({{L"SERVER", database ? L"db" : L"folder"}}).get());
  }
  ComPtr<IDatasetName> FeatureDataset(const wchar_t* name = L"roads", bool database = true) {
    ComPtr<IDatasetName> dataset = New<IDatasetName>(CLSID_FeatureDatasetName);
    EXPECT_EQ(dataset->put_Name(BString(name)), S_OK);
    EXPECT_EQ(dataset->putref_WorkspaceName(Workspace(database).get()), S_OK);
    return dataset;
  }
  // A name of the class that is filled with a name and a container: the feature dataset roads, or
  // the workspace for a feature dataset name itself.
  ComPtr<IDatasetName> Named(const CLSID& clsid, const wchar_t* name, bool database = true) {
    if (clsid == CLSID_FeatureDatasetName) return FeatureDataset(name, database);
    ComPtr<IDatasetName> named = New<IDatasetName>(clsid);
    EXPECT_EQ(named->put_Name(BString(name)), S_OK);
    if (clsid == CLSID_TableName) {
      EXPECT_EQ(named->putref_WorkspaceName(Workspace(database).get()), S_OK);
    } else if (clsid == CLSID_GeometricNetworkName) {
      EXPECT_EQ(QueryAs<IGeometricNetworkName>(named.get())
                    ->putref_FeatureDatasetName(FeatureDataset(L"roads", database).get()),
                S_OK);
    } else {
      EXPECT_EQ(QueryAs<IFeatureClassName>(named.get())
                    ->putref_FeatureDatasetName(FeatureDataset(L"roads", database).get()),
                S_OK);
    }
    return named;
  }
  static std::wstring Walk(IEnumDatasetName* names) {
    std::wstring out;
    if (!names) return L"<null>";
    ComPtr<IDatasetName> name;
    while (names->Next(name.put()) == S_OK) {
      BString text;
      name->get_Name(&text);
      out += (out.empty() ? L"" : L" ") + Text(text);
    }
    return out;
  }
  static std::wstring NameOf(IDatasetName* name) {
    BString text;
    if (!name || FAILED(name->get_Name(&text))) return L"<none>";
    return Text(text);
  }
};

TEST_F(DatasetNamesTest, NewNamesHaveTheirTypesAndNoContainer) {
  struct Case {
    const CLSID* clsid;
    ovixDatasetType type;
    HRESULT open;  // without a container
  };
  for (Case c : {Case{&CLSID_FeatureDatasetName, ovixDatasetTypeFeatureDataset, E_FAIL},
                 Case{&CLSID_FeatureClassName, ovixDatasetTypeFeatureClass, E_UNEXPECTED},
                 Case{&CLSID_GeometricNetworkName, ovixDatasetTypeGeometricNetwork, E_FAIL}}) {
    SCOPED_TRACE(c.type);
    ComPtr<IDatasetName> name = New<IDatasetName>(*c.clsid);
    ovixDatasetType type = ovixDatasetTypeAny;
    ASSERT_EQ(name->get_Type(&type), S_OK);
    EXPECT_EQ(type, c.type);
    BString text;
    ASSERT_EQ(name->get_Name(&text), S_OK);
    EXPECT_EQ(Text(text), L"");
    ComPtr<IWorkspaceName> workspace;
    EXPECT_EQ(name->get_WorkspaceName(workspace.put()), S_OK);
    EXPECT_FALSE(workspace);
    // Without a container nothing opens.
    ComPtr<IUnknown> opened;
    EXPECT_EQ(QueryAs<IName>(name.get())->Open(opened.put()), c.open);
    EXPECT_FALSE(opened);
    ComPtr<IEnumDatasetName> subsets;
    HRESULT subsetResult = name->get_SubsetNames(subsets.put());
    EXPECT_EQ(subsetResult, c.type == ovixDatasetTypeFeatureDataset ? E_FAIL : S_OK);
    EXPECT_FALSE(subsets);
  }
  ComPtr<IFeatureClassName> featureClass = New<IFeatureClassName>(CLSID_FeatureClassName);
  ovixFeatureType featureType = static_cast<ovixFeatureType>(0);
  ASSERT_EQ(featureClass->get_FeatureType(&featureType), S_OK);
  EXPECT_EQ(featureType, ovixFeatureTypeSimple);
  ovixGeometryType shapeType = ovixGeometryPoint;
  ASSERT_EQ(featureClass->get_ShapeType(&shapeType), S_OK);
  EXPECT_EQ(shapeType, ovixGeometryNull);
  EXPECT_EQ(
      QueryAs<IPersistStream>(New<IUnknown>(CLSID_GeometricNetworkName).get())->GetSizeMax(nullptr),
      E_NOTIMPL);
}

TEST_F(DatasetNamesTest, VirtualFlagTakesOnlyTrue) {
  ComPtr<IFeatureDatasetNameImpl> impl = New<IFeatureDatasetNameImpl>(CLSID_FeatureDatasetName);
  struct Case {
    VARIANT_BOOL put;
    VARIANT_BOOL read;
  };
  for (Case c : {Case{0, 0}, Case{-1, -1}, Case{1, 0}, Case{-1, -1}, Case{2, 0}}) {
    ASSERT_EQ(impl->put_IsVirtual(c.put), S_OK);
    VARIANT_BOOL read = 5;
    ASSERT_EQ(impl->get_IsVirtual(&read), S_OK);
    EXPECT_EQ(read, c.read) << c.put;
  }
}

TEST_F(DatasetNamesTest, FeatureDatasetListsItsMembersKindByKind) {
  ComPtr<IDatasetName> roads = FeatureDataset();
  ComPtr<IEnumDatasetName> names;
  ASSERT_EQ(roads->get_SubsetNames(names.put()), S_OK);
  // Tables are not subsets; the extension's datasets come last.
  EXPECT_EQ(Walk(names.get()), L"arc node crosses net rules surveys");
  ComPtr<IDatasetContainerName> container = QueryAs<IDatasetContainerName>(roads.get());
  ComPtr<IFeatureDatasetName2> members = QueryAs<IFeatureDatasetName2>(roads.get());
  struct Case {
    ovixDatasetType type;
    const wchar_t* names;
  };
  for (Case c :
       {Case{ovixDatasetTypeTable, L"signs"}, Case{ovixDatasetTypeFeatureClass, L"arc node"},
        Case{ovixDatasetTypeGeometricNetwork, L"net"}, Case{ovixDatasetTypeTopology, L"rules"},
        Case{ovixDatasetTypeRelationshipClass, L"crosses"}, Case{ovixDatasetTypeText, L"<null>"},
        Case{static_cast<ovixDatasetType>(12), L"surveys"}}) {
    ASSERT_EQ(container->get_DatasetNames(c.type, names.put()), S_OK) << c.type;
    EXPECT_EQ(Walk(names.get()), c.names) << c.type;
  }
  // The workspace was asked with the feature dataset's own name object.
  auto asked = workspaces().CallsOf(L"get_TableNames");
  ASSERT_FALSE(asked.empty());
  EXPECT_TRUE(QueryAs<IUnknown>(asked.back().object.get()) == QueryAs<IUnknown>(roads.get()));

  // A workspace without topologies or extensions lists the other kinds.
  workspaces().SetServices(test_support::kAllWorkspaceServices &
                           ~test_support::kTopologyListingService &
                           ~test_support::kExtensionService);
  ASSERT_EQ(members->get_TopologyNames(names.put()), S_OK);
  EXPECT_FALSE(names);
  ASSERT_EQ(roads->get_SubsetNames(names.put()), S_OK);
  EXPECT_EQ(Walk(names.get()), L"arc node crosses net");
  ASSERT_EQ(QueryAs<IFeatureDatasetNameImpl>(roads.get())->get_ExtensionDatasetNames(names.put()),
            S_OK);
  EXPECT_EQ(Walk(names.get()), L"");
  ASSERT_EQ(container->get_DatasetNames(static_cast<ovixDatasetType>(12), names.put()), S_OK);
  EXPECT_FALSE(names);

  // A workspace that keeps its datasets in the item catalog lists what the catalog records.
  workspaces().SetServices(test_support::kAllWorkspaceServices | test_support::kItemCatalogService);
  workspaces().ClearCalls();
  ASSERT_EQ(roads->get_SubsetNames(names.put()), S_OK);
  EXPECT_EQ(Walk(names.get()), L"arc node net signs crosses rules surveys");
  auto init = workspaces().CallsOf(L"CatalogDatasetEnum::Init");
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].type, -1);
  EXPECT_TRUE(QueryAs<IUnknown>(init[0].object.get()) == QueryAs<IUnknown>(roads.get()));

  ComPtr<IFeatureDatasetName2> unbound = New<IFeatureDatasetName2>(CLSID_FeatureDatasetName);
  EXPECT_EQ(unbound->get_FeatureClassNames(names.put()), E_FAIL);
  EXPECT_EQ(unbound->get_TableNames(names.put()), E_FAIL);
  EXPECT_FALSE(names);
}

TEST_F(DatasetNamesTest, ContainersAreOpenedWithTheNamesOfTheirDatasets) {
  struct Case {
    const CLSID* clsid;
    const wchar_t* name;
    const wchar_t* calls;
    HRESULT result;
  };
  for (Case c : {Case{&CLSID_FeatureDatasetName, L"roads", L"Open: OpenFeatureDataset:roads", S_OK},
                 Case{&CLSID_FeatureDatasetName, L"rivers", L"Open: OpenFeatureDataset:rivers",
                      GDB_E_DATASET_NOT_FOUND},
                 Case{&CLSID_GeometricNetworkName, L"net",
                      L"Open: OpenFeatureDataset:roads get_GeometricNetworkByName:net", S_OK},
                 Case{&CLSID_GeometricNetworkName, L"grid",
                      L"Open: OpenFeatureDataset:roads get_GeometricNetworkByName:grid",
                      GDB_E_DATASET_NOT_FOUND},
                 Case{&CLSID_FeatureClassName, L"arc",
                      L"Open: OpenFeatureDataset:roads get_ClassByNameRefreshSchema:arc", S_OK}}) {
    SCOPED_TRACE(c.calls);
    ComPtr<IDatasetName> name = Named(*c.clsid, c.name);
    workspaces().ClearCalls();
    ComPtr<IUnknown> opened;
    EXPECT_EQ(QueryAs<IName>(name.get())->Open(opened.put()), c.result);
    EXPECT_EQ(static_cast<bool>(opened), c.result == S_OK);
    std::wstring calls;
    for (const auto& call : workspaces().calls()) {
      calls += (calls.empty() ? L"" : L" ") + call.operation + L":" + call.text;
    }
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(DatasetNamesTest, FeatureClassIsFoundThroughTheFeatureDatasetsPreferredLookup) {
  struct Case {
    unsigned lookups;
    const wchar_t* used;
    HRESULT result;
  };
  for (Case c :
       {Case{7, L"get_ClassByNameRefreshSchema", S_OK}, Case{6, L"get_ClassByNameEx", S_OK},
        Case{4, L"get_ClassByName", S_OK}, Case{0, L"", E_NOINTERFACE}}) {
    SCOPED_TRACE(c.lookups);
    std::wstring lanes = L"lanes" + std::to_wstring(c.lookups);
    workspaces().AddDataset({lanes, ovixDatasetTypeFeatureDataset, L"", -1, L"", c.lookups});
    workspaces().AddDataset({L"kerb", ovixDatasetTypeFeatureClass, lanes});
    ComPtr<IFeatureClassName> name = New<IFeatureClassName>(CLSID_FeatureClassName);
    ASSERT_EQ(QueryAs<IDatasetName>(name.get())->put_Name(BString(L"kerb")), S_OK);
    ASSERT_EQ(name->putref_FeatureDatasetName(FeatureDataset(lanes.c_str()).get()), S_OK);
    workspaces().ClearCalls();
    ComPtr<IUnknown> opened;
    EXPECT_EQ(QueryAs<IName>(name.get())->Open(opened.put()), c.result);
    EXPECT_EQ(static_cast<bool>(QueryAs<IFeatureClass>(opened.get())), c.result == S_OK);
    if (c.used[0]) {
      auto used = workspaces().CallsOf(c.used);
      ASSERT_EQ(used.size(), 1u);
      EXPECT_EQ(used[0].text, L"kerb");
      EXPECT_EQ(used[0].type, 0);  // the schema is not refreshed
    }
  }
}

TEST_F(DatasetNamesTest, FeatureClassContainerIsTheFeatureDatasetOrTheWorkspace) {
  ComPtr<IFeatureClassName> name = New<IFeatureClassName>(CLSID_FeatureClassName);
  ComPtr<IDatasetName> dataset = QueryAs<IDatasetName>(name.get());
  ASSERT_EQ(dataset->put_Name(BString(L"wells")), S_OK);
  ComPtr<IDatasetName> roads = FeatureDataset();
  ASSERT_EQ(name->putref_FeatureDatasetName(roads.get()), S_OK);
  ComPtr<IWorkspaceName> roadsWorkspace, held;
  ASSERT_EQ(roads->get_WorkspaceName(roadsWorkspace.put()), S_OK);
  ASSERT_EQ(dataset->get_WorkspaceName(held.put()), S_OK);
  EXPECT_EQ(held.get(), roadsWorkspace.get());

  // A workspace name given afterwards drops the feature dataset: the class opens from the
  // workspace.
  ASSERT_EQ(dataset->putref_WorkspaceName(Workspace().get()), S_OK);
  ComPtr<IDatasetName> none;
  ASSERT_EQ(name->get_FeatureDatasetName(none.put()), S_OK);
  EXPECT_FALSE(none);
  workspaces().ClearCalls();
  ComPtr<IUnknown> opened;
  ASSERT_EQ(QueryAs<IName>(name.get())->Open(opened.put()), S_OK);
  ASSERT_EQ(workspaces().CallsOf(L"OpenFeatureClass").size(), 1u);
  EXPECT_EQ(workspaces().CallsOf(L"OpenFeatureClass")[0].text, L"wells");

  ASSERT_EQ(name->putref_FeatureDatasetName(roads.get()), S_OK);
  ASSERT_EQ(name->putref_FeatureDatasetName(nullptr), S_OK);
  ASSERT_EQ(dataset->get_WorkspaceName(held.put()), S_OK);
  EXPECT_FALSE(held);
  ASSERT_EQ(name->get_FeatureDatasetName(none.put()), S_OK);
  EXPECT_FALSE(none);

  // A workspace that is not a feature workspace cannot open the class.
  ASSERT_EQ(dataset->putref_WorkspaceName(Workspace().get()), S_OK);
  workspaces().SetServices(test_support::kMetadataService);
  EXPECT_EQ(QueryAs<IName>(name.get())->Open(opened.put()), E_NOINTERFACE);
  EXPECT_FALSE(opened);
}

// A name of a given type that answers ITopologyName when it is a topology's.
class ControllerName final : public IDatasetName, public ITopologyName {
 public:
  ControllerName(const wchar_t* name, ovixDatasetType type) : name_(name), type_(type) {}
  NAME_TEST_COUNTED_UNKNOWN
  HRESULT get_Name(BSTR* name) override {
    *name = SysAllocString(name_.c_str());
    return S_OK;
  }
  HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Type(ovixDatasetType* type) override {
    *type = type_;
    return S_OK;
  }
  HRESULT get_Category(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Category(BSTR) override { return E_NOTIMPL; }
  HRESULT get_WorkspaceName(IWorkspaceName** name) override {
    *name = nullptr;
    return S_OK;
  }
  HRESULT putref_WorkspaceName(IWorkspaceName*) override { return E_NOTIMPL; }
  HRESULT get_SubsetNames(IEnumDatasetName**) override { return E_NOTIMPL; }

 private:
  void* Find(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IDatasetName) return static_cast<IDatasetName*>(this);
    if (riid == IID_ITopologyName && type_ == ovixDatasetTypeTopology)
      return static_cast<ITopologyName*>(this);
    return nullptr;
  }
  std::wstring name_;
  ovixDatasetType type_;
  ULONG count_ = 1;
};

TEST_F(DatasetNamesTest, FeatureClassControllersByType) {
  ComPtr<IDatasetName2> name = New<IDatasetName2>(CLSID_FeatureClassName);
  ComPtr<IEnumDatasetName> names;
  ASSERT_EQ(name->get_ControllerNames(ovixDatasetTypeFeatureDataset, names.put()), S_OK);
  EXPECT_EQ(Walk(names.get()), L"");
  ASSERT_EQ(name->get_ControllerNames(ovixDatasetTypeControllerDataset, names.put()), S_OK);
  EXPECT_FALSE(names);
  EXPECT_EQ(name->get_ControllerNames(ovixDatasetTypeGeometricNetwork, names.put()),
            GDB_E_UNKNOWN_CONTROLLER_TYPE);
  EXPECT_EQ(name->putref_ControllerName(nullptr), E_INVALIDARG);

  auto controller = [](const wchar_t* text, ovixDatasetType type) {
    return ComPtr<IDatasetName>::Adopt(new ControllerName(text, type));
  };
  ASSERT_EQ(name->putref_ControllerName(FeatureDataset().get()), S_OK);
  ASSERT_EQ(name->putref_ControllerName(controller(L"rules", ovixDatasetTypeTopology).get()), S_OK);
  ASSERT_EQ(
      name->putref_ControllerName(controller(L"first", ovixDatasetTypeControllerDataset).get()),
      S_OK);
  ASSERT_EQ(
      name->putref_ControllerName(controller(L"second", ovixDatasetTypeControllerDataset).get()),
      S_OK);
  EXPECT_EQ(name->putref_ControllerName(controller(L"net", ovixDatasetTypeGeometricNetwork).get()),
            GDB_E_UNKNOWN_CONTROLLER_TYPE);
  struct Case {
    ovixDatasetType type;
    const wchar_t* names;
  };
  for (Case c :
       {Case{ovixDatasetTypeFeatureDataset, L"roads"}, Case{ovixDatasetTypeTopology, L"rules"},
        Case{ovixDatasetTypeControllerDataset, L"first second"}}) {
    ASSERT_EQ(name->get_ControllerNames(c.type, names.put()), S_OK);
    EXPECT_EQ(Walk(names.get()), c.names);
  }
  ComPtr<IWorkspaceName> workspace;
  ASSERT_EQ(name->get_WorkspaceName(workspace.put()), S_OK);
  EXPECT_TRUE(workspace);
  ComPtr<ITopologyName> topology;
  ASSERT_EQ(QueryAs<ITopologyClassName>(name.get())->get_TopologyName(topology.put()), S_OK);
  EXPECT_TRUE(topology);
}

TEST_F(DatasetNamesTest, StreamRoundTripsKeepContainersAndRefuseNewerVersions) {
  ComPtr<IDatasetName> inDataset = Named(CLSID_FeatureClassName, L"arc");
  ASSERT_EQ(inDataset->put_Category(BString(L"Lines")), S_OK);
  ASSERT_EQ(QueryAs<IFeatureClassName>(inDataset.get())->put_ShapeType(ovixGeometryPolyline), S_OK);
  ASSERT_EQ(QueryAs<IFeatureClassName>(inDataset.get())->put_ShapeFieldName(BString(L"SHAPE")),
            S_OK);
  ComPtr<IDatasetName> atTop = New<IDatasetName>(CLSID_FeatureClassName);
  ASSERT_EQ(atTop->put_Name(BString(L"wells")), S_OK);
  ASSERT_EQ(atTop->putref_WorkspaceName(Workspace().get()), S_OK);
  ComPtr<IDatasetName> network = Named(CLSID_GeometricNetworkName, L"net");
  ComPtr<IDatasetName> dataset = FeatureDataset();
  ASSERT_EQ(QueryAs<IFeatureDatasetNameImpl>(dataset.get())->put_IsVirtual(VARIANT_TRUE), S_OK);
  ASSERT_EQ(
      QueryAs<IFeatureDatasetNameImpl>(dataset.get())->put_FeatureClassCategory(BString(L"Roads")),
      S_OK);

  struct Case {
    IDatasetName* name;
    const CLSID* clsid;
    const wchar_t* container;  // the name of the feature dataset held after loading
    char newer;
  };
  for (Case c : {Case{inDataset.get(), &CLSID_FeatureClassName, L"roads", 3},
                 Case{atTop.get(), &CLSID_FeatureClassName, L"<none>", 3},
                 Case{network.get(), &CLSID_GeometricNetworkName, L"roads", 2},
                 Case{dataset.get(), &CLSID_FeatureDatasetName, L"<none>", 2}}) {
    SCOPED_TRACE(NameOf(c.name));
    std::string bytes = Saved(c.name);
    HRESULT hr = E_FAIL;
    ComPtr<IDatasetName> loaded = Loaded<IDatasetName>(*c.clsid, bytes, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(NameOf(loaded.get()), NameOf(c.name));
    ComPtr<IDatasetName> container;
    if (ComPtr<IFeatureClassName> featureClass = QueryAs<IFeatureClassName>(loaded.get())) {
      featureClass->get_FeatureDatasetName(container.put());
    } else if (ComPtr<IGeometricNetworkName> networkName =
                   QueryAs<IGeometricNetworkName>(loaded.get())) {
      networkName->get_FeatureDatasetName(container.put());
    }
    EXPECT_EQ(NameOf(container.get()), c.container);
    ComPtr<IWorkspaceName> workspace;
    ASSERT_EQ(loaded->get_WorkspaceName(workspace.put()), S_OK);
    EXPECT_TRUE(workspace);
    // Saved again, the loaded name writes the same bytes.
    EXPECT_EQ(Saved(loaded.get()), bytes);
    bytes[0] = c.newer;
    Loaded<IDatasetName>(*c.clsid, bytes, &hr);
    EXPECT_EQ(hr, E_FAIL);
  }

  // A feature class name of version 1 has no topology part.
  std::string bytes = Saved(atTop.get());
  ASSERT_EQ(bytes.substr(bytes.size() - 2), std::string("\0\0", 2));
  bytes = bytes.substr(0, bytes.size() - 2);
  bytes[0] = 1;
  HRESULT hr = E_FAIL;
  ComPtr<IDatasetName> old = Loaded<IDatasetName>(CLSID_FeatureClassName, bytes, &hr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(NameOf(old.get()), L"wells");
  ComPtr<IFeatureDatasetNameImpl> loadedDataset =
      Loaded<IFeatureDatasetNameImpl>(CLSID_FeatureDatasetName, Saved(dataset.get()), &hr);
  VARIANT_BOOL isVirtual = VARIANT_FALSE;
  ASSERT_EQ(loadedDataset->get_IsVirtual(&isVirtual), S_OK);
  EXPECT_EQ(isVirtual, VARIANT_TRUE);
  BString category;
  ASSERT_EQ(loadedDataset->get_FeatureClassCategory(&category), S_OK);
  EXPECT_EQ(Text(category), L"Roads");
}

TEST_F(DatasetNamesTest, EveryNameAsksTheWorkspaceForMetadataUnderItsTypeAndName) {
  struct Case {
    const CLSID* clsid;
    const wchar_t* name;
    bool folder;
    ovixDatasetType type;
    const wchar_t* asked;
  };
  for (Case c :
       {Case{&CLSID_TableName, L"signs", false, ovixDatasetTypeTable, L"signs"},
        Case{&CLSID_FeatureDatasetName, L"roads", false, ovixDatasetTypeFeatureDataset, L"roads"},
        Case{&CLSID_GeometricNetworkName, L"net", false, ovixDatasetTypeGeometricNetwork, L"net"},
        Case{&CLSID_FeatureClassName, L"arc", false, ovixDatasetTypeFeatureClass, L"arc"},
        Case{&CLSID_FeatureClassName, L"arc", true, ovixDatasetTypeFeatureClass, L"roads:arc"}}) {
    SCOPED_TRACE(c.asked);
    ComPtr<IDatasetName> name = Named(*c.clsid, c.name, !c.folder);
    workspaces().ClearCalls();
    ComPtr<IPropertySet> metadata;
    ASSERT_EQ(QueryAs<IMetadata>(name.get())->get_Metadata(metadata.put()), S_OK);
    ComPtr<INativeType> native;
    ASSERT_EQ(QueryAs<INativeTypeInfo>(name.get())->get_NativeType(native.put()), S_OK);
    EXPECT_TRUE(native);
    for (const wchar_t* operation : {L"get_Metadata", L"get_NativeType"}) {
      auto calls = workspaces().CallsOf(operation);
      ASSERT_EQ(calls.size(), 1u) << operation;
      EXPECT_EQ(calls[0].type, c.type);
      EXPECT_EQ(calls[0].text, c.asked);
    }
    ASSERT_EQ(
        QueryAs<IMetadata>(name.get())->put_Metadata(NewPropertySet({{L"title", c.name}}).get()),
        S_OK);
    ASSERT_EQ(workspaces().CallsOf(L"put_Metadata(name)").size(), 1u);
    EXPECT_TRUE(QueryAs<IUnknown>(workspaces().CallsOf(L"put_Metadata(name)")[0].object.get()) ==
                QueryAs<IUnknown>(name.get()));
  }
  // Without the services: nothing to read (S_FALSE from the feature class name), and nothing to
  // change or check.
  workspaces().SetServices(test_support::kFeatureWorkspaceService);
  for (const CLSID* clsid : {&CLSID_TableName, &CLSID_FeatureDatasetName,
                             &CLSID_GeometricNetworkName, &CLSID_FeatureClassName}) {
    ComPtr<IDatasetName> name = Named(*clsid, L"arc");
    HRESULT noService = *clsid == CLSID_FeatureClassName ? S_FALSE : S_OK;
    ComPtr<IPropertySet> metadata;
    EXPECT_EQ(QueryAs<IMetadata>(name.get())->get_Metadata(metadata.put()), noService);
    EXPECT_FALSE(metadata);
    ComPtr<INativeType> native;
    EXPECT_EQ(QueryAs<INativeTypeInfo>(name.get())->get_NativeType(native.put()), noService);
    EXPECT_FALSE(native);
    EXPECT_EQ(QueryAs<IMetadata>(name.get())->put_Metadata(NewPropertySet({}).get()),
              E_NOINTERFACE);
    VARIANT_BOOL can = VARIANT_FALSE;
    EXPECT_EQ(QueryAs<IMetadataEdit>(name.get())->get_CanEditMetadata(&can), E_NOINTERFACE);
    EXPECT_EQ(can, VARIANT_TRUE);
  }
  // A workspace that cannot be opened: the feature class name returns the failure itself where the
  // other names answer the native-type question with E_FAIL.
  ComPtr<IDatasetName> featureClass = Named(CLSID_FeatureClassName, L"arc");
  ComPtr<IDatasetName> table = Named(CLSID_TableName, L"signs");
  workspaces().FailOpens(GDB_E_PLAIN_ERROR_INFO);
  ComPtr<INativeType> native;
  EXPECT_EQ(QueryAs<INativeTypeInfo>(featureClass.get())->get_NativeType(native.put()),
            GDB_E_PLAIN_ERROR_INFO);
  EXPECT_EQ(QueryAs<INativeTypeInfo>(table.get())->get_NativeType(native.put()), E_FAIL);
  ComPtr<IPropertySet> metadata;
  EXPECT_EQ(QueryAs<IMetadata>(featureClass.get())->get_Metadata(metadata.put()),
            GDB_E_PLAIN_ERROR_INFO);
}

TEST_F(DatasetNamesTest, FeatureClassKeepsItsObjectClassIdForItsLife) {
  ComPtr<IDatasetName> name = Named(CLSID_FeatureClassName, L"arc");
  LONG id = 0;
  ComPtr<IObjectClassName> objectClass = QueryAs<IObjectClassName>(name.get());
  ASSERT_EQ(objectClass->get_ObjectClassID(&id), S_OK);
  EXPECT_EQ(id, 3);
  // Learnt once, the ID is answered without any workspace, even after the containers change or a
  // stream is loaded.
  ASSERT_EQ(name->putref_WorkspaceName(Workspace().get()), S_OK);
  ASSERT_EQ(name->put_Name(BString(L"wells")), S_OK);
  ASSERT_EQ(QueryAs<IFeatureClassName>(name.get())
                ->putref_FeatureDatasetName(FeatureDataset(L"roads", false).get()),
            S_OK);
  ASSERT_EQ(
      QueryAs<IPersistStream>(name.get())
          ->Load(test_support::StreamOf(Saved(Named(CLSID_FeatureClassName, L"node").get())).get()),
      S_OK);
  workspaces().ClearCalls();
  ASSERT_EQ(objectClass->get_ObjectClassID(&id), S_OK);
  EXPECT_EQ(id, 3);
  EXPECT_TRUE(workspaces().calls().empty());
  EXPECT_EQ(QueryAs<IObjectClassNameImpl>(name.get())->put_ObjectClassID(-2), E_INVALIDARG);
  ASSERT_EQ(objectClass->get_ObjectClassID(&id), S_OK);
  EXPECT_EQ(id, 3);
}

TEST_F(DatasetNamesTest, FeatureClassLoadedWithoutAFeatureDatasetKeepsTheOneItHeld) {
  // Saved at the top of a workspace (flag 0), loaded into a name that holds the feature dataset
  // roads: the workspace name is the loaded one, the feature dataset name stays.
  ComPtr<IFeatureClassName> atTop = New<IFeatureClassName>(CLSID_FeatureClassName);
  ASSERT_EQ(QueryAs<IDatasetName>(atTop.get())->put_Name(BString(L"wells")), S_OK);
  ASSERT_EQ(QueryAs<IDatasetName>(atTop.get())->putref_WorkspaceName(Workspace(false).get()), S_OK);
  ComPtr<IDatasetName> name = Named(CLSID_FeatureClassName, L"arc");
  ASSERT_EQ(
      QueryAs<IPersistStream>(name.get())->Load(test_support::StreamOf(Saved(atTop.get())).get()),
      S_OK);
  EXPECT_EQ(NameOf(name.get()), L"wells");
  ComPtr<IDatasetName> dataset;
  ASSERT_EQ(QueryAs<IFeatureClassName>(name.get())->get_FeatureDatasetName(dataset.put()), S_OK);
  EXPECT_EQ(NameOf(dataset.get()), L"roads");
  ComPtr<IWorkspaceName> workspace;
  ASSERT_EQ(name->get_WorkspaceName(workspace.put()), S_OK);
  ovixWorkspaceType type = ovixRemoteDatabaseWorkspace;
  ASSERT_TRUE(workspace);
  ASSERT_EQ(workspace->get_Type(&type), S_OK);
  EXPECT_EQ(type, ovixFileSystemWorkspace);
}

TEST_F(DatasetNamesTest, FeatureClassAnswersAsAnObjectClassNameAsATableDoes) {
  // The object-class interfaces always; the file status only over a folder of files, keeping what
  // it is told; a model name told is answered as told.
  for (const CLSID* clsid : {&CLSID_TableName, &CLSID_FeatureClassName}) {
    ComPtr<IDatasetName> folder = Named(*clsid, L"arc", false);
    ComPtr<IDatasetName> database = Named(*clsid, L"arc", true);
    for (IDatasetName* name : {folder.get(), database.get()}) {
      EXPECT_TRUE(QueryAs<ITableName>(name));
      EXPECT_TRUE(QueryAs<IObjectClassName>(name));
      EXPECT_TRUE(QueryAs<IObjectClassNameImpl>(name));
      EXPECT_TRUE(QueryAs<IModelInfo>(name));
    }
    EXPECT_FALSE(QueryAs<IDatasetNameFileStat>(database.get()));
    ComPtr<IDatasetNameFileStat> stat = QueryAs<IDatasetNameFileStat>(folder.get());
    ASSERT_TRUE(stat);
    // The workspace name's type is asked at every request.
    ASSERT_EQ(folder->putref_WorkspaceName(Workspace(true).get()), S_OK);
    EXPECT_FALSE(QueryAs<IDatasetNameFileStat>(folder.get()));
    ASSERT_EQ(database->putref_WorkspaceName(Workspace(false).get()), S_OK);
    EXPECT_TRUE(QueryAs<IDatasetNameFileStat>(database.get()));
    ASSERT_EQ(stat->put_StatSize(12), S_OK);
    ASSERT_EQ(stat->put_StatMode(ovixDatasetFileStatAccessModeWrite), S_OK);
    ASSERT_EQ(stat->put_StatTime(static_cast<ovixDatasetFileStatTimeMode>(0), 5), S_OK);
    LONG value = 0;
    ASSERT_EQ(stat->get_StatSize(&value), S_OK);
    EXPECT_EQ(value, 12);
    ASSERT_EQ(stat->get_StatTime(static_cast<ovixDatasetFileStatTimeMode>(0), &value), S_OK);
    EXPECT_EQ(value, 5);
    ovixDatasetFileStatAccessMode mode = ovixDatasetFileStatAccessModeNone;
    ASSERT_EQ(stat->get_StatMode(&mode), S_OK);
    EXPECT_EQ(mode, ovixDatasetFileStatAccessModeWrite);
    ComPtr<IModelInfo> model = QueryAs<IModelInfo>(folder.get());
    ASSERT_EQ(model->put_ModelName(BString(L"pipes")), S_OK);
    BString text;
    ASSERT_EQ(model->get_ModelName(&text), S_OK);
    EXPECT_EQ(Text(text), L"pipes");
  }
}

// An object that aggregates a feature class name and answers IDatasetName itself, with a type of
// its own.
class OuterName final : public IDatasetName {
 public:
  OuterName() {
    CoCreateInstance(CLSID_FeatureClassName, this, CLSCTX_INPROC_SERVER, IID_IUnknown,
                     inner_.put_void());
  }
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IDatasetName) {
      *object = static_cast<IDatasetName*>(this);
      AddRef();
      return S_OK;
    }
    return inner_ ? inner_->QueryInterface(riid, object) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    ULONG left = --count_;
    if (!left) {
      count_ = 1;  // guards against re-entry while the inner object goes
      inner_.reset();
      delete this;
    }
    return left;
  }
  HRESULT get_Name(BSTR* name) override {
    *name = SysAllocString(L"outer");
    return S_OK;
  }
  HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Type(ovixDatasetType* type) override {
    *type = static_cast<ovixDatasetType>(13);
    return S_OK;
  }
  HRESULT get_Category(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Category(BSTR) override { return E_NOTIMPL; }
  HRESULT get_WorkspaceName(IWorkspaceName**) override { return E_NOTIMPL; }
  HRESULT putref_WorkspaceName(IWorkspaceName*) override { return E_NOTIMPL; }
  HRESULT get_SubsetNames(IEnumDatasetName**) override { return E_NOTIMPL; }
  IUnknown* inner() const { return inner_.get(); }

 private:
  ComPtr<IUnknown> inner_;
  ULONG count_ = 1;
};

TEST_F(DatasetNamesTest, AnAggregatedFeatureClassNamePassesItsOuterObjectToTheWorkspace) {
  auto outer = ComPtr<OuterName>::Adopt(new OuterName());
  ASSERT_TRUE(outer->inner());
  ComPtr<IDatasetName> own = QueryAs<IDatasetName>(outer->inner());
  ASSERT_EQ(own->put_Name(BString(L"arc")), S_OK);
  ASSERT_EQ(
      QueryAs<IFeatureClassName>(outer.get())->putref_FeatureDatasetName(FeatureDataset().get()),
      S_OK);
  workspaces().ClearCalls();
  ComPtr<IPropertySet> metadata;
  ASSERT_EQ(QueryAs<IMetadata>(outer.get())->get_Metadata(metadata.put()), S_OK);
  auto gets = workspaces().CallsOf(L"get_Metadata");
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].type, 13);
  EXPECT_EQ(gets[0].text, L"arc");
  ASSERT_EQ(QueryAs<IMetadata>(outer.get())->put_Metadata(NewPropertySet({}).get()), S_OK);
  auto puts = workspaces().CallsOf(L"put_Metadata(name)");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].text, L"outer");
  // The name's own answers are its own.
  ovixDatasetType type = ovixDatasetTypeAny;
  ASSERT_EQ(own->get_Type(&type), S_OK);
  EXPECT_EQ(type, ovixDatasetTypeFeatureClass);
  EXPECT_TRUE(QueryAs<IUnknown>(own.get()) == QueryAs<IUnknown>(outer.get()));
}

}  // namespace

}  // namespace recordkit
