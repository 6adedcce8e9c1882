// Scans over a table file written here: the rows a scan returns equal a filter of the written rows
// by hand, for where clauses (every predicate kind, NULL logic, qualified columns), spatial filters
// by relation, restricting object IDs and their combinations; bad where clauses fail before any
// row is read; the context's buffers are borrowed once and given back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <ids/geodatabase/id_sets.h>
#include <ids/geometry/geometry.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geometry/geometry.h>

#include "row_geometry.h"
#include "row_io.h"
#include "scan_run.h"
#include "value_slots.h"
#include "storage/data_type_from_field.h"

namespace folderstore {
namespace {

using scan_run::Request;
using scan_run::Scan;

constexpr int kRows = 40;

// What row i holds: val i % 7 (null when i % 9 == 0), name "a<i>" or "b<i>" (null when
// i % 11 == 0), a point (i, i % 10) (null when i % 13 == 0); rows with i % 6 == 0 are deleted.
struct Row {
  LONG id;
  std::optional<int> val;
  std::optional<std::wstring> name;
  std::optional<std::pair<double, double>> point;
  bool live;
};

Row RowOf(int i) {
  Row row{i, std::nullopt, std::nullopt, std::nullopt, i % 6 != 0};
  if (i % 9 != 0) row.val = i % 7;
  if (i % 11 != 0) row.name = (i % 2 ? L"a" : L"b") + std::to_wstring(i);
  if (i % 13 != 0) row.point = std::make_pair(double(i), double(i % 10));
  return row;
}

enum Field { kOid = 0, kVal = 1, kName = 2, kShape = 3, kData = 4, kFields = 5 };

// Where the table keeps its shapes and its blobs.
struct Storage {
  StorageType shapes, blobs;
};

class ScanTest : public TableTest, public ::testing::WithParamInterface<Storage> {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    reference_ = row_geometry::Grid(-1000, 1000);
    ASSERT_TRUE(reference_);
    ComPtr<IFields2> fields =
        row_geometry::FieldsWithShape({MakeField({L"OBJECTID", ovixFieldTypeOID, 0, false}),
                                       MakeField({L"val", ovixFieldTypeInteger, 0, true}),
                                       MakeField({L"name", ovixFieldTypeString, 20, true})},
                                      ovixGeometryPoint, false, false, reference_.get());
    ASSERT_TRUE(fields);
    ASSERT_EQ(QueryAs<IFieldsEdit>(fields.get())
                  ->AddField(MakeField({L"data", ovixFieldTypeBlob, 0, true}).get()),
              S_OK);
    table_ = std::make_unique<RowTable>(&workspace_, String(L"t"), String(L"a00000009.gdbtable"));
    ASSERT_EQ(table_->Create(fields.get(), CharacterFormatUTF8, GeometryFormatCompressed,
                             GetParam().shapes, GetParam().blobs, FilePointer1TB, false),
              S_OK);
    for (int i = 1; i <= kRows; ++i) {
      const Row row = RowOf(i);
      Values values(kFields);
      values[kData].vt = VT_NULL;
      values[kVal].vt = VT_NULL;
      if (row.val) values[kVal].vt = VT_I4, values[kVal].lVal = *row.val;
      values[kName].vt = VT_NULL;
      if (row.name) {
        values[kName].vt = VT_BSTR;
        values[kName].bstrVal = SysAllocString(row.name->c_str());
      }
      values[kShape].vt = VT_NULL;
      if (row.point) {
        ComPtr<IGeometry> point = row_geometry::FromWkb(
            row_geometry::PointWkb({row.point->first, row.point->second, NAN, NAN}, false, false),
            reference_.get());
        ASSERT_TRUE(point);
        values[kShape].vt = VT_UNKNOWN;
        values[kShape].punkVal = point.detach();
      }
      ASSERT_EQ(table_->WriteRow(values.slots.data(), i), S_OK);
    }
    for (int i = 6; i <= kRows; i += 6) {
      for (int32_t f = 0; f < table_->GetRecordFileCount(); ++f) {
        pagestore::VFileNG* file = table_->GetRecordFile(f);
        if (file->RecordExists(i)) {
          ASSERT_TRUE(file->DeleteRecord(i));
        }
      }
    }
  }

