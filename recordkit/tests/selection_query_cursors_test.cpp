// The cursors that code with nothing to search, or a long list of key values, hands out: the empty
// cursor's fields and field map, and the batched IN-query cursor over an SQLite-backed table with
// its batches, duplicates, refused values and failing batches.
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/objects/array.h>
#include <test_support/shape_table.h>
#include <test_support/sqlite_table.h>
#include <test_support/sqlite_workspace.h>

#include <initializer_list>
#include <memory>
#include <utility>

#include "error_test_support.h"
#include "fields/field.h"
#include "fields/field_set.h"
#include "filter_test_support.h"
#include "selections/batched_in_query_cursor.h"
#include "selections/empty_cursor.h"

namespace recordkit {

namespace {

using test_support::ColumnType;
using test_support::SqliteTable;
using test_support::SqliteWorkspace;

class QueryCursorsTest : public FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    workspace_ = SqliteWorkspace::Create();
    // Qualified sub-field names are split by the workspace's SQL syntax.
    workspace_->answersSyntaxAndEditState = true;
    table_ = workspace_->CreateTable(
        L"Owners", L"OBJECTID", {{L"PARCEL", ColumnType::Integer}, {L"NAME", ColumnType::Text}});
    table_->fields = NewFields({{L"OBJECTID", ovixFieldTypeOID},
                                {L"PARCEL", ovixFieldTypeInteger},
                                {L"NAME", ovixFieldTypeString}});
  }
  // Fields of those names and types; a geometry field holds points.
  ComPtr<IFields> NewFields(std::initializer_list<std::pair<const wchar_t*, ovixFieldType>> list) {
    ComPtr<IFieldsEdit> fields = New<IFieldsEdit>(CLSID_Fields);
    for (auto [name, type] : list) {
      ComPtr<IFieldEdit> field = New<IFieldEdit>(CLSID_Field);
      EXPECT_EQ(field->put_Name(BString(name)), S_OK);
      EXPECT_EQ(field->put_Type(type), S_OK);
      if (type == ovixFieldTypeGeometry) {
        ComPtr<IGeometryDefEdit> definition = New<IGeometryDefEdit>(CLSID_GeometryDef);
        EXPECT_EQ(definition->put_GeometryType(ovixGeometryPoint), S_OK);
        EXPECT_EQ(field->putref_GeometryDef(definition.get()), S_OK);
      }
      EXPECT_EQ(fields->AddField(QueryAs<IField>(field.get()).get()), S_OK);
    }
    return QueryAs<IFields>(fields.get());
  }
  void TearDown() override {
    table_.reset();
    workspace_.reset();
    FilterTest::TearDown();
  }
  ITable* Table() { return static_cast<ITable*>(table_.get()); }
  ComPtr<IStringArray> Values(const std::vector<std::wstring>& texts) {
    ComPtr<IStringArray> values = New<IStringArray>(CLSID_StringArray);
    for (const std::wstring& text : texts) EXPECT_EQ(values->Add(BString(text.c_str())), S_OK);
    return values;
  }
  ComPtr<ICursor> Batched(const std::vector<std::wstring>& texts, HRESULT expected = S_OK) {
    ComPtr<IBatchedInQueryCursorImpl> cursor;
    EXPECT_EQ(framework::HandOutNew(new BatchedInQueryCursorImpl(nullptr), cursor.put()), S_OK);
    EXPECT_EQ(cursor->Initialize(Table(), Values(texts).get(), BString(L"PARCEL"), VARIANT_FALSE,
                                 BString(L"*")),
              expected);
    return QueryAs<ICursor>(cursor.get());
  }
  static std::vector<LONG> Walk(ICursor* cursor, HRESULT* end = nullptr) {
    std::vector<LONG> oids;
    ComPtr<IRow> row;
    HRESULT hr;
    while ((hr = cursor->NextRow(row.put())) == S_OK) {
      LONG oid = -1;
      row->get_OID(&oid);
      oids.push_back(oid);
    }
    if (end) *end = hr;
    return oids;
  }

  ComPtr<SqliteWorkspace> workspace_;
  ComPtr<SqliteTable> table_;

 private:
};

