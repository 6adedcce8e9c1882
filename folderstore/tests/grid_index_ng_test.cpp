// The grid spatial index over a table file: cell keys, horizon and origin by coordinate system,
// the cells a feature is entered in at its level, searches against an independent computation of
// the cells, row updates, the cell limit, clipping to the horizon and grids sized in load-only
// mode from the features themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <ids/geodatabase/id_sets.h>
#include <ids/geodatabase/indexes.h>
#include <ids/geometry/geometry.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/indexes.h>
#include <pagestore/mt_index.h>
#include <platform/errorinfo.h>

#include "indexes/grid_index_ng.h"
#include "row_io.h"
#include "table_schema.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;
using Entry = std::pair<int64_t, int32_t>;
using Entries = std::set<Entry>;

constexpr double kHalfGrid = 536870912.0;  // 2^29

// Every (key, object ID) pair of a B-tree file.
Entries ReadEntries(const std::wstring& path) {
  Entries entries;
  pagestore::MTIndexNG index;
  if (FAILED(index.Open(path.c_str(), pagestore::mtfile::GenericRead,
                        pagestore::mtfile::ShareRead | pagestore::mtfile::ShareWrite, nullptr,
                        pagestore::mtfile::OpenExisting, 0, nullptr))) {
    return entries;
  }
  pagestore::MTSearch search;
  if (index.SearchFirst(search) != S_OK) return entries;
  pagestore::MTKey key;
  int32_t value = 0;
  while (search.Next(key, value) == S_OK) entries.insert({key.Int64(), value});
  return entries;
}

int64_t Key(int64_t level, int64_t x, int64_t y) { return (level << 62) | (x << 31) | y; }

// The keys of the cells x0..x1 by y0..y1 of a level, for one object ID.
Entries Cells(int64_t level, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t id) {
  Entries cells;
  for (int64_t x = x0; x <= x1; ++x)
    for (int64_t y = y0; y <= y1; ++y) cells.insert({Key(level, x, y), id});
  return cells;
}

ComPtr<IEnvelope> Envelope(double xmin, double ymin, double xmax, double ymax) {
  auto envelope = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
  if (envelope && !std::isnan(xmin)) envelope->PutCoords(xmin, ymin, xmax, ymax);
  return envelope;
}

// The IDs of a set, ascending.
std::set<LONG> Ids(IFIDSet* set) {
  std::set<LONG> ids;
  if (!set) return ids;
  set->Reset();
  for (LONG id = 0; set->Next(&id) == S_OK;) ids.insert(id);
  return ids;
}

// One row's values: an object ID slot and the shape slot (an envelope, or null).
struct RowValues {
  RowValues() {
    for (auto& slot : slots) VariantInit(&slot.value);
    slots[1].value.vt = VT_NULL;
  }
  RowValues(double xmin, double ymin, double xmax, double ymax) : RowValues() {
    ComPtr<IEnvelope> envelope = Envelope(xmin, ymin, xmax, ymax);
    slots[1].value.vt = VT_UNKNOWN;
    slots[1].value.punkVal = envelope.detach();
  }
  ~RowValues() {
    for (auto& slot : slots) VariantClear(&slot.value);
  }
  RowValues(const RowValues&) = delete;
  RowValues& operator=(const RowValues&) = delete;
  tagFieldValue* get() { return slots; }
  tagFieldValue slots[2];
};