  // The live rows that meet the predicate, in object-ID order.
  static std::vector<LONG> Expected(const std::function<bool(const Row&)>& keep) {
    std::vector<LONG> ids;
    for (int i = 1; i <= kRows; ++i) {
      const Row row = RowOf(i);
      if (row.live && keep(row)) ids.push_back(i);
    }
    return ids;
  }

  ComPtr<IGeometry> Window(double x0, double y0, double x1, double y1) {
    auto envelope = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
    envelope->PutCoords(x0, y0, x1, y1);
    envelope->putref_SpatialReference(reference_.get());
    return QueryAs<IGeometry>(envelope.get());
  }

  ComPtr<IGeometry> Square(double x0, double y0, double x1, double y1) {
    return row_geometry::FromWkb(row_geometry::MultiPolygonWkb({{{{x0, y0, NAN, NAN},
                                                                  {x0, y1, NAN, NAN},
                                                                  {x1, y1, NAN, NAN},
                                                                  {x1, y0, NAN, NAN},
                                                                  {x0, y0, NAN, NAN}}}},
                                                               false, false),
                                 reference_.get());
  }

  ComPtr<ISpatialReference> reference_;
  std::unique_ptr<RowTable> table_;
};

bool Inside(const Row& row, double x0, double y0, double x1, double y1) {
  return row.point && row.point->first >= x0 && row.point->first <= x1 && row.point->second >= y0 &&
         row.point->second <= y1;
}

TEST_P(ScanTest, WithoutFiltersTheLiveRowsComeInObjectIdOrderAndTheEndStays) {
  ScanContext context(0);
  std::vector<LONG> map = {0, -1, -1, -1, -1};
  Values values(1);
  ASSERT_EQ(table_->ExecuteScan(context, map.data()), S_OK);
  std::vector<LONG> ids;
  HRESULT hr;
  while ((hr = table_->ReadNextRow(context, values.slots.data(), map.data())) == S_OK)
    ids.push_back(values[0].lVal);
  EXPECT_EQ(hr, FGDB_S_END_OF_FILE);
  EXPECT_EQ(ids, Expected([](const Row&) { return true; }));
  EXPECT_EQ(table_->ReadNextRow(context, values.slots.data(), map.data()), FGDB_S_END_OF_FILE);
  EXPECT_EQ(table_->FindMatchingRow(context), FGDB_S_END_OF_FILE);
}

TEST_P(ScanTest, WhereClausesReturnTheRowsTheyHoldFor) {
  struct Case {
    const wchar_t* where;
    std::function<bool(const Row&)> keep;
  };
  const Case cases[] = {
      {L"val > 3", [](const Row& r) { return r.val && *r.val > 3; }},
      {L"val IS NULL", [](const Row& r) { return !r.val; }},
      {L"val IS NOT NULL AND name LIKE 'a%'",
       [](const Row& r) { return r.val && r.name && (*r.name)[0] == L'a'; }},
      {L"val BETWEEN 2 AND 4 OR name = 'b8'",
       [](const Row& r) { return (r.val && *r.val >= 2 && *r.val <= 4) || r.name == L"b8"; }},
      {L"NOT val IN (1, 3)", [](const Row& r) { return r.val && *r.val != 1 && *r.val != 3; }},
      {L"name <> 'a5' AND name < 'b'",
       [](const Row& r) { return r.name && *r.name != L"a5" && *r.name < L"b"; }},
      {L"t.val <> 2", [](const Row& r) { return r.val && *r.val != 2; }},
      {L"DELTA_t.val >= 5", [](const Row& r) { return r.val && *r.val >= 5; }},
      {L"SHAPE IS NULL", [](const Row& r) { return !r.point; }},
      {L"SHAPE IS NOT NULL AND OBJECTID < 20", [](const Row& r) { return r.point && r.id < 20; }},
      {L"val + OBJECTID * 2 = 12", [](const Row& r) { return r.val && *r.val + r.id * 2 == 12; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where, c.where + std::wcslen(c.where)));
    HRESULT hr = S_OK;
    const std::vector<LONG> got = Scan(*table_, {c.where}, &hr);
    EXPECT_EQ(hr, FGDB_S_END_OF_FILE);
    EXPECT_EQ(got, Expected(c.keep));
  }
}

TEST_P(ScanTest, ABadWhereClauseFailsBeforeAnyRowIsRead) {
  const std::pair<const wchar_t*, HRESULT> cases[] = {
      {L"missing > 1", GDB_E_FIELD_INDEX_OUT_OF_RANGE},
      {L"t.missing = 2", GDB_E_FIELD_INDEX_OUT_OF_RANGE},
      {L"name > 1", GDB_E_SQL_NOT_SUPPORTED},
      {L"val = 'x'", GDB_E_SQL_NOT_SUPPORTED},
      {L"val IN (SELECT val FROM t)", E_NOTIMPL},
  };
  for (const auto& [where, code] : cases) {
    SCOPED_TRACE(std::string(where, where + std::wcslen(where)));
    HRESULT hr = S_OK;
    EXPECT_TRUE(Scan(*table_, {where}, &hr).empty());
    EXPECT_EQ(hr, code);
  }
}

TEST_P(ScanTest, SpatialFiltersReturnTheRowsWhoseShapesMeetThem) {
  struct Case {
    const char* name;
    ComPtr<IGeometry> geometry;
    ovixSpatialRelEnum relation;
    const wchar_t* where;
    std::function<bool(const Row&)> keep;
    const wchar_t* pattern = nullptr;
  };
  const Case cases[] = {
      {"window, intersects", Window(4.5, 2, 20.5, 6), ovixSpatialRelIntersects, L"",
       [](const Row& r) { return Inside(r, 4.5, 2, 20.5, 6); }},
      {"window, envelope intersects", Window(10, 0, 30, 3), ovixSpatialRelEnvelopeIntersects, L"",
       [](const Row& r) { return Inside(r, 10, 0, 30, 3); }},
      {"window, index intersects", Window(0, 5, 39.5, 9), ovixSpatialRelIndexIntersects, L"",
       [](const Row& r) { return Inside(r, 0, 5, 39.5, 9); }},
      {"polygon, contains", Square(2.5, -1, 15.5, 7.5), ovixSpatialRelContains, L"",
       [](const Row& r) { return Inside(r, 2.5, -1, 15.5, 7.5); }},
      {"window and where", Window(0, 0, 25, 5), ovixSpatialRelIntersects, L"val > 2",
       [](const Row& r) { return Inside(r, 0, 0, 25, 5) && r.val && *r.val > 2; }},
      {"polygon over the whole table", Square(-10, -10, 100, 100), ovixSpatialRelIntersects, L"",
       [](const Row& r) { return r.point.has_value(); }},
      {"window, interiors meet", Window(4.5, 2.5, 20.5, 6.5), ovixSpatialRelRelation, L"",
       [](const Row& r) { return Inside(r, 4.5, 2.5, 20.5, 6.5); }, L"T********"},
      {"window, disjoint", Window(4.5, 2.5, 20.5, 6.5), ovixSpatialRelRelation, L"val > 1",
       [](const Row& r) { return r.point && !Inside(r, 4.5, 2.5, 20.5, 6.5) && r.val > 1; },
       L"FF*FF****"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.geometry);
    HRESULT hr = S_OK;
    Request request{c.where, c.geometry.get(), c.relation};
    request.pattern = c.pattern;
    const std::vector<LONG> got = Scan(*table_, request, &hr);
    EXPECT_EQ(hr, FGDB_S_END_OF_FILE);
    EXPECT_EQ(got, Expected(c.keep));
  }
}

TEST_P(ScanTest, AFilterCoveringTheTableNeitherAsksTheIndexNorTestsShapes) {
  ScanContext context(0);
  ComPtr<IGeometry> all = Square(-10, -10, 100, 100);
  scan_run::PrepareFilter(context, all.get(), ovixSpatialRelIntersects);
  ASSERT_EQ(table_->ExecuteScan(context, nullptr), S_OK);
  EXPECT_EQ(context.spatialFilter.wholeExtent, 1);
  EXPECT_EQ(context.spatialFilter.fromSpatialIndex, 0);
  EXPECT_EQ(context.spatialFilter.exactTestNeeded, 0);
  EXPECT_EQ(context.candidates, nullptr);

  ScanContext part(0);
  ComPtr<IGeometry> some = Square(0, 0, 10, 5);
  scan_run::PrepareFilter(part, some.get(), ovixSpatialRelIntersects);
  ASSERT_EQ(table_->ExecuteScan(part, nullptr), S_OK);
  EXPECT_EQ(part.spatialFilter.wholeExtent, 0);
  EXPECT_EQ(part.spatialFilter.fromSpatialIndex, 1);
  EXPECT_EQ(part.spatialFilter.exactTestNeeded, 1);
  // The search envelope is the filter's, widened by the table's XY tolerance.
  double tolerance = 0;
  ASSERT_EQ(QueryAs<ISpatialReferenceTolerance>(reference_.get())->get_XYTolerance(&tolerance),
            S_OK);
  ASSERT_GT(tolerance, 0);
  EXPECT_DOUBLE_EQ(part.spatialFilter.envelope.XMin, -tolerance);
  EXPECT_DOUBLE_EQ(part.spatialFilter.envelope.XMax, 10 + tolerance);
}

TEST_P(ScanTest, ARelationThatDisjointShapesMeetTestsEveryRowWithoutTheIndex) {
  ScanContext context(0);
  ComPtr<IGeometry> window = Window(4.5, 2.5, 20.5, 6.5);
  scan_run::PrepareFilter(context, window.get(), ovixSpatialRelRelation, L"FF*FF****");
  ASSERT_EQ(context.spatialFilter.noSpatialIndex, 1);
  ASSERT_EQ(table_->ExecuteScan(context, nullptr), S_OK);
  EXPECT_EQ(context.spatialFilter.active, 1);
  EXPECT_EQ(context.spatialFilter.fromSpatialIndex, 0);
  EXPECT_EQ(context.spatialFilter.wholeExtent, 0);
  EXPECT_EQ(context.spatialFilter.exactTestNeeded, 1);
  EXPECT_NE(context.spatialFilter.relationalOperator, nullptr);
}

TEST_P(ScanTest, TheSpatialTestDecodesIntoTheCallersGeometryAndLeavesItThere) {
  ScanContext context(0);
  ComPtr<IGeometry> window = Window(4.5, 2.5, 20.5, 6.5);
  scan_run::PrepareFilter(context, window.get(), ovixSpatialRelIntersects);
  std::vector<LONG> map = {0, -1, -1, 1, -1};
  ASSERT_EQ(table_->ExecuteScan(context, map.data()), S_OK);
  const std::vector<LONG> expected =
      Expected([](const Row& r) { return Inside(r, 4.5, 2.5, 20.5, 6.5); });
  ASSERT_GE(expected.size(), 2u);
  auto pointOf = [](IGeometry* g) {
    double x = NAN, y = NAN;
    if (ComPtr<IPoint> p = QueryAs<IPoint>(g)) p->QueryCoords(&x, &y);
    return std::make_pair(x, y);
  };
  ComPtr<IGeometry> first = test_support::CreateObject<IGeometry>(CLSID_Point);
  Values values(2);
  values[1].vt = VT_UNKNOWN;
  values[1].punkVal = first.get();
  first->AddRef();
  ASSERT_EQ(table_->ReadNextRow(context, values.slots.data(), map.data()), S_OK);
  EXPECT_EQ(values[0].lVal, expected[0]);
  EXPECT_EQ(values[1].punkVal, first.get());
  EXPECT_EQ(pointOf(first.get()), RowOf(expected[0]).point);
  // A call without a geometry of the caller's must not decode the next row into the last one.
  VariantClear(&values[1]);
  EXPECT_EQ(table_->ReadNextRow(context, values.slots.data(), map.data()), E_NOINTERFACE);
  EXPECT_EQ(context.currentObjectId, expected[1]);
  EXPECT_EQ(pointOf(first.get()), RowOf(expected[0]).point);
}

TEST_P(ScanTest, ShapesLeaveTheScanInTheOutputSpatialReference) {
  auto factory =
      test_support::CreateObject<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
  ComPtr<ISpatialReference> geographic;
  ASSERT_EQ(factory->CreateSpatialReference(4326, geographic.put()), S_OK);
  // Degrees per metre near the origin of the table's web Mercator coordinates.
  const double k = 180 / (3.141592653589793 * 6378137);
  ComPtr<IGeometry> window = Window(4.5 * k, 2.5 * k, 20.5 * k, 6.5 * k);
  window->putref_SpatialReference(geographic.get());
  ScanContext context(0);
  scan_run::PrepareFilter(context, window.get(), ovixSpatialRelIntersects);
  context.outputSpatialReference = geographic.get();
  geographic->AddRef();
  std::vector<LONG> map = {0, -1, -1, 1, -1};
  ASSERT_EQ(table_->ExecuteScan(context, map.data()), S_OK);
  EXPECT_EQ(context.projectionNeeded, 1);
  std::vector<LONG> got;
  for (;;) {
    Values values(2);
    ComPtr<IPoint> point = test_support::CreateObject<IPoint>(CLSID_Point);
    values[1].vt = VT_UNKNOWN;
    values[1].punkVal = point.get();
    point->AddRef();
    if (table_->ReadNextRow(context, values.slots.data(), map.data()) != S_OK) break;
    got.push_back(values[0].lVal);
    double x = 0, y = 0;
    point->QueryCoords(&x, &y);
    EXPECT_NEAR(x, RowOf(values[0].lVal).point->first * k, 1e-9);
    EXPECT_NEAR(y, RowOf(values[0].lVal).point->second * k, 1e-9);
  }
  EXPECT_EQ(got, Expected([](const Row& r) { return Inside(r, 4.5, 2.5, 20.5, 6.5); }));
}

TEST_P(ScanTest, AScanReadsOnlyTheRecordFilesItsFieldsLieIn) {
  const bool shapesInLine = GetParam().shapes == StorageInline;
  const int32_t files = table_->GetRecordFileCount();
  if (files < 2) GTEST_SKIP() << "one record file, always read";
  const int32_t shapeFile = shapesInLine ? 0 : 1;
  const int32_t blobFile = GetParam().blobs == StorageInline ? -1 : files - 1;
  ComPtr<IGeometry> window = Window(4.5, 2.5, 20.5, 6.5);
  struct Case {
    std::vector<LONG> map;
    const wchar_t* where;
    bool filter;
    bool main, shapes, blobs;
  };
  const Case cases[] = {
      {{0, -1, -1, -1, -1}, L"", false, false, false, false},
      {{0, 0, -1, -1, -1}, L"", false, true, false, false},
      {{0, -1, -1, 0, -1}, L"", false, shapesInLine, true, false},
      {{0, -1, -1, -1, -1}, L"SHAPE IS NULL", false, shapesInLine, true, false},
      {{0, -1, -1, -1, -1}, L"val > 1", false, true, false, false},
      {{0, -1, -1, -1, -1}, L"", true, shapesInLine, true, false},
      {{0, -1, -1, -1, 0}, L"", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.map) + (c.filter ? " with a filter" : ""));
    ScanContext context(0);
    ASSERT_EQ(scan_run::PrepareStatement(context, L"t", c.where), S_OK);
    if (c.filter) scan_run::PrepareFilter(context, window.get(), ovixSpatialRelIntersects);
    std::vector<LONG> map = c.map;
    ASSERT_EQ(table_->ExecuteScan(context, map.data()), S_OK);
    auto* part = static_cast<StandardContext*>(context.formatPart);
    EXPECT_EQ(part->needed[0] != 0,
              c.main || (shapeFile == 0 && c.shapes) || (blobFile < 0 && c.blobs));
    if (shapeFile > 0) {
      EXPECT_EQ(part->needed[shapeFile] != 0, c.shapes);
    }
    if (blobFile > 0) {
      EXPECT_EQ(part->needed[blobFile] != 0, c.blobs);
    }
    // The rows the filter keeps are found whatever the files read.
    if (c.filter) {
      std::vector<LONG> got;
      Values values(1);
      while (table_->ReadNextRow(context, values.slots.data(), map.data()) == S_OK)
        got.push_back(values[0].lVal);
      EXPECT_EQ(got, Expected([](const Row& r) { return Inside(r, 4.5, 2.5, 20.5, 6.5); }));
    }
  }
  // Without a map every file is read.
  ScanContext context(0);
  ASSERT_EQ(table_->ExecuteScan(context, nullptr), S_OK);
  auto* part = static_cast<StandardContext*>(context.formatPart);
  for (int32_t i = 0; i < files; ++i) EXPECT_EQ(part->needed[i], 1);
}

