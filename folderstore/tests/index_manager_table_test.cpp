// The index manager of a table file with its own index objects and rows: row changes reach the
// object-ID, grid and attribute indexes, and an attribute index file that is gone is rebuilt from
// the table's rows, the row being inserted included; a grid index file that is gone is rebuilt
// before a spatial search answers, never searched as an empty index.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <ids/geometry/geometry.h>

#include "indexes/index_manager.h"
#include "table_schema.h"
#include "value_slots.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;

class IndexedTableTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    reference_ = MakeSpatialReference(4326);
    auto fields = MakeFields(
        {MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
         MakeField({L"NAME", ovixFieldTypeString, 20}),
         MakeShapeField(L"SHAPE", ovixGeometryPoint, reference_.get(), false, false, {1.0})});
    table_ = Table();
    ASSERT_EQ(S_OK, table_->Create(fields.get(), L"DEFAULTS"));
    auto index = test_support::CreateObject<IIndexEdit>(CLSID_Index);
    index->put_Name(BString(L"ix"));
    index->putref_Fields(MakeFields({MakeField({L"NAME", ovixFieldTypeString, 20})}).get());
    ASSERT_EQ(S_OK, table_->AddIndex(QueryAs<IIndex>(index.get()).get()));
  }
  LONG Insert(const wchar_t* name, double x, double y) {
    Values row(3);
    SetText(row[1], name);
    auto point = test_support::CreateObject<IPoint>(CLSID_Point);
    point->PutCoords(x, y);
    SetObject(row[2], point.get());
    LONG id = 0;
    EXPECT_EQ(S_OK, table_->InsertRow(row.slots.data(), id, true, false));
    return id;
  }
  IndexManagerSeam& Manager() { return *table_->GetIndexManager(); }
  std::set<LONG> Window(double xmin, double ymin, double xmax, double ymax) {
    auto envelope = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
    envelope->PutCoords(xmin, ymin, xmax, ymax);
    ComPtr<IFIDSet> found;
    EXPECT_EQ(S_OK, Manager().SearchSpatialIndex(envelope.get(), found.put()));
    std::set<LONG> ids;
    if (!found) return ids;
    found->Reset();
    for (LONG id = 0; found->Next(&id) == S_OK;) ids.insert(id);
    return ids;
  }
  std::string File(const char* name) const { return folder_.path() + "/" + name; }

  ComPtr<ISpatialReference> reference_;
  std::unique_ptr<StandardDatafile> table_;
};

TEST_F(IndexedTableTest, RowChangesReachEveryIndexFile) {
  EXPECT_TRUE(fs::exists(File("a00000009.gdbindexes")));
  EXPECT_TRUE(fs::exists(File("a00000009.ix.atx")));
  EXPECT_TRUE(fs::exists(File("a00000009.spx")));
  EXPECT_TRUE(Manager().HasIndexes());
  const LONG pear = Insert(L"pear", 10, 10);
  Insert(L"apple", 20, 20);
  Insert(L"quince", 30.5, 30.5);
  EXPECT_EQ((std::set<LONG>{pear}), Window(9, 9, 11, 11));
  Variant low, high;
  ASSERT_EQ(S_OK, Manager().GetMinValue(L"NAME", low));
  ASSERT_EQ(S_OK, Manager().GetMaxValue(L"OBJECTID", high));
  EXPECT_TRUE(Variant(L"apple") == low);
  EXPECT_TRUE(Variant(int32_t{3}) == high);
}

TEST_F(IndexedTableTest, AMissingAttributeIndexIsRebuiltWithTheRowBeingInserted) {
  Insert(L"pear", 1, 1);
  Insert(L"apple", 2, 2);
  ASSERT_EQ(S_OK, Manager().CloseIndexes());
  ASSERT_TRUE(fs::remove(File("a00000009.ix.atx")));
  Insert(L"zeta", 3, 3);
  EXPECT_TRUE(fs::exists(File("a00000009.ix.atx")));
  Variant low, high;
  ASSERT_EQ(S_OK, Manager().GetMinValue(L"NAME", low));
  ASSERT_EQ(S_OK, Manager().GetMaxValue(L"NAME", high));
  EXPECT_TRUE(Variant(L"apple") == low);
  EXPECT_TRUE(Variant(L"zeta") == high);
}

TEST_F(IndexedTableTest, AMissingGridIndexIsRebuiltBeforeASearchOrWithTheRowBeingInserted) {
  const LONG pear = Insert(L"pear", 10, 10);
  const LONG apple = Insert(L"apple", 20, 20);
  ASSERT_EQ(S_OK, Manager().CloseIndexes());
  ASSERT_TRUE(fs::remove(File("a00000009.spx")));
  EXPECT_EQ((std::set<LONG>{pear}), Window(9, 9, 11, 11));
  EXPECT_TRUE(fs::exists(File("a00000009.spx")));

  ASSERT_EQ(S_OK, Manager().CloseIndexes());
  ASSERT_TRUE(fs::remove(File("a00000009.spx")));
  const LONG quince = Insert(L"quince", 30, 30);
  EXPECT_EQ((std::set<LONG>{pear, apple, quince}), Window(0, 0, 40, 40));
}

}  // namespace
}  // namespace folderstore
