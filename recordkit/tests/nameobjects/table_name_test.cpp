// Table names: opening through the workspace name, the object class ID and model name learnt once
// for the name's life, file status values, interfaces offered by the workspace's type, persistence,
// and the questions passed to the workspace.
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/metadata.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/errorinfo.h>

#include "name_test_support.h"

namespace recordkit {

using test_support::CatalogDataset;
using test_support::NewPropertySet;

namespace {

class TableNameTest : public NameTest {
 protected:
  void SetUp() override {
    NameTest::SetUp();
    workspaces().AddDataset({L"parcels", ovixDatasetTypeTable, L"", 7, L"cadastre"});
    workspaces().AddDataset({L"notes", ovixDatasetTypeTable, L"", -1, L""});
  }
  // A table name of the recording database (or file-system) workspace.
  ComPtr<IDatasetName> TableName(const wchar_t* name, bool database = true) {
    ComPtr<IDatasetName> table = New<IDatasetName>(CLSID_TableName);
    EXPECT_EQ(table->put_Name(BString(name)), S_OK);
    ComPtr<IWorkspaceName> workspace = NewWorkspaceName(
        database, L"", NewPropertySet({{L"SERVER", database ? L"db" : L"folder"}}).get());
    EXPECT_EQ(table->putref_WorkspaceName(workspace.get()), S_OK);
    return table;
  }
};

TEST_F(TableNameTest, NewNameHasDefaultsAndCannotReachAWorkspace) {
  ComPtr<IDatasetName> name = New<IDatasetName>(CLSID_TableName);
  ovixDatasetType type = ovixDatasetTypeAny;
  ASSERT_EQ(name->get_Type(&type), S_OK);
  EXPECT_EQ(type, ovixDatasetTypeTable);
  ComPtr<IWorkspaceName> workspace;
  EXPECT_EQ(name->get_WorkspaceName(workspace.put()), S_OK);
  EXPECT_FALSE(workspace);
  LONG id = 0;
  EXPECT_EQ(QueryAs<IObjectClassName>(name.get())->get_ObjectClassID(&id), E_FAIL);
  BString model;
  EXPECT_EQ(QueryAs<IModelInfo>(name.get())->get_ModelName(&model), E_FAIL);
  ComPtr<IUnknown> table;
  EXPECT_EQ(QueryAs<IName>(name.get())->Open(table.put()), E_FAIL);
  EXPECT_FALSE(table);
  ComPtr<IEnumDatasetName> subsets;
  EXPECT_EQ(name->get_SubsetNames(subsets.put()), S_OK);
  EXPECT_FALSE(subsets);
  // Not a feature class name, nor a name with controllers.
  EXPECT_FALSE(QueryAs<IFeatureClassName>(name.get()));
  EXPECT_FALSE(QueryAs<IDatasetName2>(name.get()));
}

TEST_F(TableNameTest, OpenAsksTheWorkspaceForTheTableAndKeepsItsErrorInformation) {
  ComPtr<IName> name = QueryAs<IName>(TableName(L"parcels").get());
  workspaces().ClearCalls();
  ComPtr<IUnknown> table;
  ASSERT_EQ(name->Open(table.put()), S_OK);
  EXPECT_TRUE(QueryAs<ITable>(table.get()));
  auto opens = workspaces().CallsOf(L"OpenTable");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].text, L"parcels");
  table.reset();

  ComPtr<IName> missing = QueryAs<IName>(TableName(L"roads").get());
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(missing->Open(table.put()), GDB_E_DATASET_NOT_FOUND);
  EXPECT_FALSE(table);
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
  BString description;
  ASSERT_EQ(info->GetDescription(&description), S_OK);
  EXPECT_EQ(Text(description), L"No dataset roads");
}