TEST_P(ScanTest, RestrictingIdsNarrowTheScanAndCombineWithTheWhereClause) {
  auto ids = test_support::CreateObject<IFIDSet>(CLSID_FIDSet);
  ASSERT_TRUE(ids);
  for (LONG id : {3, 5, 6, 8, 13, 17, 21, 22, 35, 36, 99}) ids->Add(id);
  auto listed = [](const Row& r) {
    for (LONG id : {3, 5, 6, 8, 13, 17, 21, 22, 35, 36, 99})
      if (r.id == id) return true;
    return false;
  };
  HRESULT hr = S_OK;
  EXPECT_EQ(Scan(*table_, {L"", nullptr, ovixSpatialRelUndefined, ids.get()}, &hr),
            Expected(listed));
  EXPECT_EQ(hr, FGDB_S_END_OF_FILE);
  EXPECT_EQ(Scan(*table_, {L"val >= 3", nullptr, ovixSpatialRelUndefined, ids.get()}, &hr),
            Expected([&](const Row& r) { return listed(r) && r.val && *r.val >= 3; }));
  ComPtr<IGeometry> window = Window(0, 0, 20, 9);
  EXPECT_EQ(Scan(*table_, {L"", window.get(), ovixSpatialRelIntersects, ids.get(), true}, &hr),
            Expected([&](const Row& r) { return listed(r) && Inside(r, 0, 0, 20, 9); }));
  LONG count = 0;
  ids->Count(&count);
  EXPECT_EQ(count, 11);  // the caller's set is not changed by the scan
}

