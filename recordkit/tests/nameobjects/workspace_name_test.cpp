// Workspace names: persistence in both forms with secrets and hidden properties left out, the
// factory found again by class identifier or ProgID, and opening through the recording factories.
#include <ids/tests/support.h>
#include <interfaces/geodatabase/result_codes.h>
#include <test_support/table_operations.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/workspace_factory.h>
#include <interfaces/geodatabase/workspaces.h>
#include <interfaces/objects/uid.h>
#include <platform/com.h>
#include <test_support/process_class.h>

#include <fstream>

#include "name_test_support.h"

namespace recordkit {

using test_support::NewPropertySet;
using test_support::PropertyText;
using test_support::RecordingWorkspaces;

namespace {

// The properties every grid case starts from.
ComPtr<IPropertySet> FullProperties() {
  return NewPropertySet({{L"SERVER", L"alpha"},
                         {L"USER", L"ann"},
                         {L"PASSWORD", L"pw"},
                         {L"ENCRYPTED_PASSWORD", L"xx"},
                         {L"VERSION", L"v1"},
                         {L"HISTORICAL_NAME", L"h"},
                         {L"HISTORICAL_TIMESTAMP", L"t"}});
}

ComPtr<IPropertySet> PropertiesOf(IWorkspaceName* name) {
  ComPtr<IPropertySet> properties;
  EXPECT_EQ(name->get_ConnectionProperties(properties.put()), S_OK);
  return properties;
}

// The names of the grid's properties that a set holds, in the order of FullProperties.
std::wstring Present(IPropertySet* set) {
  std::wstring present;
  for (const wchar_t* name : {L"SERVER", L"USER", L"PASSWORD", L"ENCRYPTED_PASSWORD", L"VERSION",
                              L"HISTORICAL_NAME", L"HISTORICAL_TIMESTAMP"}) {
    if (PropertyText(set, name) != L"<absent>")
      present += std::wstring(present.empty() ? L"" : L" ") + name;
  }
  return present;
}

class WorkspaceNameTest : public NameTest {};

TEST_F(WorkspaceNameTest, StreamRoundTripKeepsTextsFactoryTypeAndPublicProperties) {
  ComPtr<IWorkspaceName> name = NewWorkspaceName(true, L"", FullProperties().get());
  ASSERT_TRUE(name);
  ASSERT_EQ(name->put_BrowseName(BString(L"Alpha db")), S_OK);
  ASSERT_EQ(QueryAs<IName>(name.get())->put_NameString(BString(L"free text")), S_OK);

  HRESULT hr = E_FAIL;
  ComPtr<IWorkspaceName> loaded =
      Loaded<IWorkspaceName>(CLSID_WorkspaceName, Saved(name.get()), &hr);
  ASSERT_EQ(hr, S_OK);
  BString text;
  ASSERT_EQ(loaded->get_BrowseName(&text), S_OK);
  EXPECT_EQ(Text(text), L"Alpha db");
  ASSERT_EQ(QueryAs<IName>(loaded.get())->get_NameString(&text), S_OK);
  EXPECT_EQ(Text(text), L"free text");
  ASSERT_EQ(loaded->get_WorkspaceFactoryProgID(&text), S_OK);
  EXPECT_EQ(Text(text), RecordingWorkspaces::kDatabaseProgId);
  ovixWorkspaceType type = ovixFileSystemWorkspace;
  ASSERT_EQ(loaded->get_Type(&type), S_OK);
  EXPECT_EQ(type, ovixRemoteDatabaseWorkspace);
  // By default the secrets stay behind and everything else travels.
  EXPECT_EQ(Present(PropertiesOf(loaded.get()).get()),
            L"SERVER USER VERSION HISTORICAL_NAME HISTORICAL_TIMESTAMP");
}

// Which properties are written for each setting of the three switches ("x" = never set). The held
// set keeps everything whatever the switches say.
struct HideCase {
  const char* user;
  const char* version;
  const char* historical;
  const wchar_t* written;
};

VARIANT_BOOL SwitchValue(const char* text) { return static_cast<VARIANT_BOOL>(std::atoi(text)); }

TEST_F(WorkspaceNameTest, HideSwitchGridAppliesToStreamAndXmlAndSurvivesReloading) {
  const HideCase cases[] = {
      {"x", "x", "x", L"SERVER USER VERSION HISTORICAL_NAME HISTORICAL_TIMESTAMP"},
      {"0", "x", "x",
       L"SERVER USER PASSWORD ENCRYPTED_PASSWORD VERSION HISTORICAL_NAME HISTORICAL_TIMESTAMP"},
      {"-1", "x", "x", L"SERVER VERSION HISTORICAL_NAME HISTORICAL_TIMESTAMP"},
      {"1", "x", "x", L"SERVER VERSION HISTORICAL_NAME HISTORICAL_TIMESTAMP"},
      {"x", "1", "x", L"SERVER USER HISTORICAL_NAME HISTORICAL_TIMESTAMP"},
      {"x", "x", "-1", L"SERVER USER VERSION"},
      {"0", "1", "0",
       L"SERVER USER PASSWORD ENCRYPTED_PASSWORD HISTORICAL_NAME HISTORICAL_TIMESTAMP"},
      {"-1", "1", "2", L"SERVER"},
      {"-1", "0", "0", L"SERVER VERSION HISTORICAL_NAME HISTORICAL_TIMESTAMP"},
  };
  for (const HideCase& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.version + " " + c.historical);
    ComPtr<IWorkspaceName> name = NewWorkspaceName(true, L"", FullProperties().get());
    ComPtr<IWorkspaceNameImpl> impl = QueryAs<IWorkspaceNameImpl>(name.get());
    if (c.user[0] != 'x') {
      ASSERT_EQ(impl->put_HideUserProperty(SwitchValue(c.user)), S_OK);
    }
    if (c.version[0] != 'x') {
      ASSERT_EQ(impl->put_HideVersionProperty(SwitchValue(c.version)), S_OK);
    }
    if (c.historical[0] != 'x') {
      ASSERT_EQ(impl->put_HideHistoricalProperties(SwitchValue(c.historical)), S_OK);
    }
    const std::wstring all =
        L"SERVER USER PASSWORD ENCRYPTED_PASSWORD VERSION HISTORICAL_NAME HISTORICAL_TIMESTAMP";
    EXPECT_EQ(Present(PropertiesOf(name.get()).get()), all);

    HRESULT hr = E_FAIL;
    std::string bytes = Saved(name.get());
    ComPtr<IWorkspaceName> streamed = Loaded<IWorkspaceName>(CLSID_WorkspaceName, bytes, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(Present(PropertiesOf(streamed.get()).get()), c.written);
    // Secrets never appear in the bytes unless they were asked for.
    bool secretsAsked = std::wstring(c.written).find(L"PASSWORD") != std::wstring::npos;
    EXPECT_EQ(bytes.find("pw") != std::string::npos ||
                  bytes.find(std::string("p\0\0\0w", 5)) != std::string::npos,
              secretsAsked);

    std::string xml = WriteXml(name.get(), &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(xml.find(">pw<") != std::string::npos, secretsAsked) << xml;
    ComPtr<IUnknown> read;
    ASSERT_EQ(ReadXml(xml, &read), S_OK);
    ComPtr<IWorkspaceName> fromXml = QueryAs<IWorkspaceName>(read.get());
    ASSERT_TRUE(fromXml);
    EXPECT_EQ(Present(PropertiesOf(fromXml.get()).get()), c.written);

    // The switches came back with both copies: given everything again, they write the same.
    for (IWorkspaceName* copy : {streamed.get(), fromXml.get()}) {
      ASSERT_EQ(copy->put_ConnectionProperties(FullProperties().get()), S_OK);
      ComPtr<IWorkspaceName> again = Loaded<IWorkspaceName>(CLSID_WorkspaceName, Saved(copy), &hr);
      EXPECT_EQ(Present(PropertiesOf(again.get()).get()), c.written);
    }
  }
}

TEST_F(WorkspaceNameTest, StreamLayoutOfNameWithoutFactoryAndVersionChecks) {
  ComPtr<IWorkspaceName> name = New<IWorkspaceName>(CLSID_WorkspaceName);
  std::string bytes = Saved(name.get());
  ASSERT_GE(bytes.size(), 7u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x01\x00", 2));
  // ... texts, an absent set, then the flag byte 0 with no identifier, then the type.
  EXPECT_EQ(bytes.substr(bytes.size() - 5), std::string("\x00\x00\x00\x00\x00", 5));

  HRESULT hr = E_FAIL;
  Loaded<IWorkspaceName>(CLSID_WorkspaceName, bytes, &hr);
  EXPECT_EQ(hr, S_OK);
  for (char version : {'\x03', '\x7f'}) {
    std::string newer = bytes;
    newer[0] = version;
    Loaded<IWorkspaceName>(CLSID_WorkspaceName, newer, &hr);
    EXPECT_EQ(hr, E_FAIL);
  }
  // A stream cut short fails without crashing.
  Loaded<IWorkspaceName>(CLSID_WorkspaceName, bytes.substr(0, bytes.size() - 2), &hr);
  EXPECT_TRUE(FAILED(hr));
}

// A class object that counts the objects asked of it and never makes one.
class CountingFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    *object = riid == IID_IUnknown || riid == IID_IClassFactory ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown*, REFIID, void** object) override {
    ++created;
    *object = nullptr;
    return E_FAIL;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
  int created = 0;
};

TEST_F(WorkspaceNameTest, UncreatableOrForeignFactoryClassLoadsWithoutFactoryAndSavesTheSameBytes) {
  ComPtr<IWorkspaceName> name =
      NewWorkspaceName(false, L"", NewPropertySet({{L"DATABASE", L"/data"}}).get());
  std::string bytes = Saved(name.get());
  std::string factoryId(reinterpret_cast<const char*>(&CLSID_RecordingWorkspaceFactory),
                        sizeof(GUID));
  size_t at = bytes.find(factoryId);
  ASSERT_NE(at, std::string::npos);

  CountingFactory foreign;
  test_support::ProcessClass registered(CLSID_CatalogDatasetEnum, &foreign);
  const GUID unknownClass = {0x1234u, 0x5678u, 0x9abcu, {1, 2, 3, 4, 5, 6, 7, 8}};
  // An unregistered class, and a class that is registered but not as a workspace factory.
  for (const GUID* clsid : {&unknownClass, &CLSID_CatalogDatasetEnum}) {
    std::string changed = bytes;
    changed.replace(at, sizeof(GUID), reinterpret_cast<const char*>(clsid), sizeof(GUID));
    HRESULT hr = E_FAIL;
    ComPtr<IWorkspaceName> loaded = Loaded<IWorkspaceName>(CLSID_WorkspaceName, changed, &hr);
    EXPECT_EQ(hr, S_FALSE);
    ComPtr<IUnknown> workspace;
    EXPECT_EQ(QueryAs<IName>(loaded.get())->Open(workspace.put()), E_FAIL);
    EXPECT_EQ(PropertyText(PropertiesOf(loaded.get()).get(), L"DATABASE"), L"/data");
    EXPECT_EQ(Saved(loaded.get()), changed);
  }
  EXPECT_EQ(foreign.created, 0);
}

TEST_F(WorkspaceNameTest, InitAndPutConnectionPropertiesKeepCopies) {
  ComPtr<IPropertySet> given = NewPropertySet({{L"SERVER", L"alpha"}});
  ComPtr<IWorkspaceName> name = NewWorkspaceName(true, L"", given.get());
  ComPtr<IPropertySet> other = NewPropertySet({{L"SERVER", L"beta"}});
  ComPtr<IWorkspaceName> second = New<IWorkspaceName>(CLSID_WorkspaceName);
  ASSERT_EQ(second->put_ConnectionProperties(other.get()), S_OK);

  VARIANT changed;
  changed.vt = VT_BSTR;
  changed.bstrVal = SysAllocString(L"gamma");
  given->SetProperty(BString(L"SERVER"), changed);
  other->SetProperty(BString(L"SERVER"), changed);
  VariantClear(&changed);
  EXPECT_EQ(PropertyText(PropertiesOf(name.get()).get(), L"SERVER"), L"alpha");
  EXPECT_EQ(PropertyText(PropertiesOf(second.get()).get(), L"SERVER"), L"beta");
  // What the name hands out is a copy too.
  ComPtr<IPropertySet> handedOut = PropertiesOf(name.get());
  handedOut->RemoveProperty(BString(L"SERVER"));
  EXPECT_EQ(PropertyText(PropertiesOf(name.get()).get(), L"SERVER"), L"alpha");
  EXPECT_EQ(second->put_ConnectionProperties(nullptr), E_POINTER);
}

TEST_F(WorkspaceNameTest, PathNameDropsPropertiesWhichAreThenReadFromTheFile) {
  test_support::TempFolder folder;
  std::string file = folder.path() + "/alpha.conn";
  std::ofstream(file) << "SERVER=alpha\nINSTANCE=5151\n";
  std::wstring path(file.begin(), file.end());

  ComPtr<IWorkspaceName> name =
      NewWorkspaceName(true, L"", NewPropertySet({{L"SERVER", L"old"}}).get());
  ASSERT_EQ(name->put_PathName(BString(path.c_str())), S_OK);
  workspaces().ClearCalls();
  ComPtr<IPropertySet> properties = PropertiesOf(name.get());
  EXPECT_EQ(PropertyText(properties.get(), L"SERVER"), L"alpha");
  EXPECT_EQ(PropertyText(properties.get(), L"INSTANCE"), L"5151");
  auto reads = workspaces().CallsOf(L"ReadConnectionPropertiesFromFile");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].text, path);
  // The set read stays in the name.
  PropertiesOf(name.get());
  EXPECT_EQ(workspaces().CallsOf(L"ReadConnectionPropertiesFromFile").size(), 1u);