TEST_F(TableNameTest, ObjectClassIdAndModelNameAreLearntOnceForTheNamesLife) {
  ComPtr<IDatasetName> name = TableName(L"parcels");
  ComPtr<IObjectClassName> objectClass = QueryAs<IObjectClassName>(name.get());
  ComPtr<IModelInfo> model = QueryAs<IModelInfo>(name.get());
  workspaces().ClearCalls();
  LONG id = 0;
  BString text;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(objectClass->get_ObjectClassID(&id), S_OK);
    EXPECT_EQ(id, 7);
    ASSERT_EQ(model->get_ModelName(&text), S_OK);
    EXPECT_EQ(Text(text), L"cadastre");
  }
  EXPECT_EQ(workspaces().CallsOf(L"OpenTable").size(), 2u);

  // Another workspace name: the values learnt stand, and no workspace is asked.
  workspaces().ClearCalls();
  ASSERT_EQ(name->putref_WorkspaceName(
                NewWorkspaceName(true, L"", NewPropertySet({{L"S", L"b"}}).get()).get()),
            S_OK);
  ASSERT_EQ(objectClass->get_ObjectClassID(&id), S_OK);
  EXPECT_EQ(id, 7);
  ASSERT_EQ(model->get_ModelName(&text), S_OK);
  EXPECT_EQ(Text(text), L"cadastre");
  EXPECT_TRUE(workspaces().calls().empty());

  // A table that is not an object class answers -1 and is asked each time.
  ComPtr<IObjectClassName> notes = QueryAs<IObjectClassName>(TableName(L"notes").get());
  workspaces().ClearCalls();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(notes->get_ObjectClassID(&id), S_FALSE);
    EXPECT_EQ(id, -1);
  }
  EXPECT_EQ(workspaces().CallsOf(L"OpenTable").size(), 2u);
}

TEST_F(TableNameTest, PutObjectClassIdAndModelNameAnswerWithoutTheWorkspace) {
  ComPtr<IDatasetName> name = New<IDatasetName>(CLSID_TableName);
  ComPtr<IObjectClassNameImpl> impl = QueryAs<IObjectClassNameImpl>(name.get());
  EXPECT_EQ(impl->put_ObjectClassID(-2), E_INVALIDARG);
  LONG id = 0;
  EXPECT_EQ(QueryAs<IObjectClassName>(name.get())->get_ObjectClassID(&id), E_FAIL);
  ASSERT_EQ(impl->put_ObjectClassID(-1), S_OK);
  ASSERT_EQ(QueryAs<IObjectClassName>(name.get())->get_ObjectClassID(&id), S_OK);
  EXPECT_EQ(id, -1);
  ASSERT_EQ(QueryAs<IModelInfo>(name.get())->put_ModelName(BString(L"water")), S_OK);
  BString text;
  ASSERT_EQ(QueryAs<IModelInfo>(name.get())->get_ModelName(&text), S_OK);
  EXPECT_EQ(Text(text), L"water");
}

TEST_F(TableNameTest, StatusValuesByMode) {
  ComPtr<IDatasetNameFileStat> stat =
      QueryAs<IDatasetNameFileStat>(TableName(L"parcels", false).get());
  ASSERT_TRUE(stat);
  LONG value = 0;
  for (int mode = 0; mode < 3; ++mode) {
    ASSERT_EQ(stat->get_StatTime(static_cast<ovixDatasetFileStatTimeMode>(mode), &value), S_OK);
    EXPECT_EQ(value, -1);
  }
  ASSERT_EQ(stat->put_StatTime(ovixDatasetFileStatTimeLastStatusChange, 42), S_OK);
  ASSERT_EQ(stat->put_StatTime(static_cast<ovixDatasetFileStatTimeMode>(3), 99), S_OK);
  struct Case {
    int mode;
    LONG expected;
  };
  for (Case c : {Case{0, -1}, Case{1, -1}, Case{2, 42}, Case{3, 0}, Case{-1, 0}}) {
    ASSERT_EQ(stat->get_StatTime(static_cast<ovixDatasetFileStatTimeMode>(c.mode), &value), S_OK);
    EXPECT_EQ(value, c.expected) << c.mode;
  }
  ASSERT_EQ(stat->get_StatSize(&value), S_OK);
  EXPECT_EQ(value, -1);
  ovixDatasetFileStatAccessMode mode = ovixDatasetFileStatAccessModeWrite;
  ASSERT_EQ(stat->get_StatMode(&mode), S_OK);
  EXPECT_EQ(mode, ovixDatasetFileStatAccessModeNone);
}