TEST_P(ScanTest, TheFirstContextBorrowsTheTablesBuffersAndGivesThemBack) {
  workspace_.cached.insert({L"t", table_.get()});
  auto borrowed = [](ScanContext& context) {
    auto* part = static_cast<StandardContext*>(context.formatPart);
    return part && part->ownBuffers[0] == 0 && part->shapeBufferIsOwn == 0;
  };
  {
    ScanContext first(0), second(0);
    ASSERT_EQ(table_->ExecuteScan(first, nullptr), S_OK);
    ASSERT_EQ(table_->ExecuteScan(second, nullptr), S_OK);
    EXPECT_TRUE(borrowed(first));
    EXPECT_FALSE(borrowed(second));
    // Both scans read the same rows side by side.
    EXPECT_EQ(table_->FindMatchingRow(first), S_OK);
    EXPECT_EQ(table_->FindMatchingRow(second), S_OK);
    EXPECT_EQ(first.currentObjectId, second.currentObjectId);
  }
  ScanContext third(0);
  ASSERT_EQ(table_->ExecuteScan(third, nullptr), S_OK);
  EXPECT_TRUE(borrowed(third));
}

// An XML condition that the index cannot answer is evaluated on every row; the value it was
// evaluated on goes to the caller.
class ContainsQuery : public XPathQuery {
 public:
  explicit ContainsQuery(std::string text) : text_(std::move(text)) {}
  HRESULT Evaluate(Variant& value, bool& result) override {
    ++evaluated;
    result = false;
    if (value.vt != (VT_ARRAY | VT_UI1)) return value.vt == VT_NULL ? S_OK : E_UNEXPECTED;
    const std::string bytes(static_cast<const char*>(value.parray->pvData),
                            value.parray->rgsabound[0].cElements);
    result = bytes.find(text_) != std::string::npos;
    return S_OK;
  }
  int evaluated = 0;