  ASSERT_EQ(name->put_PathName(BString(L"")), S_OK);
  ComPtr<IPropertySet> none;
  EXPECT_EQ(name->get_ConnectionProperties(none.put()), E_FAIL);
  EXPECT_FALSE(none);
}

TEST_F(WorkspaceNameTest, OpenPassesPathOrPropertiesToTheFactory) {
  test_support::TempFolder folder;
  std::string file = folder.path() + "/beta.conn";
  std::ofstream(file) << "SERVER=beta\n";
  std::wstring path(file.begin(), file.end());

  struct Case {
    const wchar_t* path;
    bool properties;
    const wchar_t* calls;
  };
  for (const Case& c : {Case{path.c_str(), false, L"OpenFromFile ReadConnectionPropertiesFromFile"},
                        Case{L"", true, L"Open"}, Case{path.c_str(), true, L"Open put_PathName"},
                        Case{L"", false, L"Open"}}) {
    SCOPED_TRACE(c.calls);
    ComPtr<IPropertySet> given = c.properties ? NewPropertySet({{L"SERVER", L"gamma"}}) : nullptr;
    ComPtr<IWorkspaceName> name = NewWorkspaceName(false, L"", given.get());
    if (c.path[0]) {
      // The path drops the set; a set given afterwards is kept with the path.
      ASSERT_EQ(name->put_PathName(BString(c.path)), S_OK);
      if (given) {
        ASSERT_EQ(name->put_ConnectionProperties(given.get()), S_OK);
      }
    }
    workspaces().ClearCalls();
    ComPtr<IUnknown> opened;
    ASSERT_EQ(QueryAs<IName>(name.get())->Open(opened.put()), S_OK);
    ComPtr<IWorkspace> workspace = QueryAs<IWorkspace>(opened.get());
    ASSERT_TRUE(workspace);
    std::wstring calls;
    for (const auto& call : workspaces().calls())
      calls += (calls.empty() ? L"" : L" ") + call.operation;
    EXPECT_EQ(calls, c.calls);
    BString workspacePath;
    ASSERT_EQ(workspace->get_PathName(&workspacePath), S_OK);
    EXPECT_EQ(Text(workspacePath), c.path);
    ComPtr<IPropertySet> used;
    ASSERT_EQ(workspace->get_ConnectionProperties(used.put()), S_OK);
    EXPECT_EQ(PropertyText(used.get(), L"SERVER"), c.path[0] && !given ? L"beta"
                                                   : given             ? L"gamma"
                                                                       : L"<absent>");
    if (!c.path[0] && !given) {
      // The empty set made for the opening stays in the name.
      LONG count = -1;
      ASSERT_EQ(PropertiesOf(name.get())->get_Count(&count), S_OK);
      EXPECT_EQ(count, 0);
    }
  }
  ComPtr<IUnknown> none;
  EXPECT_EQ(QueryAs<IName>(New<IWorkspaceName>(CLSID_WorkspaceName).get())->Open(none.put()),
            E_FAIL);
  workspaces().FailOpens(GDB_E_PLAIN_ERROR_INFO);
  EXPECT_EQ(QueryAs<IName>(NewWorkspaceName(false, L"", nullptr).get())->Open(none.put()),
            GDB_E_PLAIN_ERROR_INFO);
  EXPECT_FALSE(none);
}

// A factory that opens another workspace name while it opens its own.
class NestingFactory final : public IWorkspaceFactory {
 public:
  explicit NestingFactory(IName* inner) : inner_(inner) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    *object = riid == IID_IUnknown || riid == IID_IWorkspaceFactory ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Open(IPropertySet*, HANDLE, IWorkspace** workspace) override {
    ComPtr<IUnknown> opened;
    HRESULT hr = inner_->Open(opened.put());
    if (FAILED(hr)) return hr;
    return opened->QueryInterface(IID_IWorkspace, reinterpret_cast<void**>(workspace));
  }
  HRESULT OpenFromFile(BSTR, HANDLE, IWorkspace**) override { return E_NOTIMPL; }
  HRESULT ReadConnectionPropertiesFromFile(BSTR, IPropertySet**) override { return E_NOTIMPL; }
  HRESULT GetClassID(IUID** clsid) override {
    ComPtr<IUIDAdmin> uid;
    CoCreateInstance(CLSID_UID, nullptr, CLSCTX_INPROC_SERVER, IID_IUIDAdmin, uid.put_void());
    return uid->QueryInterface(IID_IUID, reinterpret_cast<void**>(clsid));
  }
  HRESULT get_WorkspaceType(ovixWorkspaceType* type) override {
    *type = ovixLocalDatabaseWorkspace;
    return S_OK;
  }
  HRESULT get_WorkspaceDescription(VARIANT_BOOL, BSTR*) override { return E_NOTIMPL; }