TEST_F(QueryCursorsTest, EmptyCursorCarriesTheFieldsOfItsSubFields) {
  struct Case {
    const wchar_t* subFields;
    std::vector<LONG> map;
  };
  const Case cases[] = {{L"*", {0, 1, 2}},
                        {L"", {0, 1, 2}},
                        {nullptr, {0, 1, 2}},
                        {L"NAME, OBJECTID", {1, -1, 0}},
                        {L"main.Owners.PARCEL", {-1, 0, -1}}};
  for (const Case& c : cases) {
    ComPtr<IEmptyCursorImpl> cursor;
    ASSERT_EQ(framework::HandOutNew(new EmptyCursorImpl(nullptr), cursor.put()), S_OK);
    ASSERT_EQ(cursor->Initialize(Table(), c.subFields ? BString(c.subFields).get() : nullptr),
              S_OK);
    ComPtr<IFields> fields;
    ASSERT_EQ(QueryAs<ICursor>(cursor.get())->get_Fields(fields.put()), S_OK);
    LONG* map = nullptr;
    ASSERT_EQ(QueryAs<IFieldsInfo>(fields.get())->get_FieldMap(&map), S_OK);
    EXPECT_EQ(std::vector<LONG>(map, map + 3), c.map);
    ComPtr<IRow> row;
    EXPECT_EQ(QueryAs<ICursor>(cursor.get())->NextRow(row.put()), S_FALSE);
    EXPECT_EQ(QueryAs<ICursor>(cursor.get())->UpdateRow(nullptr), E_FAIL);
    EXPECT_EQ(QueryAs<ICursor>(cursor.get())->Flush(), S_FALSE);
    EXPECT_FALSE(QueryAs<IFeatureCursor>(cursor.get()));  // a plain table
  }
  ComPtr<IEmptyCursorImpl> cursor;
  ASSERT_EQ(framework::HandOutNew(new EmptyCursorImpl(nullptr), cursor.put()), S_OK);
  TakeThreadError();  // what earlier work left on the thread
  EXPECT_EQ(cursor->Initialize(Table(), BString(L"NOSUCH")), GDB_E_NO_SUCH_FIELD);
  std::vector<RecordView> records = ReadRecords(TakeThreadError().get());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].iid == IID_ITable);
  EXPECT_EQ(cursor->Initialize(nullptr, nullptr), E_POINTER);
}

TEST_F(QueryCursorsTest, ValuesGoInBatchesOfOneHundredAndRowsComeOnce) {
  for (int i = 1; i <= 260; ++i) table_->AddRow({int64_t{i}, std::wstring(L"owner")});
  std::vector<std::wstring> texts;
  for (int i = 1; i <= 250; ++i) texts.push_back(std::to_wstring(i));
  texts.push_back(L"7");  // a value already met adds nothing
  table_->queries.clear();
  ComPtr<ICursor> cursor = Batched(texts);
  std::vector<LONG> rows = Walk(cursor.get());
  EXPECT_EQ(rows.size(), 250u);
  ASSERT_EQ(table_->queries.size(), 3u);
  EXPECT_EQ(table_->queries[0].rfind(L"PARCEL IN ( 1, 2, ", 0), 0u);
  EXPECT_EQ(table_->queries[2], [] {
    std::wstring clause = L"PARCEL IN ( ";
    for (int i = 201; i <= 250; ++i) clause += (i > 201 ? L", " : L"") + std::to_wstring(i);
    return clause + L" )";
  }());

  // Two distinct texts that match one row in different batches: the row comes out once.
  std::vector<std::wstring> loose = {L"5"};
  for (int i = 100; i < 199; ++i) loose.push_back(std::to_wstring(i));
  loose.push_back(L"5.0");
  std::vector<LONG> once = Walk(Batched(loose).get());
  EXPECT_EQ(std::count(once.begin(), once.end(), 5), 1);
  EXPECT_EQ(once.size(), 100u);
}

TEST_F(QueryCursorsTest, OnlyLiteralsAreQueriedAndFailedBatchesAreFailures) {
  table_->AddRow({int64_t{1}, std::wstring(L"it's")});
  // Values are literals: a quoted text with a doubled quote matches; anything else is refused.
  ComPtr<IBatchedInQueryCursorImpl> byName;
  ASSERT_EQ(framework::HandOutNew(new BatchedInQueryCursorImpl(nullptr), byName.put()), S_OK);
  ASSERT_EQ(byName->Initialize(Table(), Values({L"'it''s'"}).get(), BString(L"NAME"), VARIANT_FALSE,
                               nullptr),
            S_OK);
  EXPECT_EQ(Walk(QueryAs<ICursor>(byName.get()).get()), std::vector<LONG>{1});
  table_->queries.clear();
  Batched({L"1) OR (1 = 1"}, E_INVALIDARG);
  Batched({L"1; DELETE FROM Owners"}, E_INVALIDARG);
  ComPtr<IBatchedInQueryCursorImpl> badKey;
  ASSERT_EQ(framework::HandOutNew(new BatchedInQueryCursorImpl(nullptr), badKey.put()), S_OK);
  EXPECT_EQ(badKey->Initialize(Table(), Values({L"1"}).get(), BString(L"1=1 OR PARCEL"),
                               VARIANT_FALSE, nullptr),
            E_INVALIDARG);
  EXPECT_TRUE(table_->queries.empty());

  // No values: an empty walk over the fields of an empty cursor.
  ComPtr<ICursor> none = Batched({L"", L""});
  EXPECT_TRUE(Walk(none.get()).empty());
  LONG index = -1;
  EXPECT_EQ(none->FindField(BString(L"NAME"), &index), S_OK);
  EXPECT_EQ(index, 2);

  // A later batch whose query fails ends the walk with a failure.
  std::vector<std::wstring> texts;
  for (int i = 1; i <= 150; ++i) texts.push_back(std::to_wstring(i));
  ComPtr<ICursor> cursor = Batched(texts);
  ASSERT_TRUE(workspace_->Database().Execute(L"ALTER TABLE Owners RENAME TO Gone"));
  HRESULT end = S_OK;
  Walk(cursor.get(), &end);
  EXPECT_TRUE(FAILED(end));
  ComPtr<IBatchedInQueryCursorImpl> unused;
  ASSERT_EQ(framework::HandOutNew(new BatchedInQueryCursorImpl(nullptr), unused.put()), S_OK);
  ComPtr<IRow> row;
  EXPECT_EQ(QueryAs<ICursor>(unused.get())->NextRow(row.put()), E_FAIL);
}