 private:
  std::string text_;
};

TEST_F(TableTest, AnXmlConditionTheIndexCannotAnswerIsEvaluatedOnEveryRow) {
  ComPtr<IFields> fields = MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 0, false}),
                                       MakeField({L"doc", ovixFieldTypeXML, 0, true})});
  RowTable table(&workspace_, String(L"t"), String(L"a00000009.gdbtable"));
  ASSERT_EQ(table.Create(fields.get(), L"DEFAULTS"), S_OK);
  const char* const documents[] = {"<a>keep</a>", "<a>drop</a>", nullptr, "<b>keep</b>"};
  for (LONG id = 1; id <= 4; ++id) {
    Values row(2);
    row[1].vt = VT_NULL;
    if (documents[id - 1]) SetBytes(row[1], documents[id - 1]);
    ASSERT_EQ(table.WriteRow(row.slots.data(), id), S_OK);
  }
  ScanContext context(0);
  auto* query = new ContainsQuery("keep");
  context.xpathQuery = query;
  context.xmlFieldName = SysAllocString(L"doc");
  std::vector<LONG> map = {0, 1};
  ASSERT_EQ(table.ExecuteScan(context, map.data()), S_OK);
  ASSERT_EQ(context.xpathQuery, query);
  EXPECT_EQ(context.xmlFieldIndex, 1);
  std::vector<std::pair<LONG, std::string>> got;
  Values values(2);
  while (table.ReadNextRow(context, values.slots.data(), map.data()) == S_OK) {
    ASSERT_EQ(values[1].vt, VT_ARRAY | VT_UI1);
    got.emplace_back(values[0].lVal, std::string(static_cast<const char*>(values[1].parray->pvData),
                                                 values[1].parray->rgsabound[0].cElements));
  }
  const std::vector<std::pair<LONG, std::string>> expected = {{1, "<a>keep</a>"},
                                                              {4, "<b>keep</b>"}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(query->evaluated, 4);
}

