// Tables the SQLite-backed workspace double makes from a field set: one column per field with the
// object ID where the fields put it (or a hidden key without one), rows added through an insert
// cursor or CreateRow and Store, the refusal of a name taken, and a deleted table gone.
#include <test_support/sqlite_table.h>
#include <test_support/sqlite_workspace.h>

#include <memory>

#include "fields/field.h"
#include "fields/field_set.h"
#include "filter_test_support.h"

namespace recordkit {

namespace {

using test_support::SqliteWorkspace;

struct FieldDef {
  const wchar_t* name;
  ovixFieldType type;
};

class WorkspaceTablesTest : public FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    workspace_ = SqliteWorkspace::Create();
  }
  void TearDown() override {
    workspace_.reset();
    FilterTest::TearDown();
  }
  ComPtr<IFields> Fields(std::initializer_list<FieldDef> defs) {
    ComPtr<IFieldsEdit> fields = New<IFieldsEdit>(CLSID_Fields);
    for (const FieldDef& def : defs) {
      ComPtr<IFieldEdit> field = New<IFieldEdit>(CLSID_Field);
      EXPECT_EQ(field->put_Name(BString(def.name)), S_OK);
      EXPECT_EQ(field->put_Type(def.type), S_OK);
      EXPECT_EQ(fields->AddField(QueryAs<IField>(field.get()).get()), S_OK);
    }
    return QueryAs<IFields>(fields.get());
  }
  HRESULT Create(const wchar_t* name, IFields* fields, ComPtr<ITable>* table) {
    return static_cast<IFeatureWorkspace*>(workspace_.get())
        ->CreateTable(BString(name), fields, nullptr, nullptr, nullptr, table->put());
  }
  static VARIANT Long(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
  }
  static std::vector<LONG> Matching(ITable* table, const wchar_t* where) {
    ComPtr<IQueryFilter> filter = NewQueryFilter();
    EXPECT_EQ(filter->put_WhereClause(BString(where)), S_OK);
    ComPtr<ICursor> cursor;
    std::vector<LONG> oids;
    if (table->Search(filter.get(), VARIANT_FALSE, cursor.put()) != S_OK) return {-1};
    ComPtr<IRow> row;
    while (cursor->NextRow(row.put()) == S_OK) {
      LONG oid = -1;
      EXPECT_EQ(row->get_OID(&oid), S_OK);
      oids.push_back(oid);
    }
    return oids;
  }

  ComPtr<SqliteWorkspace> workspace_;
};

TEST_F(WorkspaceTablesTest, TableFromFieldsKeepsTheFieldOrderForRowsAndCursors) {
  ComPtr<IFields> fields = Fields({{L"CODE", ovixFieldTypeInteger},
                                   {L"FID", ovixFieldTypeOID},
                                   {L"LABEL", ovixFieldTypeString}});
  ComPtr<ITable> table;
  ASSERT_EQ(Create(L"Sites", fields.get(), &table), S_OK);
  ASSERT_TRUE(workspace_->Database().HasTable(L"Sites"));

  // An insert cursor takes the values of a buffer by the fields' indexes.
  ComPtr<IRowBuffer> buffer;
  ASSERT_EQ(table->CreateRowBuffer(buffer.put()), S_OK);
  EXPECT_EQ(QueryAs<IRow>(buffer.get()).get(), nullptr);
  EXPECT_EQ(buffer->put_Value(0, Long(7)), S_OK);
  EXPECT_EQ(buffer->put_Value(1, Long(99)), E_INVALIDARG);  // the object ID is not written
  ComPtr<ICursor> inserter;
  ASSERT_EQ(table->Insert(VARIANT_TRUE, inserter.put()), S_OK);
  VARIANT oid;
  ASSERT_EQ(inserter->InsertRow(buffer.get(), &oid), S_OK);
  EXPECT_EQ(oid.vt, VT_I4);
  EXPECT_EQ(oid.lVal, 1);

  // CreateRow makes the row at once; Store writes its values.
  ComPtr<IRow> created;
  ASSERT_EQ(table->CreateRow(created.put()), S_OK);
  LONG createdOid = 0;
  ASSERT_EQ(created->get_OID(&createdOid), S_OK);
  EXPECT_EQ(createdOid, 2);
  EXPECT_EQ(created->put_Value(0, Long(8)), S_OK);
  VARIANT label;
  VariantInit(&label);
  label.vt = VT_BSTR;
  label.bstrVal = SysAllocString(L"north");
  EXPECT_EQ(created->put_Value(2, label), S_OK);
  VariantClear(&label);
  EXPECT_EQ(Matching(table.get(), L"CODE = 8"), std::vector<LONG>{});
  ASSERT_EQ(created->Store(), S_OK);
  EXPECT_EQ(Matching(table.get(), L"CODE = 8 AND LABEL = 'north'"), std::vector<LONG>{2});
  EXPECT_EQ(Matching(table.get(), L"FID < 3"), (std::vector<LONG>{1, 2}));

  // Read back through a reopened table object: the fields and the object ID's place come along.
  table.reset();
  created.reset();
  ComPtr<ITable> reopened;
  ASSERT_EQ(workspace_->OpenTable(BString(L"Sites"), reopened.put()), S_OK);
  ComPtr<IFields> reopenedFields;
  ASSERT_EQ(QueryAs<IClass>(reopened.get())->get_Fields(reopenedFields.put()), S_OK);
  EXPECT_EQ(reopenedFields.get(), fields.get());
  ComPtr<IRow> row;
  ASSERT_EQ(reopened->GetRow(1, row.put()), S_OK);
  VARIANT value;
  ASSERT_EQ(row->get_Value(0, &value), S_OK);
  EXPECT_EQ(value.lVal, 7);
  ASSERT_EQ(row->get_Value(1, &value), S_OK);
  EXPECT_EQ(value.lVal, 1);
  ComPtr<ICursor> cursor;
  ASSERT_EQ(reopened->Search(nullptr, VARIANT_FALSE, cursor.put()), S_OK);
  for (auto [name, index] : {std::pair{L"fid", 1}, std::pair{L"LABEL", 2}, std::pair{L"CODE", 0},
                             std::pair{L"NONE", -1}}) {
    LONG found = -2;
    EXPECT_EQ(cursor->FindField(BString(name), &found), S_OK);
    EXPECT_EQ(found, index);
  }
  BString category;
  ASSERT_EQ(QueryAs<IDataset>(reopened.get())->get_Category(&category), S_OK);
  EXPECT_EQ(Text(category.get()), L"Table");
}