TEST_F(TableNameTest, InterfacesThatDependOnTheWorkspaceType) {
  // Privileges on a database, decided at the first request for the name's life; file status on a
  // folder, asked again at every request.
  ComPtr<IDatasetName> database = TableName(L"parcels", true);
  EXPECT_TRUE(QueryAs<ISQLPrivilege>(database.get()));
  EXPECT_FALSE(QueryAs<IDatasetNameFileStat>(database.get()));
  ASSERT_EQ(database->putref_WorkspaceName(NewWorkspaceName(false, L"", nullptr).get()), S_OK);
  EXPECT_TRUE(QueryAs<ISQLPrivilege>(database.get()));
  EXPECT_TRUE(QueryAs<IDatasetNameFileStat>(database.get()));
  ASSERT_EQ(database->putref_WorkspaceName(nullptr), S_OK);
  EXPECT_FALSE(QueryAs<IDatasetNameFileStat>(database.get()));

  ComPtr<IDatasetName> unbound = New<IDatasetName>(CLSID_TableName);
  EXPECT_FALSE(QueryAs<ISQLPrivilege>(unbound.get()));
  ASSERT_EQ(unbound->putref_WorkspaceName(NewWorkspaceName(true, L"", nullptr).get()), S_OK);
  EXPECT_FALSE(QueryAs<ISQLPrivilege>(unbound.get()));
}

TEST_F(TableNameTest, StreamRoundTripOfBothClassIdentifiers) {
  for (const CLSID* clsid : {&CLSID_TableName, &CLSID_ObjectClassName}) {
    ComPtr<IDatasetName> name = New<IDatasetName>(*clsid);
    ASSERT_EQ(name->put_Name(BString(L"parcels")), S_OK);
    ASSERT_EQ(name->put_Category(BString(L"Table")), S_OK);
    ASSERT_EQ(QueryAs<IName>(name.get())->put_NameString(BString(L"n")), S_OK);
    ASSERT_EQ(name->putref_WorkspaceName(
                  NewWorkspaceName(false, L"/data", NewPropertySet({{L"DATABASE", L"/data"}}).get())
                      .get()),
              S_OK);
    ASSERT_EQ(QueryAs<IObjectClassNameImpl>(name.get())->put_ObjectClassID(12), S_OK);
    CLSID persisted = GUID_NULL;
    ASSERT_EQ(QueryAs<IPersist>(name.get())->GetClassID(&persisted), S_OK);
    EXPECT_EQ(persisted, CLSID_TableName);

    HRESULT hr = E_FAIL;
    std::string bytes = Saved(name.get());
    ComPtr<IDatasetName> loaded = Loaded<IDatasetName>(CLSID_TableName, bytes, &hr);
    ASSERT_EQ(hr, S_OK);
    BString text;
    ASSERT_EQ(loaded->get_Name(&text), S_OK);
    EXPECT_EQ(Text(text), L"parcels");
    ASSERT_EQ(loaded->get_Category(&text), S_OK);
    EXPECT_EQ(Text(text), L"Table");
    ComPtr<IWorkspaceName> workspace;
    ASSERT_EQ(loaded->get_WorkspaceName(workspace.put()), S_OK);
    ASSERT_TRUE(workspace);
    ASSERT_EQ(workspace->get_PathName(&text), S_OK);
    EXPECT_EQ(Text(text), L"/data");
    // The object class ID is not persisted: the loaded name asks its workspace.
    LONG id = 0;
    EXPECT_EQ(QueryAs<IObjectClassName>(loaded.get())->get_ObjectClassID(&id), S_OK);
    EXPECT_EQ(id, 7);

    bytes[0] = 2;
    Loaded<IDatasetName>(CLSID_TableName, bytes, &hr);
    EXPECT_EQ(hr, E_FAIL);
  }
}