TEST_F(TableTest, ASpatialFilterOnATableWithoutShapesFailsBeforeAnyRowIsRead) {
  ComPtr<IFields> fields = MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 0, false}),
                                       MakeField({L"val", ovixFieldTypeInteger, 0, true})});
  RowTable table(&workspace_, String(L"t"), String(L"a00000009.gdbtable"));
  ASSERT_EQ(table.Create(fields.get(), L"DEFAULTS"), S_OK);
  Values row(2);
  row[1].vt = VT_I4;
  ASSERT_EQ(table.WriteRow(row.slots.data(), 1), S_OK);
  auto envelope = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
  envelope->PutCoords(0, 0, 1, 1);
  HRESULT hr = S_OK;
  EXPECT_TRUE(
      Scan(table, {L"", QueryAs<IGeometry>(envelope.get()).get(), ovixSpatialRelIntersects}, &hr)
          .empty());
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(Scan(table, {L"val = 0"}, &hr), std::vector<LONG>{1});
}

INSTANTIATE_TEST_SUITE_P(Storage, ScanTest,
                         ::testing::Values(Storage{StorageInline, StorageInline},
                                           Storage{StorageOutOfLine, StorageInline},
                                           Storage{StorageInline, StorageOutOfLine}));

TEST(DataTypeFromFieldTest, EveryFieldTypeHasTheCodeOfWhatItsValuesAre) {
  test_support::RegisteredLibraries libraries{"ovix_strataform", "ovix_objects", "ovix_xml",
                                              "ovix_geometry", "ovix_recordkit"};
  ASSERT_EQ(libraries.registered(), S_OK);
  using namespace recordkitlib;
  const std::pair<ovixFieldType, int32_t> cases[] = {
      {ovixFieldTypeSmallInteger, DataTypeNumber}, {ovixFieldTypeInteger, DataTypeNumber},
      {ovixFieldTypeSingle, DataTypeNumber},       {ovixFieldTypeDouble, DataTypeNumber},
      {ovixFieldTypeOID, DataTypeNumber},          {ovixFieldTypeDate, DataTypeDate},
      {ovixFieldTypeString, DataTypeText},         {ovixFieldTypeGUID, DataTypeText},
      {ovixFieldTypeGlobalID, DataTypeText},       {ovixFieldTypeGeometry, DataTypeOpaque},
      {ovixFieldTypeBlob, DataTypeOpaque},         {ovixFieldTypeRaster, DataTypeOpaque},
      {ovixFieldTypeXML, DataTypeOpaque},
  };
  for (const auto& [type, code] : cases) {
    auto field = test_support::CreateObject<IFieldEdit>(CLSID_Field);
    ASSERT_EQ(field->put_Type(type), S_OK);
    EXPECT_EQ(DataTypeFromField(QueryAs<IField>(field.get()).get()), code) << type;
  }
  EXPECT_EQ(DataTypeFromField(nullptr), DataTypeNone);
}

}  // namespace
}  // namespace folderstore