TEST_F(WorkspaceTablesTest, TableWithoutObjectIdFieldKeepsItsColumnsAtTheFieldIndexes) {
  ComPtr<ITable> table;
  ASSERT_EQ(
      Create(L"Pairs", Fields({{L"A", ovixFieldTypeInteger}, {L"B", ovixFieldTypeInteger}}).get(),
             &table),
      S_OK);
  ComPtr<IRowBuffer> buffer;
  ComPtr<ICursor> inserter;
  ASSERT_EQ(table->CreateRowBuffer(buffer.put()), S_OK);
  ASSERT_EQ(table->Insert(VARIANT_TRUE, inserter.put()), S_OK);
  for (LONG b : {10, 20}) {
    EXPECT_EQ(buffer->put_Value(0, Long(1)), S_OK);
    EXPECT_EQ(buffer->put_Value(1, Long(b)), S_OK);
    EXPECT_EQ(inserter->InsertRow(buffer.get(), nullptr), S_OK);
  }
  EXPECT_EQ(buffer->put_Value(2, Long(0)), E_INVALIDARG);
  VARIANT_BOOL hasOid = VARIANT_TRUE;
  EXPECT_EQ(QueryAs<IClass>(table.get())->get_HasOID(&hasOid), S_OK);
  EXPECT_EQ(hasOid, VARIANT_FALSE);
  ComPtr<ICursor> cursor;
  ASSERT_EQ(table->Search(nullptr, VARIANT_FALSE, cursor.put()), S_OK);
  LONG index = -2;
  EXPECT_EQ(cursor->FindField(BString(L"B"), &index), S_OK);
  EXPECT_EQ(index, 1);
  std::vector<LONG> seen;
  ComPtr<IRow> row;
  while (cursor->NextRow(row.put()) == S_OK) {
    VARIANT value;
    ASSERT_EQ(row->get_Value(1, &value), S_OK);
    seen.push_back(value.lVal);
  }
  EXPECT_EQ(seen, (std::vector<LONG>{10, 20}));
}

TEST_F(WorkspaceTablesTest, TakenAndUnsafeNamesAreRefused) {
  ComPtr<ITable> first;
  ASSERT_EQ(Create(L"Taken", Fields({{L"OBJECTID", ovixFieldTypeOID}}).get(), &first), S_OK);
  struct Case {
    const wchar_t* name;
    std::initializer_list<FieldDef> fields;
    HRESULT expected;
  };
  const Case cases[] = {
      {L"Taken", {{L"OBJECTID", ovixFieldTypeOID}}, E_FAIL},
      {L"", {{L"OBJECTID", ovixFieldTypeOID}}, E_INVALIDARG},
      // Names that would carry further statements into the database.
      {L"Evil (A INTEGER); DROP TABLE Taken; CREATE TABLE Other",
       {{L"OBJECTID", ovixFieldTypeOID}},
       E_INVALIDARG},
      {L"Fine",
       {{L"OBJECTID", ovixFieldTypeOID},
        {L"A INTEGER); DROP TABLE Taken; --", ovixFieldTypeInteger}},
       E_INVALIDARG},
      {L"9Lives", {{L"OBJECTID", ovixFieldTypeOID}}, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    ComPtr<ITable> table;
    EXPECT_EQ(Create(c.name, Fields(c.fields).get(), &table), c.expected)
        << test_support::ToUtf8(c.name);
    EXPECT_EQ(table.get(), nullptr);
  }
  EXPECT_TRUE(workspace_->Database().HasTable(L"Taken"));
  EXPECT_FALSE(workspace_->Database().HasTable(L"Fine"));
}

TEST_F(WorkspaceTablesTest, DeletedTableLeavesTheDatabase) {
  ComPtr<ITable> table;
  ASSERT_EQ(
      Create(L"Scratch",
             Fields({{L"OBJECTID", ovixFieldTypeOID}, {L"N", ovixFieldTypeDouble}}).get(), &table),
      S_OK);
  ComPtr<IRow> row;
  ASSERT_EQ(table->CreateRow(row.put()), S_OK);
  ASSERT_EQ(QueryAs<IDataset>(table.get())->Delete(), S_OK);
  EXPECT_FALSE(workspace_->Database().HasTable(L"Scratch"));
  ComPtr<ITable> reopened;
  EXPECT_EQ(workspace_->OpenTable(BString(L"Scratch"), reopened.put()), E_FAIL);
  EXPECT_EQ(Matching(table.get(), L""), std::vector<LONG>{-1});
  EXPECT_EQ(row->Store(), E_FAIL);
  // The name is free again.
  ComPtr<ITable> again;
  EXPECT_EQ(Create(L"Scratch", Fields({{L"OBJECTID", ovixFieldTypeOID}}).get(), &again), S_OK);
}

}  // namespace

}  // namespace recordkit