 private:
  IName* inner_;
};

TEST_F(WorkspaceNameTest, OpenMayNestWhileAFactoryOpensAnotherName) {
  ComPtr<IWorkspaceName> inner =
      NewWorkspaceName(false, L"", NewPropertySet({{L"SERVER", L"inner"}}).get());
  NestingFactory nesting(QueryAs<IName>(inner.get()).get());
  ComPtr<IWorkspaceNameImpl> outer = New<IWorkspaceNameImpl>(CLSID_WorkspaceName);
  ASSERT_EQ(outer->Init(BString(L""), nullptr, &nesting), S_OK);
  ComPtr<IUnknown> opened;
  ASSERT_EQ(QueryAs<IName>(outer.get())->Open(opened.put()), S_OK);
  ComPtr<IPropertySet> properties;
  ASSERT_EQ(QueryAs<IWorkspace>(opened.get())->get_ConnectionProperties(properties.put()), S_OK);
  EXPECT_EQ(PropertyText(properties.get(), L"SERVER"), L"inner");
}

TEST_F(WorkspaceNameTest, FactoryByProgIdCategoryAndConnectionStrings) {
  ComPtr<IWorkspaceName> name = New<IWorkspaceName>(CLSID_WorkspaceName);
  BString text;
  EXPECT_EQ(name->get_WorkspaceFactoryProgID(&text), E_FAIL);
  EXPECT_EQ(name->get_Category(&text), E_FAIL);
  EXPECT_EQ(name->put_WorkspaceFactoryProgID(BString(L"ovixTest.NoSuchFactory")), CO_E_CLASSSTRING);
  // A registered ProgID of a class that is no workspace factory creates nothing.
  CLSID propertySet = GUID_NULL;
  ASSERT_EQ(CLSIDFromProgID(L"ovixObjects.PropertySet", &propertySet), S_OK);
  EXPECT_EQ(name->put_WorkspaceFactoryProgID(BString(L"ovixObjects.PropertySet")),
            REGDB_E_CLASSNOTREG);
  ComPtr<IWorkspaceFactory> factory;
  EXPECT_EQ(name->get_WorkspaceFactory(factory.put()), E_FAIL);
  EXPECT_EQ(QueryAs<IWorkspaceNameImpl>(name.get())->Init(BString(L"/data"), nullptr, nullptr),
            E_FAIL);

  ASSERT_EQ(name->put_WorkspaceFactoryProgID(BString(RecordingWorkspaces::kDatabaseProgId)), S_OK);
  ASSERT_EQ(name->get_WorkspaceFactoryProgID(&text), S_OK);
  EXPECT_EQ(Text(text), RecordingWorkspaces::kDatabaseProgId);
  ovixWorkspaceType type = ovixFileSystemWorkspace;
  ASSERT_EQ(name->get_Type(&type), S_OK);
  EXPECT_EQ(type, ovixRemoteDatabaseWorkspace);
  ASSERT_EQ(name->get_Category(&text), S_OK);
  EXPECT_EQ(Text(text), L"Recording Database");

  ComPtr<IWorkspaceName2> name2 = QueryAs<IWorkspaceName2>(name.get());
  ASSERT_EQ(name2->put_ConnectionString(BString(L"SERVER=alpha;INSTANCE=7")), S_OK);
  EXPECT_EQ(PropertyText(PropertiesOf(name.get()).get(), L"INSTANCE"), L"7");
  ASSERT_EQ(name2->get_ConnectionString(&text), S_OK);
  EXPECT_EQ(Text(text), L"SERVER=alpha;INSTANCE=7");
  EXPECT_EQ(name2->put_ConnectionString(nullptr), E_POINTER);

  // The file-system factory converts no connection strings and compacts nothing.
  ComPtr<IWorkspaceName> folder = NewWorkspaceName(false, L"/data", nullptr);
  EXPECT_EQ(QueryAs<IWorkspaceName2>(folder.get())->get_ConnectionString(&text), E_FAIL);
  VARIANT_BOOL can = VARIANT_TRUE;
  ASSERT_EQ(QueryAs<IDatabaseCompact>(folder.get())->CanCompact(&can), S_OK);
  EXPECT_EQ(can, VARIANT_FALSE);
  EXPECT_EQ(QueryAs<IDatabaseCompact>(folder.get())->Compact(), GDB_E_CANNOT_COMPACT);
  EXPECT_EQ(QueryAs<IDatabaseCompact>(New<IWorkspaceName>(CLSID_WorkspaceName).get())->Compact(),
            E_UNEXPECTED);
  ASSERT_EQ(QueryAs<IDatabaseCompact>(name.get())->CanCompact(&can), S_OK);
  EXPECT_EQ(can, VARIANT_TRUE);
  workspaces().ClearCalls();
  ASSERT_EQ(QueryAs<IDatabaseCompact>(name.get())->Compact(), S_OK);
  auto compacted = workspaces().CallsOf(L"CompactDatabase");
  ASSERT_EQ(compacted.size(), 1u);
  EXPECT_TRUE(QueryAs<IUnknown>(compacted[0].object.get()) == QueryAs<IUnknown>(name.get()));
}

TEST_F(WorkspaceNameTest, XmlWorkspaceTypeTextsAreExact) {
  ComPtr<IWorkspaceName> name = NewWorkspaceName(false, L"/data/folder", nullptr);
  HRESULT hr = E_FAIL;
  std::string xml = WriteXml(name.get(), &hr);
  ASSERT_EQ(hr, S_OK);
  const std::string written = "ovixFileSystemWorkspace";
  size_t at = xml.find(">" + written + "<");
  ASSERT_NE(at, std::string::npos) << xml;
  EXPECT_NE(xml.find(">/data/folder<"), std::string::npos);

  struct Case {
    const char* text;
    HRESULT result;
    ovixWorkspaceType type;
  };
  for (const Case& c :
       {Case{"ovixFileSystemWorkspace", S_OK, ovixFileSystemWorkspace},
        Case{"ovixLocalDatabaseWorkspace", S_OK, ovixLocalDatabaseWorkspace},
        Case{"ovixRemoteDatabaseWorkspace", S_OK, ovixRemoteDatabaseWorkspace},
        Case{"ovixfilesystemworkspace", GDB_E_UNKNOWN_ENUMERATION_TEXT, ovixFileSystemWorkspace},
        Case{"ovixSomeOtherWorkspace", GDB_E_UNKNOWN_ENUMERATION_TEXT, ovixFileSystemWorkspace}}) {
    SCOPED_TRACE(c.text);
    std::string changed = xml;
    changed.replace(at + 1, written.size(), c.text);
    ComPtr<IUnknown> read;
    EXPECT_EQ(ReadXml(changed, &read), c.result);
    if (c.result != S_OK) continue;
    ovixWorkspaceType type = ovixFileSystemWorkspace;
    ASSERT_EQ(QueryAs<IWorkspaceName>(read.get())->get_Type(&type), S_OK);
    EXPECT_EQ(type, c.type);
    BString path;
    ASSERT_EQ(QueryAs<IWorkspaceName>(read.get())->get_PathName(&path), S_OK);
    EXPECT_EQ(Text(path), L"/data/folder");
  }
}

// A version whose dataset's full name is a workspace name.
class FakeVersion final : public IVersion, public IDataset {
 public:
  explicit FakeVersion(IWorkspaceName* name) : name_(name) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IVersion) *object = static_cast<IVersion*>(this);
    if (riid == IID_IDataset) *object = static_cast<IDataset*>(this);
    return *object ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_FullName(IName** name) override {
    return name_->QueryInterface(IID_IName, reinterpret_cast<void**>(name));
  }
  HRESULT get_Type(ovixDatasetType*) override { return E_NOTIMPL; }
  HRESULT get_Workspace(IWorkspace**) override { return E_NOTIMPL; }
  OVIX_TEST_DATASET_UPKEEP_REFUSED