// TMPDIR pointed at a folder for the test's life, so that temporary files can be watched.
class ScopedTempDir {
 public:
  explicit ScopedTempDir(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) previous_ = old, had_ = true;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScopedTempDir() {
    if (had_) {
      setenv("TMPDIR", previous_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::string previous_;
  bool had_ = false;
};

class GridIndexTest : public TableTest {
 protected:
  // A table of an object ID and a shape field on the reference with the grid sizes, created.
  std::unique_ptr<RowTable> MakeTable(ISpatialReference* reference,
                                      std::initializer_list<double> grids,
                                      ovixGeometryType type = ovixGeometryPolygon) {
    auto table =
        std::make_unique<RowTable>(&workspace_, String(L"t"), String(L"a00000009.gdbtable"));
    ComPtr<IFields> fields =
        MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
                    MakeShapeField(L"SHAPE", type, reference, false, false, grids)});
    EXPECT_EQ(S_OK, table->Create(fields.get(), L"DEFAULTS"));
    // The table's own grid index goes, so that the index under test is the only one over the
    // ".spx" file.
    ComPtr<IIndexes> indexes;
    ComPtr<IEnumIndex> shapeIndexes;
    ComPtr<IIndex> shapeIndex;
    if (SUCCEEDED(table->GetIndexSet(indexes.put())) &&
        SUCCEEDED(indexes->FindIndexesByFieldName(BString(L"SHAPE"), shapeIndexes.put())) &&
        shapeIndexes && shapeIndexes->Next(shapeIndex.put()) == S_OK) {
      EXPECT_EQ(S_OK, table->DeleteIndex(shapeIndex.get()));
    }
    return table;
  }
  // Rows 1 to `count` without shapes, so that the table counts them.
  static void WriteRows(RowTable& table, LONG count) {
    for (LONG id = 1; id <= count; ++id) {
      RowValues none;
      ASSERT_EQ(S_OK, table.WriteRow(none.get(), id));
    }
    ASSERT_EQ(count, table.GetRowCount());
  }
  // The index definition over the table's shape field.
  static ComPtr<IIndex> MakeDefinition(Datafile& table) {
    auto edit = test_support::CreateObject<IIndexEdit>(CLSID_Index);
    auto fields = test_support::CreateObject<IFieldsEdit>(CLSID_Fields);
    ComPtr<IFields> tableFields;
    ComPtr<IField> shape;
    if (!edit || !fields || FAILED(table.GetFieldSet(tableFields.put())) ||
        FAILED(tableFields->get_Field(1, shape.put()))) {
      return nullptr;
    }
    fields->AddField(shape.get());
    edit->put_Name(BString(L"FDO_SHAPE"));
    edit->putref_Fields(QueryAs<IFields>(fields.get()).get());
    return QueryAs<IIndex>(edit.get());
  }
  // A grid index of the version over the table, its shape field bound (the binding's result in
  // `bound`) and its file made.
  std::unique_ptr<GridIndexNG> MakeIndex(StandardDatafile& table, int32_t version,
                                         HRESULT* bound = nullptr) {
    ComPtr<IIndex> definition = MakeDefinition(table);
    auto index = std::make_unique<GridIndexNG>(FileSystemPath(PathOf().c_str()), definition.get(),
                                               &table, version);
    ComPtr<IFields> fields;
    ComPtr<IField> shape;
    table.GetFieldSet(fields.put());
    fields->get_Field(1, shape.put());
    const HRESULT hr = index->AddField(1, shape.get());
    if (bound) *bound = hr;
    // The index file is made as the manager makes it (a missing one asks for a rebuild).
    if (SUCCEEDED(hr)) index->Truncate();
    return index;
  }
  std::wstring SpxPath() const { return PathOf(L"a00000009.spx"); }
  Entries FileEntries(GridIndexNG& index) {
    index.CloseIndex();
    return ReadEntries(SpxPath());
  }
  // The grid sizes in the table file's header, read by a fresh table object.
  std::vector<double> StoredGridSizes() {
    auto reopened = Table();
    std::vector<double> sizes;
    ComPtr<IFields> fields;
    ComPtr<IField> shape;
    ComPtr<IGeometryDef> definition;
    if (FAILED(reopened->Open(Datafile::Read)) || FAILED(reopened->GetFieldSet(fields.put())) ||
        FAILED(fields->get_Field(1, shape.put())) ||
        FAILED(shape->get_GeometryDef(definition.put()))) {
      return sizes;
    }
    LONG count = 0;
    definition->get_GridCount(&count);
    for (LONG level = 0; level < count; ++level) {
      double size = -1;
      definition->get_GridSize(level, &size);
      sizes.push_back(size);
    }
    return sizes;
  }
};

TEST(GridIndexKeyTest, KeysPackLevelColumnAndRowInto31BitFields) {
  struct Case {
    int32_t level;
    uint32_t x, y;
    int64_t key;
  } cases[] = {
      {0, 0, 0, 0},
      {0, 0, 1, 1},
      {0, 1, 0, int64_t{1} << 31},
      {1, 0, 0, int64_t{1} << 62},
      {2, 3, 5, static_cast<int64_t>((uint64_t{2} << 62) | (uint64_t{3} << 31) | 5)},
      // Only the low 31 bits of a column or row are kept.
      {0, 0x80000001u, 0xFFFFFFFFu, (int64_t{1} << 31) | 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.key, GridIndexNG::MakeKey(c.level, c.x, c.y))
        << c.level << " " << c.x << " " << c.y;
  }
}

TEST_F(GridIndexTest, HorizonAndOriginFollowTheCoordinateSystemAndVersion) {
  const double nan = std::nan("");
  struct Case {
    const char* what;
    LONG code;
    int32_t version;
    double grid;
    WKSEnvelope horizon;  // NaN: the spatial reference's XY domain
    double origin;        // NaN: the horizon's lower-left corner
    bool unusable;
    HRESULT bound;
  } cases[] = {
      {"geographic, version 1", 4326, 1, 1.0, {-400, -90, 400, 90}, nan, false, S_OK},
      {"geographic, version 2", 4326, 2, 1.0, {-400, -90, 400, 90}, -kHalfGrid, false, S_OK},
      {"geographic, too fine a grid for the horizon",
       4326,
       1,
       1e-7,
       {-400, -90, 400, 90},
       nan,
       false,
       kGridHorizonNotCovered},
      {"projected, version 1", 3857, 1, 1.0, {-1e8, -1e8, 1e8, 1e8}, nan, true, S_OK},
      {"projected, version 2", 3857, 2, 1.0, {-1e8, -1e8, 1e8, 1e8}, -kHalfGrid, false, S_OK},
      {"projected, too fine a grid",
       3857,
       2,
       0.1,
       {-1e8, -1e8, 1e8, 1e8},
       -0.1 * kHalfGrid,
       false,
       kGridHorizonNotCovered},
      {"unknown: the domain is never checked",
       0,
       2,
       1e-9,
       {nan, nan, nan, nan},
       -1e-9 * kHalfGrid,
       false,
       S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Datafile::Delete(FileSystemPath(PathOf().c_str()));
    ComPtr<ISpatialReference> reference = MakeSpatialReference(c.code);
    auto table = MakeTable(reference.get(), {c.grid});
    // The table file keeps no unknown coordinate system; the table object is given one.
    if (c.code == 0) {
      ASSERT_EQ(S_OK, table->PutSpatialReference(reference.get()));
    }
    HRESULT bound = E_FAIL;
    auto index = MakeIndex(*table, c.version, &bound);
    EXPECT_EQ(c.bound, bound);
    EXPECT_EQ(c.unusable, index->IsUnusable());
    EXPECT_EQ(c.version == 1 ? 3 : 4, index->GetType());
    EXPECT_TRUE(index->IsSpatial());
    EXPECT_EQ(std::vector<LONG>{1}, index->GetFieldIndexes());
    WKSEnvelope expected = c.horizon;
    if (std::isnan(expected.XMin))
      reference->GetDomain(&expected.XMin, &expected.XMax, &expected.YMin, &expected.YMax);
    const WKSEnvelope horizon = index->Horizon();
    EXPECT_NEAR(expected.XMin, horizon.XMin, 1e-9 * std::fabs(expected.XMin));
    EXPECT_NEAR(expected.YMin, horizon.YMin, 1e-9 * std::fabs(expected.YMin));
    EXPECT_NEAR(expected.XMax, horizon.XMax, 1e-9 * std::fabs(expected.XMax));
    EXPECT_NEAR(expected.YMax, horizon.YMax, 1e-9 * std::fabs(expected.YMax));
    const double originX = std::isnan(c.origin) ? expected.XMin : c.origin;
    const double originY = std::isnan(c.origin) ? expected.YMin : c.origin;
    EXPECT_NEAR(originX, index->OriginX(), 1e-9 * std::fabs(originX));
    EXPECT_NEAR(originY, index->OriginY(), 1e-9 * std::fabs(originY));
    EXPECT_EQ(PathOf(L"a00000009.spx"), std::wstring(index->Path()));
  }
}

TEST_F(GridIndexTest, ABindingWithoutGeometryDefinitionIsRefused) {
  auto table = MakeTable(MakeSpatialReference(4326).get(), {1.0});
  GridIndexNG index(FileSystemPath(PathOf().c_str()), MakeDefinition(*table).get(), table.get(), 2);
  ComPtr<IField> plain = MakeField({L"name", ovixFieldTypeString, 20});
  EXPECT_EQ(E_UNEXPECTED, index.AddField(1, plain.get()));
  EXPECT_EQ(E_POINTER, index.AddField(1, nullptr));
}

TEST_F(GridIndexTest, AFeatureIsEnteredInEveryCellItTouchesAtItsLevel) {
  auto table = MakeTable(MakeSpatialReference(4326).get(), {1.0, 10.0});
  auto index = MakeIndex(*table, 2);
  const int64_t c = static_cast<int64_t>(kHalfGrid);  // the cell of 0 at level 0
  struct Case {
    const char* what;
    WKSEnvelope box;
    Entries cells;
  } cases[] = {
      {"a box of 3 by 2 cells", {0.5, 0.5, 2.5, 1.5}, Cells(0, c, c, c + 2, c + 1, 1)},
      {"a point", {-0.5, -0.5, -0.5, -0.5}, Cells(0, c - 1, c - 1, c - 1, c - 1, 2)},
      // 151 by 81 cells at level 0 are too many: level 1 has cells ten times as wide.
      {"a large box at level 1",
       {-75, -40, 75, 40},
       Cells(1, c / 10 - 8, c / 10 - 4, c / 10 + 7, c / 10 + 4, 3)},
  };
  Entries expected;
  LONG id = 0;
  for (const Case& row : cases) {
    RowValues values(row.box.XMin, row.box.YMin, row.box.XMax, row.box.YMax);
    EXPECT_EQ(S_OK, index->Insert(++id, values.get())) << row.what;
    expected.insert(row.cells.begin(), row.cells.end());
  }
  RowValues none;
  EXPECT_EQ(S_OK, index->Insert(++id, none.get()));
  EXPECT_EQ(expected, FileEntries(*index));

  int32_t level = -1;
  EXPECT_TRUE(index->DetermineLevel(Envelope(-75, -40, 75, 40).get(), level));
  EXPECT_EQ(1, level);
  EXPECT_FALSE(index->DetermineLevel(Envelope(NAN, 0, 0, 0).get(), level));
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  EXPECT_TRUE(index->Convert(Envelope(0.5, 0.5, 2.5, 1.5).get(), 0, x0, y0, x1, y1));
  EXPECT_EQ((std::vector<uint32_t>{uint32_t(c), uint32_t(c), uint32_t(c + 2), uint32_t(c + 1)}),
            (std::vector<uint32_t>{x0, y0, x1, y1}));
}

// The object IDs whose cells share a cell with the window at the feature's own level, computed
// here from the grid's definition.
std::set<LONG> CellOracle(const std::vector<WKSEnvelope>& boxes, const std::set<LONG>& live,
                          const WKSEnvelope& window, const double* sizes) {
  std::set<LONG> ids;
  for (LONG id : live) {
    const WKSEnvelope& box = boxes[static_cast<size_t>(id - 1)];
    int level = 0;
    auto cell = [&](double v, int l) { return std::floor((v + sizes[l] * kHalfGrid) / sizes[l]); };
    // Level 0 when the feature takes at most 8000 cells there, else the last level.
    for (; level < 1; ++level) {
      const double n = (cell(box.XMax, level) - cell(box.XMin, level) + 1) *
                       (cell(box.YMax, level) - cell(box.YMin, level) + 1);
      if (n <= 8000) break;
    }
    if (cell(box.XMin, level) <= cell(window.XMax, level) &&
        cell(window.XMin, level) <= cell(box.XMax, level) &&
        cell(box.YMin, level) <= cell(window.YMax, level) &&
        cell(window.YMin, level) <= cell(box.YMax, level)) {
      ids.insert(id);
    }
  }
  return ids;
}

TEST_F(GridIndexTest, SearchesAnswerTheFeaturesThatShareACellWithTheWindow) {
  const double sizes[2] = {2.0, 40.0};
  auto table = MakeTable(MakeSpatialReference(4326).get(), {sizes[0], sizes[1]});
  auto index = MakeIndex(*table, 2);
  std::mt19937 random(18);
  std::uniform_real_distribution<double> x(-179, 179), y(-89, 89), small(0, 6), large(0, 300);
  std::vector<WKSEnvelope> boxes;
  std::set<LONG> live;
  for (LONG id = 1; id <= 300; ++id) {
    const double x0 = x(random), y0 = y(random);
    const double w = id % 10 == 0 ? large(random) : small(random);
    const double h = id % 10 == 0 ? large(random) / 2 : small(random);
    boxes.push_back({x0, y0, std::min(x0 + w, 180.0), std::min(y0 + h, 90.0)});
    RowValues values(boxes.back().XMin, boxes.back().YMin, boxes.back().XMax, boxes.back().YMax);
    ASSERT_EQ(S_OK, index->Insert(id, values.get()));
    live.insert(id);
  }
  auto check = [&](const char* stage) {
    for (int i = 0; i < 100; ++i) {
      const double x0 = x(random), y0 = y(random);
      const WKSEnvelope window{x0, y0, std::min(x0 + small(random) * 5, 180.0),
                               std::min(y0 + small(random) * 5, 90.0)};
      ComPtr<IFIDSet> found;
      ASSERT_EQ(S_OK,
                index->Search(Envelope(window.XMin, window.YMin, window.XMax, window.YMax).get(),
                              found.put()))
          << stage;
      const std::set<LONG> ids = Ids(found.get());
      EXPECT_EQ(CellOracle(boxes, live, window, sizes), ids) << stage << " window " << i;
      // Every feature that meets the window is among the candidates.
      for (LONG id : live) {
        const WKSEnvelope& b = boxes[static_cast<size_t>(id - 1)];
        if (b.XMin <= window.XMax && window.XMin <= b.XMax && b.YMin <= window.YMax &&
            window.YMin <= b.YMax) {
          EXPECT_TRUE(ids.count(id)) << stage << " feature " << id;
        }
      }
    }
  };
  check("after inserts");
  for (LONG id = 2; id <= 300; id += 2) {
    const WKSEnvelope& b = boxes[static_cast<size_t>(id - 1)];
    RowValues values(b.XMin, b.YMin, b.XMax, b.YMax);
    ASSERT_EQ(S_OK, index->Delete(id, values.get()));
    live.erase(id);
  }
  check("after deleting every second feature");
  // A fresh object over the same file reads what the first wrote.
  index.reset();
  index = MakeIndex(*table, 2);
  check("reopened");
}

TEST_F(GridIndexTest, AnEmptyIndexAnswersNoSetAndAnEmptyWindowAnEmptySet) {
  auto table = MakeTable(MakeSpatialReference(4326).get(), {1.0});
  auto index = MakeIndex(*table, 2);
  auto sentinel = test_support::CreateObject<IFIDSet>(CLSID_FIDSet);
  IFIDSet* result = sentinel.get();
  EXPECT_EQ(S_OK, index->Search(Envelope(0, 0, 10, 10).get(), &result));
  EXPECT_EQ(sentinel.get(), result);

  RowValues values(1, 1, 2, 2);
  ASSERT_EQ(S_OK, index->Insert(7, values.get()));
  for (ComPtr<IEnvelope> window : {Envelope(NAN, 0, 0, 0), ComPtr<IEnvelope>()}) {
    ComPtr<IFIDSet> found;
    ASSERT_EQ(S_OK, index->Search(window.get(), found.put()));
    ASSERT_TRUE(found);
    EXPECT_TRUE(Ids(found.get()).empty());
  }
  EXPECT_EQ(E_POINTER, index->Search(Envelope(0, 0, 1, 1).get(), nullptr));
}

TEST_F(GridIndexTest, UpdatesChangeOnlyTheCellsThatDiffer) {
  auto table = MakeTable(MakeSpatialReference(4326).get(), {1.0, 10.0});
  const int64_t c = static_cast<int64_t>(kHalfGrid);
  const double nan = std::nan("");
  struct Case {
    const char* what;
    WKSEnvelope before, after;  // NaN: no shape
    Entries cells;              // the entries after the update
  } cases[] = {
      {"within the same cells",
       {0.2, 0.2, 1.5, 0.8},
       {0.1, 0.1, 1.9, 0.9},
       Cells(0, c, c, c + 1, c, 5)},
      {"one cell to the right",
       {0.2, 0.2, 1.5, 0.8},
       {1.2, 0.2, 2.5, 0.8},
       Cells(0, c + 1, c, c + 2, c, 5)},
      {"across the grid",
       {-170.5, -80.5, -170, -80},
       {170, 80, 170.5, 80.5},
       Cells(0, c + 170, c + 80, c + 170, c + 80, 5)},
      {"to a coarser level",
       {0.5, 0.5, 1.5, 1.5},
       {-75, -40, 75, 40},
       Cells(1, c / 10 - 8, c / 10 - 4, c / 10 + 7, c / 10 + 4, 5)},
      {"from no shape", {nan, 0, 0, 0}, {0.5, 0.5, 0.5, 0.5}, Cells(0, c, c, c, c, 5)},
      {"to no shape", {0.5, 0.5, 2.5, 0.5}, {nan, 0, 0, 0}, {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    fs::remove(SpxPath());
    auto index = MakeIndex(*table, 2);
    RowValues neighbour(3.5, 3.5, 3.5, 3.5);
    ASSERT_EQ(S_OK, index->Insert(4, neighbour.get()));
    auto values = [](const WKSEnvelope& box) {
      return std::isnan(box.XMin)
                 ? std::make_unique<RowValues>()
                 : std::make_unique<RowValues>(box.XMin, box.YMin, box.XMax, box.YMax);
    };
    auto before = values(row.before), after = values(row.after);
    ASSERT_EQ(S_OK, index->Insert(5, before->get()));
    ASSERT_EQ(S_OK, index->Update(5, before->get(), after->get()));
    Entries expected = row.cells;
    expected.insert({Key(0, c + 3, c + 3), 4});
    EXPECT_EQ(expected, FileEntries(*index));
  }
}

TEST_F(GridIndexTest, AFeatureOverTheCellLimitIsRefusedOrDeferredInLoadOnlyMode) {
  auto table = MakeTable(MakeSpatialReference(4326).get(), {0.01});
  auto index = MakeIndex(*table, 2);
  RowValues huge(0, 0, 5, 5), small(0.001, 0.001, 0.002, 0.002);
  EXPECT_EQ(kGridTooManyCells, index->Insert(1, huge.get()));
  ComPtr<IErrorInfo> error;
  EXPECT_EQ(S_OK, GetErrorInfo(0, error.put()));
  EXPECT_TRUE(error);
  EXPECT_EQ(S_OK, index->Insert(2, small.get()));
  // The update that would take the feature over the limit leaves its entries.
  EXPECT_EQ(kGridTooManyCells, index->Update(2, small.get(), huge.get()));
  const int64_t c = static_cast<int64_t>(kHalfGrid);
  EXPECT_EQ(Cells(0, c, c, c, c, 2), FileEntries(*index));

  ASSERT_EQ(S_OK, index->StartLoadOnlyMode(IndexInfo::StartEmpty));
  EXPECT_EQ(S_OK, index->Insert(3, small.get()));
  EXPECT_EQ(S_OK, index->Insert(4, huge.get()));
  EXPECT_EQ(S_OK, index->Insert(5, small.get()));  // after the failure: nothing
  EXPECT_EQ(kGridTooManyCells, index->EndLoadOnlyMode());
  EXPECT_EQ(Cells(0, c, c, c, c, 3), FileEntries(*index));
}

TEST_F(GridIndexTest, LoadOnlyModeKeepsOrReplacesTheEntries) {
  auto table = MakeTable(MakeSpatialReference(4326).get(), {1.0});
  const int64_t c = static_cast<int64_t>(kHalfGrid);
  auto index = MakeIndex(*table, 2);
  RowValues first(0.5, 0.5, 0.5, 0.5), second(1.5, 0.5, 1.5, 0.5);
  ASSERT_EQ(S_OK, index->Insert(1, first.get()));
  for (auto type : {IndexInfo::KeepEntries, IndexInfo::StartEmpty}) {
    ASSERT_EQ(S_OK, index->StartLoadOnlyMode(type));
    ASSERT_EQ(S_OK, index->Insert(2, second.get()));
    ASSERT_EQ(S_OK, index->EndLoadOnlyMode());
    Entries expected = Cells(0, c + 1, c, c + 1, c, 2);
    if (type == IndexInfo::KeepEntries) expected.insert({Key(0, c, c), 1});
    EXPECT_EQ(expected, FileEntries(*index)) << type;
  }
  // Truncate reopens the file and keeps its entries; DeleteIndex removes it.
  EXPECT_EQ(S_OK, index->Truncate());
  EXPECT_EQ(Cells(0, c + 1, c, c + 1, c, 2), FileEntries(*index));
  EXPECT_EQ(S_OK, index->DeleteIndex());
  EXPECT_FALSE(fs::exists(SpxPath()));
}

TEST_F(GridIndexTest, EnvelopesAreClippedToTheHorizon) {
  // Version 1 on a geographic system: cells count from (-400, -90).
  auto table = MakeTable(MakeSpatialReference(4326).get(), {1.0});
  auto index = MakeIndex(*table, 1);
  RowValues partly(0.5, 88.5, 0.5, 100), outside(0.5, 100, 0.5, 120);
  ASSERT_EQ(S_OK, index->Insert(1, partly.get()));
  ASSERT_EQ(S_OK, index->Insert(2, outside.get()));
  Entries expected = Cells(0, 400, 178, 400, 180, 1);
  expected.insert({Key(0, 400, 180), 2});
  EXPECT_EQ(expected, FileEntries(*index));
  ComPtr<IFIDSet> found;
  ASSERT_EQ(S_OK, index->Search(Envelope(0, 95, 1, 96).get(), found.put()));
  EXPECT_EQ((std::set<LONG>{1, 2}), Ids(found.get()));
}

TEST_F(GridIndexTest, AnUnusableOrEmbryonicIndexFailsSearchesAndIgnoresRows) {
  struct Case {
    const char* what;
    LONG code;
    int32_t version;
    double grid;
  } cases[] = {
      {"version 1 on a projected system", 3857, 1, 1000.0},
      {"a grid without sizes", 4326, 2, 0.0},
      {"a negative first size", 4326, 2, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Datafile::Delete(FileSystemPath(PathOf().c_str()));
    auto table = MakeTable(MakeSpatialReference(c.code).get(), {c.grid});
    auto index = MakeIndex(*table, c.version);
    RowValues values(1, 1, 2, 2), moved(3, 3, 4, 4);
    EXPECT_EQ(S_OK, index->Insert(1, values.get()));
    EXPECT_EQ(S_OK, index->Update(1, values.get(), moved.get()));
    EXPECT_EQ(S_OK, index->Delete(1, moved.get()));
    ComPtr<IFIDSet> found;
    EXPECT_EQ(E_FAIL, index->Search(Envelope(0, 0, 5, 5).get(), found.put()));
    EXPECT_FALSE(found);
    EXPECT_TRUE(FileEntries(*index).empty());
  }
  // The negative size became 0 in the table's header.
  EXPECT_EQ(std::vector<double>{0.0}, StoredGridSizes());
}

TEST_F(GridIndexTest, AnEmbryonicIndexIsSizedFromItsFeaturesInLoadOnlyMode) {
  const std::string temp = folder_.path() + "/temp";
  fs::create_directories(temp);
  ScopedTempDir tempDir(temp);
  auto table = MakeTable(MakeSpatialReference(4326).get(), {0.0});
  WriteRows(*table, 401);
  auto index = MakeIndex(*table, 2);
  ASSERT_TRUE(index->IsEmbryonic());
  ASSERT_EQ(S_OK, index->StartLoadOnlyMode(IndexInfo::StartEmpty));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(temp), fs::directory_iterator()));
  std::vector<WKSEnvelope> boxes;
  for (int i = 0; i < 400; ++i) {
    const double x = -100 + (i % 20) * 10, y = -50 + (i / 20) * 5;
    boxes.push_back({x, y, x + 1, y + 1});
    RowValues values(x, y, x + 1, y + 1);
    ASSERT_EQ(S_OK, index->Insert(i + 1, values.get()));
  }
  RowValues none;
  ASSERT_EQ(S_OK, index->Insert(401, none.get()));
  ASSERT_EQ(S_OK, index->EndLoadOnlyMode());
  EXPECT_FALSE(index->IsEmbryonic());
  EXPECT_TRUE(fs::is_empty(temp));  // the extents file is gone
  const double size = index->GridSize(0);
  EXPECT_GT(size, 0);
  EXPECT_EQ(-size * kHalfGrid, index->OriginX());
  table->Close();
  EXPECT_EQ(std::vector<double>{size}, StoredGridSizes());
  // Every feature is found by a window over its own box, and only features near it.
  for (size_t i = 0; i < boxes.size(); i += 37) {
    const WKSEnvelope& b = boxes[i];
    ComPtr<IFIDSet> found;
    ASSERT_EQ(S_OK, index->Search(Envelope(b.XMin, b.YMin, b.XMax, b.YMax).get(), found.put()));
    const std::set<LONG> ids = Ids(found.get());
    EXPECT_TRUE(ids.count(static_cast<LONG>(i + 1)));
    for (LONG id : ids) {
      const WKSEnvelope& o = boxes[static_cast<size_t>(id - 1)];
      EXPECT_LE(std::fabs(o.XMin - b.XMin), 2 * size);
      EXPECT_LE(std::fabs(o.YMin - b.YMin), 2 * size);
    }
  }
}

TEST_F(GridIndexTest, AnEmbryonicIndexWithoutEnvelopesStaysEmbryonic) {
  auto table = MakeTable(MakeSpatialReference(4326).get(), {0.0});
  WriteRows(*table, 2);
  auto index = MakeIndex(*table, 2);
  ASSERT_EQ(S_OK, index->StartLoadOnlyMode(IndexInfo::StartEmpty));
  RowValues none, empty(NAN, 0, 0, 0);
  ASSERT_EQ(S_OK, index->Insert(1, none.get()));
  ASSERT_EQ(S_OK, index->Insert(2, empty.get()));
  EXPECT_EQ(S_OK, index->EndLoadOnlyMode());
  EXPECT_TRUE(index->IsEmbryonic());
  ComPtr<IFIDSet> found;
  EXPECT_EQ(E_FAIL, index->Search(Envelope(0, 0, 1, 1).get(), found.put()));
}

TEST_F(GridIndexTest, APointClassGetsOneLevelSizedByItsExtentAndRows) {
  struct Case {
    const char* what;
    WKSEnvelope extent;
    double size;  // 0: the index stays embryonic
  } cases[] = {
      {"points over an area", {-100, -50, 100, 50}, 5.0},  // 20,000 square degrees, 800 rows
      {"points along one line", {-100, 0, 100, 0}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Datafile::Delete(FileSystemPath(PathOf().c_str()));
    auto table = MakeTable(MakeSpatialReference(4326).get(), {0.0}, ovixGeometryPoint);
    WriteRows(*table, 800);
    WKSEnvelope extent = c.extent;
    ASSERT_EQ(S_OK, table->PutExtent(extent));
    auto index = MakeIndex(*table, 2);
    ASSERT_EQ(S_OK, index->StartLoadOnlyMode(IndexInfo::StartEmpty));
    for (LONG id = 1; id <= 800; ++id) {
      const double x = c.extent.XMin + (id % 40) * (c.extent.XMax - c.extent.XMin) / 40;
      const double y = c.extent.YMin + (id / 40) * (c.extent.YMax - c.extent.YMin) / 20;
      RowValues point(x, y, x, y);
      ASSERT_EQ(S_OK, index->Insert(id, point.get()));
    }
    ASSERT_EQ(S_OK, index->EndLoadOnlyMode());
    EXPECT_EQ(c.size, index->GridSize(0));
    EXPECT_EQ(0.0, index->GridSize(1));
    if (c.size == 0) {
      EXPECT_TRUE(index->IsEmbryonic());
      continue;
    }
    const Entries entries = FileEntries(*index);
    EXPECT_EQ(800u, entries.size());
    for (const Entry& e : entries) EXPECT_EQ(0, e.first >> 62);  // all at level 0
    // Point 41 lies at (-95, -45): its cell is found by a window around it, and only the
    // points of that cell and its neighbours come with it.
    ComPtr<IFIDSet> found;
    ASSERT_EQ(S_OK, index->Search(Envelope(-95.1, -45.1, -94.9, -44.9).get(), found.put()));
    const std::set<LONG> ids = Ids(found.get());
    EXPECT_TRUE(ids.count(41));
    EXPECT_LE(ids.size(), 9u);
  }
}

TEST_F(GridIndexTest, RefreshCacheRereadsTheGridSizesOfTheTable) {
  auto table = MakeTable(MakeSpatialReference(4326).get(), {0.0});
  auto index = MakeIndex(*table, 2);
  ASSERT_TRUE(index->IsEmbryonic());
  ComPtr<IFields> fields;
  ComPtr<IField> shape;
  ComPtr<IGeometryDef> definition;
  ASSERT_EQ(S_OK, table->GetFieldSet(fields.put()));
  ASSERT_EQ(S_OK, fields->get_Field(1, shape.put()));
  ASSERT_EQ(S_OK, shape->get_GeometryDef(definition.put()));
  QueryAs<IGeometryDefEdit>(definition.get())->put_GridSize(0, 2.5);
  index->RefreshCache();
  EXPECT_FALSE(index->IsEmbryonic());
  EXPECT_EQ(2.5, index->GridSize(0));
  index->SetEmbryonic();
  EXPECT_TRUE(index->IsEmbryonic());
}

}  // namespace
}  // namespace folderstore
