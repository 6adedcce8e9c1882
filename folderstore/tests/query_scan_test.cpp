// Queries run end to end: rows inserted into a table of the catalog, a statement text or a query
// filter prepared by the query processor and executed on the table file, and the object IDs the
// scan yields equal to those a filter by hand keeps of the inserted rows.
#include <ids/objects/query_def.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geometry/geometry.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalog_fixture.h"
#include "queries/query_processor.h"
#include "row_geometry.h"
#include "table_schema.h"
#include "value_slots.h"

namespace folderstore {
namespace {

// The inserted rows: a point, a value and a label (null for every seventh row).
struct Inserted {
  LONG objectId;
  double x, y;
  LONG val;
  std::wstring label;
};

enum Field { kOid, kShape, kVal, kLabel, kFieldCount };

class QueryScanTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
    reference_ = MakeSpatialReference(0);
    ASSERT_TRUE(reference_);
    ComPtr<IFields> fields =
        MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID}),
                    MakeShapeField(L"SHAPE", ovixGeometryPoint, reference_.get()),
                    MakeField({L"val", ovixFieldTypeInteger}),
                    MakeField({L"label", ovixFieldTypeString, 20})});
    ASSERT_TRUE(fields);
    ASSERT_EQ(S_OK, catalog_->CreateTable(L"Points", fields.get(), L"", nullptr));
    // The table file itself, whatever object the catalog's cache would lend.
    String fileName;
    ASSERT_EQ(S_OK, catalog_->GetFileName(Number(L"Points"), false, fileName));
    Datafile* table = nullptr;
    ASSERT_EQ(S_OK, Datafile::CreateInstance(&workspace_, String(L"Points"), fileName,
                                             Datafile::Standard, &table));
    table_.reset(table);
    ASSERT_EQ(S_OK, table->Open(Datafile::ReadWrite));
    uint32_t seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (LONG i = 0; i < 200; ++i) {
      Inserted row{0, (next() % 10000) / 100.0, (next() % 10000) / 100.0, i * 37 % 50,
                   i % 7 == 0 ? L"" : L"r" + std::to_wstring(i)};
      Values values(kFieldCount);
      ComPtr<IGeometry> point = row_geometry::FromWkb(
          row_geometry::PointWkb({row.x, row.y, 0, 0}, false, false), reference_.get());
      ASSERT_TRUE(point);
      SetObject(values[kShape], point.get());
      values[kVal].vt = VT_I4;
      values[kVal].lVal = row.val;
      if (row.label.empty())
        values[kLabel].vt = VT_NULL;
      else
        SetText(values[kLabel], row.label);
      ASSERT_EQ(S_OK, table->InsertRow(values.slots.data(), row.objectId, true, false));
      rows_.push_back(row);
    }
    ASSERT_EQ(S_OK, table->Flush());
  }
  void TearDown() override {
    if (table_) table_->Close();
    table_.reset();
  }

  std::set<LONG> Expected(const std::function<bool(const Inserted&)>& keep) const {
    std::set<LONG> ids;
    for (const Inserted& row : rows_)
      if (keep(row)) ids.insert(row.objectId);
    return ids;
  }

  // Executes the prepared context on the table and gathers the object IDs of its rows.
  std::set<LONG> Run(QueryProcessor& processor, ScanContext& context, Datafile* table) {
    std::set<LONG> ids;
    LONG map[kFieldCount] = {0, -1, -1, -1};
    Values values(1);
    EXPECT_EQ(S_OK, processor.Execute(table, context, map));
    HRESULT hr;
    while ((hr = table->ReadNextRow(context, values.slots.data(), map)) == S_OK)
      ids.insert(context.currentObjectId);
    EXPECT_EQ(hr, FGDB_S_END_OF_FILE);
    return ids;
  }

  ComPtr<ISpatialReference> reference_;
  std::unique_ptr<Datafile> table_;
  std::vector<Inserted> rows_;
};