 private:
  IWorkspaceName* name_;
};

TEST_F(WorkspaceNameTest, ChangeVersionFollowsTheNewVersionOnlyForTheSameWorkspace) {
  ComPtr<IWorkspaceName> factoryOwner = NewWorkspaceName(true, L"", nullptr);
  ComPtr<IWorkspaceFactory> factory;
  ASSERT_EQ(factoryOwner->get_WorkspaceFactory(factory.put()), S_OK);
  auto named = [&](const wchar_t* version, const wchar_t* browse) {
    ComPtr<IWorkspaceNameImpl> impl = New<IWorkspaceNameImpl>(CLSID_WorkspaceName);
    EXPECT_EQ(
        impl->Init(BString(L""), NewPropertySet({{L"SERVER", L"a"}, {L"VERSION", version}}).get(),
                   factory.get()),
        S_OK);
    ComPtr<IWorkspaceName> name = QueryAs<IWorkspaceName>(impl.get());
    EXPECT_EQ(name->put_BrowseName(BString(browse)), S_OK);
    return name;
  };
  ComPtr<IWorkspaceName> oldName = named(L"default", L"db");
  ComPtr<IWorkspaceName> newName = named(L"edits", L"db");
  FakeVersion oldVersion(oldName.get()), newVersion(newName.get());

  ComPtr<IWorkspaceName> other = named(L"default", L"other browse name");
  ComPtr<INameChangeVersionImpl> change = QueryAs<INameChangeVersionImpl>(other.get());
  EXPECT_EQ(change->ChangeVersion(&oldVersion, &newVersion), S_OK);
  EXPECT_EQ(PropertyText(PropertiesOf(other.get()).get(), L"VERSION"), L"default");

  ComPtr<IWorkspaceName> same = named(L"default", L"db");
  EXPECT_EQ(QueryAs<INameChangeVersionImpl>(same.get())->ChangeVersion(&oldVersion, &newVersion),
            S_OK);
  EXPECT_EQ(PropertyText(PropertiesOf(same.get()).get(), L"VERSION"), L"edits");
  EXPECT_EQ(change->ChangeVersion(nullptr, &newVersion), E_POINTER);
}

TEST_F(WorkspaceNameTest, QueryInterfaceAnswersOneInterfaceForBothWorkspaceNames) {
  ComPtr<IWorkspaceName> name = New<IWorkspaceName>(CLSID_WorkspaceName);
  ComPtr<IWorkspaceName2> name2 = QueryAs<IWorkspaceName2>(name.get());
  EXPECT_EQ(static_cast<IWorkspaceName*>(name2.get()), name.get());
  ComPtr<IPersist> persist = QueryAs<IPersist>(name.get());
  CLSID clsid = GUID_NULL;
  ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_WorkspaceName);
  EXPECT_FALSE(QueryAs<IDatasetName>(name.get()));
  EXPECT_EQ(QueryAs<IName>(name.get())->put_NameString(nullptr), E_POINTER);
}

}  // namespace

}  // namespace recordkit