TEST_F(QueryCursorsTest, OverAFeatureClassFeaturesComeOutAndNothingIsEdited) {
  ComPtr<SqliteTable> rows =
      workspace_->CreateTable(L"Wells", L"OBJECTID", {{L"PARCEL", ColumnType::Integer}});
  ComPtr<IFields> fields = NewFields({{L"OBJECTID", ovixFieldTypeOID},
                                      {L"PARCEL", ovixFieldTypeInteger},
                                      {L"SHAPE", ovixFieldTypeGeometry}});
  ComPtr<test_support::ShapeTable> wells =
      test_support::ShapeTable::Create(rows.get(), fields.get(), ovixGeometryPoint);
  for (int i = 1; i <= 3; ++i)
    ASSERT_EQ(wells->AddFeature({int64_t{i * 10}}, NewPoint(i, 0).get()), i);

  ComPtr<IBatchedInQueryCursorImpl> cursor;
  ASSERT_EQ(framework::HandOutNew(new BatchedInQueryCursorImpl(nullptr), cursor.put()), S_OK);
  ASSERT_EQ(cursor->Initialize(QueryAs<ITable>(wells.get()).get(), Values({L"10", L"30"}).get(),
                               BString(L"PARCEL"), VARIANT_FALSE, BString(L"*")),
            S_OK);
  ComPtr<IFeatureCursor> features = QueryAs<IFeatureCursor>(cursor.get());
  ASSERT_TRUE(features);
  EXPECT_EQ(features->NextFeature(nullptr), E_POINTER);
  std::vector<double> xs;
  ComPtr<IFeature> feature;
  while (features->NextFeature(feature.put()) == S_OK) {
    ComPtr<IGeometry> shape;
    ASSERT_EQ(feature->get_Shape(shape.put()), S_OK);
    double x = 0, y = 0;
    ASSERT_EQ(QueryAs<IPoint>(shape.get())->QueryCoords(&x, &y), S_OK);
    xs.push_back(x);
  }
  EXPECT_EQ(xs, (std::vector<double>{1, 3}));
  EXPECT_EQ(features->NextFeature(feature.put()), S_FALSE);
  EXPECT_FALSE(feature);

  // A read-only cursor: every edit fails, and there is nothing to flush.
  ComPtr<ICursor> rowsCursor = QueryAs<ICursor>(cursor.get());
  ComPtr<IRow> row;
  ASSERT_EQ(wells->GetRow(2, row.put()), S_OK);
  VARIANT oid{};
  EXPECT_EQ(rowsCursor->UpdateRow(row.get()), E_FAIL);
  EXPECT_EQ(rowsCursor->DeleteRow(), E_FAIL);
  EXPECT_EQ(rowsCursor->InsertRow(nullptr, &oid), E_FAIL);
  EXPECT_EQ(rowsCursor->Flush(), S_FALSE);
  EXPECT_EQ(features->UpdateFeature(QueryAs<IFeature>(row.get()).get()), E_FAIL);
  EXPECT_EQ(features->DeleteFeature(), E_FAIL);
  EXPECT_EQ(features->InsertFeature(nullptr, &oid), E_FAIL);
  EXPECT_EQ(features->Flush(), S_FALSE);

  // Over a plain table there are no features.
  auto* plain = new BatchedInQueryCursorImpl(nullptr);
  ComPtr<IBatchedInQueryCursorImpl> overTable;
  ASSERT_EQ(framework::HandOutNew(plain, overTable.put()), S_OK);
  ASSERT_EQ(overTable->Initialize(Table(), Values({L"1"}).get(), BString(L"PARCEL"), VARIANT_FALSE,
                                  BString(L"*")),
            S_OK);
  EXPECT_FALSE(QueryAs<IFeatureCursor>(overTable.get()));
  EXPECT_EQ(plain->NextFeature(feature.put()), E_FAIL);
  EXPECT_EQ(QueryAs<ICursor>(overTable.get())->Flush(), S_FALSE);
}

}  // namespace

}  // namespace recordkit