TEST_F(TableNameTest, MetadataNativeTypeAndPrivilegesGoToTheWorkspace) {
  ComPtr<IDatasetName> name = TableName(L"parcels");
  ComPtr<IMetadata> metadata = QueryAs<IMetadata>(name.get());
  ComPtr<IPropertySet> document = NewPropertySet({{L"title", L"Parcels"}});
  workspaces().ClearCalls();
  ASSERT_EQ(metadata->put_Metadata(document.get()), S_OK);
  // The workspace that takes the name object gets it.
  auto puts = workspaces().CallsOf(L"put_Metadata(name)");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_TRUE(QueryAs<IUnknown>(puts[0].object.get()) == QueryAs<IUnknown>(name.get()));
  ComPtr<IPropertySet> read;
  ASSERT_EQ(metadata->get_Metadata(read.put()), S_OK);
  EXPECT_EQ(test_support::PropertyText(read.get(), L"title"), L"Parcels");
  auto gets = workspaces().CallsOf(L"get_Metadata");
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].type, ovixDatasetTypeTable);
  EXPECT_EQ(gets[0].text, L"parcels");

  VARIANT_BOOL can = VARIANT_TRUE;
  ASSERT_EQ(QueryAs<IMetadataEdit>(name.get())->get_CanEditMetadata(&can), S_OK);
  EXPECT_EQ(can, VARIANT_FALSE);
  ComPtr<INativeType> native;
  ASSERT_EQ(QueryAs<INativeTypeInfo>(name.get())->get_NativeType(native.put()), S_OK);
  EXPECT_TRUE(native);

  ComPtr<ISQLPrivilege> privilege = QueryAs<ISQLPrivilege>(name.get());
  ASSERT_EQ(privilege->Grant(BString(L"ann"), 5, VARIANT_TRUE), S_OK);
  ASSERT_EQ(privilege->Revoke(BString(L"ann"), 1), S_OK);
  LONG privileges = 0;
  ASSERT_EQ(privilege->get_SQLPrivileges(&privileges), S_OK);
  EXPECT_EQ(privileges, 4);
  auto grants = workspaces().CallsOf(L"Grant");
  ASSERT_EQ(grants.size(), 1u);
  EXPECT_EQ(grants[0].type, -1);  // the grant option widened with its sign

  workspaces().ClearCalls();
  ASSERT_EQ(metadata->Synchronize(ovixMetadataSyncActionAlways, 3), S_OK);
  auto syncs = workspaces().CallsOf(L"Synchronize");
  ASSERT_EQ(syncs.size(), 1u);
  EXPECT_EQ(syncs[0].text, L"parcels/3");
}

TEST_F(TableNameTest, WorkspaceWithoutServicesAnswersAlike) {
  workspaces().SetServices(test_support::kFeatureWorkspaceService);
  ComPtr<IDatasetName> name = TableName(L"parcels");
  ComPtr<IPropertySet> read;
  EXPECT_EQ(QueryAs<IMetadata>(name.get())->get_Metadata(read.put()), S_OK);
  EXPECT_FALSE(read);
  ComPtr<INativeType> native;
  EXPECT_EQ(QueryAs<INativeTypeInfo>(name.get())->get_NativeType(native.put()), S_OK);
  EXPECT_FALSE(native);
  EXPECT_EQ(QueryAs<IMetadata>(name.get())->put_Metadata(NewPropertySet({}).get()), E_NOINTERFACE);
  VARIANT_BOOL can = VARIANT_FALSE;
  EXPECT_EQ(QueryAs<IMetadataEdit>(name.get())->get_CanEditMetadata(&can), E_NOINTERFACE);
  EXPECT_EQ(can, VARIANT_TRUE);
  LONG privileges = 0;
  EXPECT_EQ(QueryAs<ISQLPrivilege>(name.get())->get_SQLPrivileges(&privileges), E_NOINTERFACE);
  // The service that takes the name object is used only through the one that takes the type.
  workspaces().SetServices(test_support::kFeatureWorkspaceService |
                           test_support::kMetadataEdit2Service);
  can = VARIANT_FALSE;
  EXPECT_EQ(QueryAs<IMetadataEdit>(name.get())->get_CanEditMetadata(&can), E_NOINTERFACE);
  EXPECT_EQ(can, VARIANT_TRUE);
  EXPECT_TRUE(workspaces().CallsOf(L"get_CanEditMetadata(name)").empty());

  // No workspace at all: the native type says E_FAIL rather than the workspace's failure.
  workspaces().FailOpens(GDB_E_PLAIN_ERROR_INFO);
  EXPECT_EQ(QueryAs<INativeTypeInfo>(name.get())->get_NativeType(native.put()), E_FAIL);
  EXPECT_EQ(QueryAs<IMetadata>(name.get())->get_Metadata(read.put()), GDB_E_PLAIN_ERROR_INFO);
  EXPECT_EQ(QueryAs<IMetadata>(name.get())->Synchronize(ovixMetadataSyncActionAlways, 0), E_FAIL);
}

}  // namespace

}  // namespace recordkit
