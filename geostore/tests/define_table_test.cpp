// Creating a system table from its definition through a workspace's store hook, with its indexes
// added to the table opened by the same name.
#include <geostore/geomodel_util.h>
#include <geostore/system_table_defs.h>
#include <gtest/gtest.h>
#include <ids/geodatabase/datasets.h>
#include <ids/geodatabase/table_impl.h>
#include <ids/geodatabase/workspaces.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/bstring.h>
#include <test_support/double_unknown.h>
#include <test_support/registered_libraries.h>

#include <map>
#include <string>
#include <vector>

namespace geostore {

namespace {

using test_support::DoubleUnknown;
using test_support::InterfaceOf;

// What the store was asked to do, and where it should fail.
struct StoreLog {
  std::vector<std::wstring> created;   // table names given to CreateTableBasic
  std::vector<std::wstring> keywords;  // their configuration keywords
  std::map<std::wstring, ComPtr<IFields>> tables;
  std::vector<std::wstring> opened;     // names given to OpenTable
  std::vector<ComPtr<IIndex>> indexes;  // indexes added, in order
  HRESULT createResult = S_OK;
  int failIndexAt = -1;  // the AddIndex call (from 0) that fails
};

class TableDouble final : public DoubleUnknown<ITable, IClass> {
 public:
  TableDouble(StoreLog& log, IFields* fields) : log_(log), fields_(fields) {}
  HRESULT CreateRow(IRow**) override { return E_NOTIMPL; }
  HRESULT GetRow(LONG, IRow**) override { return E_NOTIMPL; }
  HRESULT GetRows(VARIANT, VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
  HRESULT CreateRowBuffer(IRowBuffer**) override { return E_NOTIMPL; }
  HRESULT UpdateSearchedRows(IQueryFilter*, IRowBuffer*) override { return E_NOTIMPL; }
  HRESULT DeleteSearchedRows(IQueryFilter*) override { return E_NOTIMPL; }
  HRESULT RowCount(IQueryFilter*, LONG*) override { return E_NOTIMPL; }
  HRESULT Search(IQueryFilter*, VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
  HRESULT Update(IQueryFilter*, VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
  HRESULT Insert(VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
  HRESULT Select(IQueryFilter*, ovixSelectionType, ovixSelectionOption, IWorkspace*,
                 ISelectionSet**) override {
    return E_NOTIMPL;
  }
  HRESULT get_Fields(IFields** fields) override {
    *fields = fields_.get();
    fields_->AddRef();
    return S_OK;
  }
  HRESULT get_HasOID(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_OIDFieldName(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Extension(IUnknown**) override { return E_NOTIMPL; }
  HRESULT AddIndex(IIndex* index) override {
    if (static_cast<int>(log_.indexes.size()) == log_.failIndexAt) return E_ACCESSDENIED;
    log_.indexes.emplace_back(index);
    return S_OK;
  }

 private:
  void* Offered(REFIID riid) override { return InterfaceOf<ITable, IClass>(this, riid); }
  StoreLog& log_;
  ComPtr<IFields> fields_;
};

class StoreDouble final
    : public DoubleUnknown<IWorkspace, IGeodatabaseWorkspaceImpl, IFeatureWorkspace> {
 public:
  explicit StoreDouble(StoreLog& log) : log_(log) {}
  HRESULT get_ConnectionProperties(IPropertySet**) override { return E_NOTIMPL; }
  HRESULT get_WorkspaceFactory(IWorkspaceFactory**) override { return E_NOTIMPL; }
  HRESULT get_PathName(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Type(ovixWorkspaceType*) override { return E_NOTIMPL; }
  HRESULT IsDirectory(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT ExecuteSQL(BSTR) override { return E_NOTIMPL; }
  HRESULT CreateTableBasic(BSTR name, IFields* fields, BSTR keyword) override {
    if (FAILED(log_.createResult)) return log_.createResult;
    log_.created.emplace_back(name);
    log_.keywords.emplace_back(keyword ? keyword : L"(null)");
    log_.tables[name] = ComPtr<IFields>(fields);
    return S_OK;
  }
  HRESULT OpenTable(BSTR name, ITable** table) override {
    log_.opened.emplace_back(name);
    auto found = log_.tables.find(name);
    if (found == log_.tables.end()) return E_FAIL;
    *table = new TableDouble(log_, found->second.get());
    return S_OK;
  }
  HRESULT OpenFeatureClass(BSTR, IFeatureClass**) override { return E_NOTIMPL; }
  HRESULT OpenFeatureDataset(BSTR, IFeatureDataset**) override { return E_NOTIMPL; }
  HRESULT CreateTable(BSTR, IFields*, IUID*, IUID*, BSTR, ITable**) override { return E_NOTIMPL; }
  HRESULT CreateFeatureClass(BSTR, IFields*, IUID*, IUID*, ovixFeatureType, BSTR, BSTR,
                             IFeatureClass**) override {
    return E_NOTIMPL;
  }

 private:
  void* Offered(REFIID riid) override {
    return InterfaceOf<IWorkspace, IGeodatabaseWorkspaceImpl, IFeatureWorkspace>(this, riid);
  }
  StoreLog& log_;
};

std::wstring Text(BSTR text) { return text ? std::wstring(text) : std::wstring(); }

class DefineTableTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(libraries_.registered(), S_OK); }

  HRESULT Define(const TableDef& definition, const wchar_t* name = nullptr) {
    ComPtr<IWorkspace> workspace = ComPtr<IWorkspace>::Adopt(new StoreDouble(log_));
    return GeomodelUtil::DefineTable(workspace.get(), &definition, name);
  }

  ComPtr<IField> CreatedField(const std::wstring& table, LONG index) {
    ComPtr<IField> field;
    EXPECT_EQ(log_.tables.at(table)->get_Field(index, field.put()), S_OK);
    return field;
  }

  test_support::RegisteredLibraries libraries_{"ovix_objects", "ovix_xml", "ovix_geometry",
                                               "ovix_recordkit"};
  StoreLog log_;
};

TEST_F(DefineTableTest, ATableWithoutIndexesIsCreatedUnderItsOwnNameAndNotOpened) {
  ASSERT_EQ(Define(s_tblRelease), S_OK);
  ASSERT_EQ(log_.created, std::vector<std::wstring>{L"GDB_Release"});
  EXPECT_EQ(log_.keywords, std::vector<std::wstring>{L""});
  EXPECT_TRUE(log_.opened.empty());
  LONG count = 0;
  ASSERT_EQ(log_.tables.at(L"GDB_Release")->get_FieldCount(&count), S_OK);
  ASSERT_EQ(count, 3);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> field = CreatedField(L"GDB_Release", i);
    BString name;
    ovixFieldType type = ovixFieldTypeString;
    VARIANT_BOOL nullable = VARIANT_TRUE;
    field->get_Name(&name);
    field->get_Type(&type);
    field->get_IsNullable(&nullable);
    EXPECT_EQ(Text(name), s_tblRelease.fields[i].name);
    EXPECT_EQ(type, ovixFieldTypeInteger);
    EXPECT_EQ(nullable, VARIANT_FALSE);
  }
}

TEST_F(DefineTableTest, AGivenNameReplacesTheDefinitionsAndEveryIndexIsAddedInOrder) {
  ASSERT_EQ(Define(s_tblObjectClasses, L"OC2"), S_OK);
  EXPECT_EQ(log_.created, std::vector<std::wstring>{L"OC2"});
  EXPECT_EQ(log_.opened, std::vector<std::wstring>{L"OC2"});
  ASSERT_EQ(log_.indexes.size(), 3u);
  BString name;
  VARIANT_BOOL unique = VARIANT_FALSE;
  log_.indexes[0]->get_Name(&name);
  log_.indexes[0]->get_IsUnique(&unique);
  EXPECT_EQ(Text(name), L"ObjectClassByName");
  EXPECT_EQ(unique, VARIANT_TRUE);
  ComPtr<IFields> keys;
  ASSERT_EQ(log_.indexes[0]->get_Fields(keys.put()), S_OK);
  LONG count = 0;
  keys->get_FieldCount(&count);
  ASSERT_EQ(count, 3);
  const wchar_t* order[] = {L"Name", L"Owner", L"DatabaseName"};
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> key;
    keys->get_Field(i, key.put());
    BString keyName;
    LONG length = 0;
    key->get_Name(&keyName);
    key->get_Length(&length);
    EXPECT_EQ(Text(keyName), order[i]);
    EXPECT_EQ(length, i == 0 ? 160 : 32);  // the table's column lengths
  }
  log_.indexes[1]->get_IsUnique(&unique);
  EXPECT_EQ(unique, VARIANT_FALSE);
  // String columns keep their lengths, other columns have none.
  LONG length = -1;
  CreatedField(L"OC2", 6)->get_Length(&length);  // CLSID
  EXPECT_EQ(length, 38);
}

TEST_F(DefineTableTest, AOneColumnIndexOnAnIdentifierIsUniqueAndDirectionFollowsTheFirstColumn) {
  const FieldDef columns[] = {{L"OBJECTID", ovixFieldTypeOID, 0, VARIANT_FALSE},
                              {L"Key", ovixFieldTypeGlobalID, 0, VARIANT_FALSE},
                              {L"Code", ovixFieldTypeInteger, 0, VARIANT_TRUE}};
  const IndexFieldDef byId[] = {{L"OBJECTID", false}};
  const IndexFieldDef byKey[] = {{L"Key", true}};
  const IndexFieldDef byBoth[] = {{L"OBJECTID", true}, {L"Code", false}};
  const IndexDef indexes[] = {{L"ById", false, false, 1, byId},
                              {L"ByKey", false, false, 1, byKey},
                              {L"ByBoth", false, false, 2, byBoth}};
  const TableDef table = {L"Probe", columns, 3, indexes, 3};
  ASSERT_EQ(Define(table), S_OK);
  ASSERT_EQ(log_.indexes.size(), 3u);
  const VARIANT_BOOL uniques[] = {VARIANT_TRUE, VARIANT_TRUE, VARIANT_FALSE};
  const VARIANT_BOOL ascending[] = {VARIANT_FALSE, VARIANT_TRUE, VARIANT_TRUE};
  for (size_t i = 0; i < 3; ++i) {
    VARIANT_BOOL value = VARIANT_FALSE;
    log_.indexes[i]->get_IsUnique(&value);
    EXPECT_EQ(value, uniques[i]) << i;
    log_.indexes[i]->get_IsAscending(&value);
    EXPECT_EQ(value, ascending[i]) << i;
  }
}

TEST_F(DefineTableTest, OnlyTheGeometryColumnGetsTheItemCatalogsShapeDefinition) {
  ASSERT_EQ(Define(s_tblCatalogItems), S_OK);
  ComPtr<IGeometryDef> definition;
  ASSERT_EQ(CreatedField(L"GDB_Items", 16)->get_GeometryDef(definition.put()), S_OK);
  ASSERT_TRUE(definition);
  ovixGeometryType type = ovixGeometryNull;
  LONG grids = 0;
  double grid = 0;
  definition->get_GeometryType(&type);
  definition->get_GridCount(&grids);
  definition->get_GridSize(1, &grid);
  EXPECT_EQ(type, ovixGeometryPolygon);
  EXPECT_EQ(grids, 3);
  EXPECT_DOUBLE_EQ(grid, 0.4);
  ComPtr<ISpatialReference> reference;
  ASSERT_EQ(definition->get_SpatialReference(reference.put()), S_OK);
  ASSERT_TRUE(reference);
  ComPtr<IGeometryDef> none;
  CreatedField(L"GDB_Items", 3)->get_GeometryDef(none.put());
  EXPECT_FALSE(none);
}

TEST_F(DefineTableTest, FailuresOfTheStoreAreReturnedAndWhatWasMadeStays) {
  log_.createResult = E_ACCESSDENIED;
  EXPECT_EQ(Define(s_tblObjectClasses), E_ACCESSDENIED);
  EXPECT_TRUE(log_.opened.empty());

  log_.createResult = S_OK;
  log_.failIndexAt = 1;
  EXPECT_EQ(Define(s_tblObjectClasses), E_ACCESSDENIED);
  EXPECT_EQ(log_.created.size(), 1u);
  EXPECT_EQ(log_.indexes.size(), 1u);  // the first index stays
  EXPECT_EQ(GeomodelUtil::DefineTable(nullptr, &s_tblRelease, nullptr), E_POINTER);
}

}  // namespace

}  // namespace geostore