TEST_F(QueryScanTest, AStatementTextYieldsTheRowsItsWhereClauseKeeps) {
  struct Case {
    const wchar_t* text;
    std::function<bool(const Inserted&)> keep;
  };
  const Case cases[] = {
      {L"SELECT OBJECTID FROM Points", [](const Inserted&) { return true; }},
      {L"SELECT OBJECTID FROM points WHERE val > 25", [](const Inserted& r) { return r.val > 25; }},
      {L"SELECT val FROM Points WHERE val BETWEEN 10 AND 20 AND label IS NOT NULL",
       [](const Inserted& r) { return r.val >= 10 && r.val <= 20 && !r.label.empty(); }},
      {L"SELECT * FROM Points WHERE label LIKE 'r1%' OR label IS NULL",
       [](const Inserted& r) { return r.label.empty() || r.label.rfind(L"r1", 0) == 0; }},
      {L"SELECT * FROM Points WHERE NOT (val IN (1, 2, 3) OR OBJECTID < 100)",
       [](const Inserted& r) { return (r.val < 1 || r.val > 3) && r.objectId >= 100; }},
      {L"SELECT * FROM Points WHERE label = 'nothing'", [](const Inserted&) { return false; }},
  };
  QueryProcessor processor(catalog_.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.text).ToMultiByte());
    ScanContext context(0);
    ASSERT_EQ(S_OK,
              processor.Prepare(String(c.text), false, Catalog::AccessRead, context, nullptr));
    EXPECT_EQ(Run(processor, context, table_.get()), Expected(c.keep));
  }
}

TEST_F(QueryScanTest, AFilterYieldsTheRowsOfItsWindowWhereClauseAndIds) {
  auto filter = test_support::CreateObject<ISpatialFilter>(CLSID_SpatialFilter);
  auto box = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
  auto queryDef = test_support::CreateObject<IQueryDef>(CLSID_QueryDef);
  ASSERT_TRUE(filter && box && queryDef);
  ASSERT_EQ(S_OK, queryDef->put_Tables(BString(L"Points")));
  box->PutCoords(20, 20, 60, 50);
  ComPtr<IGeometry> window = QueryAs<IGeometry>(box.get());
  window->putref_SpatialReference(reference_.get());
  ASSERT_EQ(S_OK, filter->putref_Geometry(window.get()));
  ASSERT_EQ(S_OK, filter->put_SpatialRel(ovixSpatialRelIntersects));
  auto inWindow = [](const Inserted& r) {
    return r.x >= 20 && r.x <= 60 && r.y >= 20 && r.y <= 50;
  };

  struct Case {
    const wchar_t* where;
    bool restrictIds;
    std::function<bool(const Inserted&)> keep;
  };
  const Case cases[] = {
      {L"", false, inWindow},
      {L"val < 30", false, [&](const Inserted& r) { return inWindow(r) && r.val < 30; }},
      {L"val < 30", true,
       [&](const Inserted& r) { return inWindow(r) && r.val < 30 && r.objectId % 2 == 0; }},
  };
  QueryProcessor processor(catalog_.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.where).ToMultiByte() + (c.restrictIds ? " even IDs" : ""));
    ASSERT_EQ(S_OK, filter->put_WhereClause(BString(c.where)));
    ComPtr<IFIDSet> ids;
    if (c.restrictIds) {
      ids = test_support::CreateObject<IFIDSet>(CLSID_FIDSet);
      ASSERT_TRUE(ids);
      for (LONG id = 2; id <= 200; id += 2) ids->Add(id);
    }
    ASSERT_EQ(S_OK, QueryAs<IQueryFilterFIDSet>(filter.get())->putref_FIDSet(ids.get()));
    ScanContext context(0);
    ASSERT_EQ(S_OK, processor.Prepare(filter.get(), queryDef.get(), false, Catalog::AccessRead,
                                      context, nullptr));
    const std::set<LONG> found = Run(processor, context, table_.get());
    EXPECT_EQ(found, Expected(c.keep));
    EXPECT_FALSE(found.empty());
  }
}

TEST_F(QueryScanTest, AWhereClauseOverAMissingFieldOrUnlikeTypesFailsBeforeAnyRow) {
  QueryProcessor processor(catalog_.get());
  for (const wchar_t* text :
       {L"SELECT * FROM Points WHERE height > 2", L"SELECT * FROM Points WHERE label > 2",
        L"SELECT * FROM Points WHERE val = 'x'"}) {
    SCOPED_TRACE(String(text).ToMultiByte());
    ScanContext context(0);
    ASSERT_EQ(S_OK, processor.Prepare(String(text), false, Catalog::AccessRead, context, nullptr));
    LONG map[kFieldCount] = {0, -1, -1, -1};
    EXPECT_TRUE(FAILED(processor.Execute(table_.get(), context, map)));
  }
}

}  // namespace
}  // namespace folderstore
