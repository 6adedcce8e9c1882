// The indexed pools: enumeration order by bucket and unsigned ID, replacement of present IDs,
// removal while a walk goes on, and the reference discipline of the row pool (garbage collection,
// merging, release) checked against rows that count their references.
#include <gtest/gtest.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/id_sets.h>
#include <platform/com_ptr.h>

#include <memory>
#include <utility>
#include <vector>

#include "idsets/fid_set.h"
#include "idsets/indexed_fid_sets.h"
#include "idsets/indexed_id_mapping.h"
#include "idsets/indexed_object_set.h"

struct ITable;

namespace recordkit {

namespace {

using Pairs = std::vector<std::pair<LONG, LONG>>;

// A row that counts its references and says when it is destroyed; the pools only hold rows, so
// its row methods refuse. They are declared without `override` so that the double also fits the
// row interface while it has no methods of its own.
class CountedRow final : public IRow {
 public:
  explicit CountedRow(bool* destroyed) : destroyed_(destroyed) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IRow) return E_NOINTERFACE;
    *object = static_cast<IRow*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      *destroyed_ = true;
      delete this;
    }
    return left;
  }
  ULONG refs() const { return refs_; }

  HRESULT get_Value(LONG, VARIANT*) { return E_NOTIMPL; }
  HRESULT put_Value(LONG, VARIANT) { return E_NOTIMPL; }
  HRESULT get_Fields(IFields**) { return E_NOTIMPL; }
  HRESULT get_HasOID(VARIANT_BOOL*) { return E_NOTIMPL; }
  HRESULT get_OID(LONG*) { return E_NOTIMPL; }
  HRESULT get_Table(ITable**) { return E_NOTIMPL; }
  HRESULT Store() { return E_NOTIMPL; }
  HRESULT Delete() { return E_NOTIMPL; }

 private:
  bool* destroyed_;
  ULONG refs_ = 1;
};

template <class T, class I>
ComPtr<I> Make() {
  ComPtr<I> out;
  EXPECT_EQ(framework::HandOutNew(new T(nullptr), out.put()), S_OK);
  return out;
}

ComPtr<IFIDSet> SetOf(LONG id) {
  ComPtr<IFIDSet> set;
  EXPECT_EQ(framework::HandOutNew(new FIDSet(nullptr), set.put()), S_OK);
  set->Add(id);
  return set;
}

LONG FirstId(IFIDSet* set) {
  LONG id = -1;
  set->Reset();
  set->Next(&id);
  return id;
}

TEST(IndexedFIDSetsTest, EnumerationOrderAndReplacement) {
  ComPtr<IIndexedFIDSets> sets = Make<IndexedFIDSets, IIndexedFIDSets>();
  for (LONG id = 1; id <= 20; ++id) ASSERT_EQ(sets->Add(id, SetOf(id * 100).get()), S_OK);
  ASSERT_EQ(sets->Add(-1, SetOf(7).get()), S_OK);
  ComPtr<IEnumFIDSet> walk;
  ASSERT_EQ(sets->QueryInterface(IID_IEnumFIDSet, walk.put_void()), S_OK);
  ASSERT_EQ(walk->Reset(), S_OK);
  std::vector<LONG> order;
  LONG classId = 0;
  ComPtr<IFIDSet> set;
  while (walk->Next(&classId, set.put()) == S_OK) {
    ASSERT_TRUE(set);
    if (classId > 0) {
      EXPECT_EQ(FirstId(set.get()), classId * 100);
    }
    order.push_back(classId);
  }
  // -1 is 4,294,967,295 unsigned: bucket 0, after 17.
  EXPECT_EQ(order, (std::vector<LONG>{17, -1, 1, 18, 2,  19, 3,  20, 4,  5, 6,
                                      7,  8,  9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(classId, 0);
  EXPECT_FALSE(set);

  EXPECT_EQ(sets->Add(5, SetOf(55).get()), E_FAIL);
  LONG size = 0;
  EXPECT_EQ(sets->Size(&size), S_OK);
  EXPECT_EQ(size, 21);
  ASSERT_EQ(sets->Find(5, set.put()), S_OK);
  EXPECT_EQ(FirstId(set.get()), 55);
  EXPECT_EQ(sets->Find(99, set.put()), S_FALSE);
  EXPECT_EQ(sets->Remove(5), S_OK);
  EXPECT_EQ(sets->Remove(5), S_FALSE);
  EXPECT_EQ(sets->ReleaseObjects(), S_OK);
  EXPECT_EQ(sets->Size(&size), S_OK);
  EXPECT_EQ(size, 0);
}

TEST(IndexedIDMappingTest, MappingAnswersAndOrder) {
  ComPtr<IIndexedIDMapping> mapping = Make<IndexedIDMapping, IIndexedIDMapping>();
  // 76 and -1 share bucket 76 (4,294,967,295 modulo 83), 1 and 84 bucket 1.
  for (auto [id, mapped] : Pairs{{-1, 10}, {76, 20}, {84, 30}, {1, 40}})
    EXPECT_EQ(mapping->Add(id, mapped), S_OK);
  EXPECT_EQ(mapping->Add(84, 31), E_FAIL);
  LONG mapped = 0;
  EXPECT_EQ(mapping->Find(84, &mapped), S_OK);
  EXPECT_EQ(mapped, 31);
  EXPECT_EQ(mapping->Find(2, &mapped), S_FALSE);

  ComPtr<IEnumIDMapping> walk;
  ASSERT_EQ(mapping->QueryInterface(IID_IEnumIDMapping, walk.put_void()), S_OK);
  walk->Reset();
  Pairs seen;
  LONG id = 0;
  while (walk->Next(&id, &mapped) == S_OK) seen.emplace_back(id, mapped);
  EXPECT_EQ(seen, (Pairs{{1, 40}, {84, 31}, {76, 20}, {-1, 10}}));
  EXPECT_EQ(std::make_pair(id, mapped), std::make_pair(LONG{0}, LONG{0}));

  LONG size = 0;
  EXPECT_EQ(mapping->Remove(76), S_OK);
  EXPECT_EQ(mapping->Remove(76), S_FALSE);
  EXPECT_EQ(mapping->Size(&size), S_OK);
  EXPECT_EQ(size, 3);
}

class IndexedObjectSetTest : public ::testing::Test {
 protected:
  // A new row, held by the test; `destroyed` tells when its last reference went.
  CountedRow* NewRow() {
    flags_.push_back(std::make_unique<bool>(false));
    return new CountedRow(flags_.back().get());
  }
  bool Destroyed(size_t index) const { return *flags_[index]; }

 private:
  std::vector<std::unique_ptr<bool>> flags_;
};

TEST_F(IndexedObjectSetTest, ReferencesAreBalancedAndUnusedRowsCollected) {
  ComPtr<IIndexedObjectSet> pool = Make<IndexedObjectSet, IIndexedObjectSet>();
  CountedRow* kept = NewRow();
  CountedRow* dropped = NewRow();
  CountedRow* replaced = NewRow();
  ASSERT_EQ(pool->Add(1, kept), S_OK);
  ASSERT_EQ(pool->Add(2, dropped), S_OK);
  ASSERT_EQ(pool->Add(3, replaced), S_OK);
  EXPECT_EQ(kept->refs(), 2u);

  // A present ID takes the new row and gives up the old one.
  CountedRow* replacement = NewRow();
  EXPECT_EQ(pool->Add(3, replacement), E_FAIL);
  EXPECT_EQ(replaced->refs(), 1u);
  replaced->Release();
  EXPECT_TRUE(Destroyed(2));

  LONG count = -1;
  ASSERT_EQ(pool->GarbageCollectObjects(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(kept->refs(), 2u);

  dropped->Release();  // the pool holds the only reference now
  replacement->Release();
  EXPECT_FALSE(Destroyed(1));
  ASSERT_EQ(pool->GarbageCollectObjects(&count), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(Destroyed(1));
  EXPECT_TRUE(Destroyed(3));
  ComPtr<IRow> found;
  EXPECT_EQ(pool->Find(2, found.put()), S_FALSE);
  ASSERT_EQ(pool->Find(1, found.put()), S_OK);
  EXPECT_EQ(found.get(), kept);
  found.reset();

  pool.reset();
  EXPECT_EQ(kept->refs(), 1u);
  kept->Release();
}

TEST_F(IndexedObjectSetTest, MergeInMovesRowsAndEmptiesTheOther) {
  ComPtr<IIndexedObjectSet> pool = Make<IndexedObjectSet, IIndexedObjectSet>();
  ComPtr<IIndexedObjectSet> other = Make<IndexedObjectSet, IIndexedObjectSet>();
  CountedRow* mine = NewRow();
  CountedRow* theirs = NewRow();
  CountedRow* clash = NewRow();
  CountedRow* orphan = NewRow();
  pool->Add(1, mine);
  pool->Add(2, clash);
  other->Add(2, theirs);
  other->Add(10008, orphan);  // only `other` will hold it: collected, not moved
  orphan->Release();
  ASSERT_EQ(pool->MergeIn(other.get()), S_OK);
  LONG size = -1;
  other->Size(&size);
  EXPECT_EQ(size, 0);
  pool->Size(&size);
  EXPECT_EQ(size, 2);
  EXPECT_TRUE(Destroyed(3));
  ComPtr<IRow> found;
  ASSERT_EQ(pool->Find(2, found.put()), S_OK);
  EXPECT_EQ(found.get(), theirs);
  found.reset();
  EXPECT_EQ(clash->refs(), 1u);
  EXPECT_EQ(theirs->refs(), 2u);
  EXPECT_EQ(pool->MergeIn(pool.get()), S_OK);  // merging a pool into itself keeps it
  pool->Size(&size);
  EXPECT_EQ(size, 2);

  pool.reset();
  for (CountedRow* row : {mine, theirs, clash}) {
    EXPECT_EQ(row->refs(), 1u);
    row->Release();
  }
}

TEST_F(IndexedObjectSetTest, WalkSurvivesRemovalOfItsEntryAndKeepsThePoolAlive) {
  ComPtr<IIndexedObjectSet> pool = Make<IndexedObjectSet, IIndexedObjectSet>();
  std::vector<CountedRow*> rows;
  // 1, 10008 and 20015 share a bucket; 2 follows in the next one.
  for (LONG id : {1, 10008, 20015, 2}) {
    rows.push_back(NewRow());
    pool->Add(id, rows.back());
  }
  ComPtr<IEnumIndexedObjects> walk;
  ASSERT_EQ(pool->get_IndexedObjects(walk.put()), S_OK);
  std::vector<LONG> seen;
  LONG id = 0;
  ComPtr<IRow> row;
  while (walk->Next(&id, row.put()) == S_OK) {
    seen.push_back(id);
    if (id == 10008) pool->Remove(id, nullptr);  // the entry the walk stands on
  }
  EXPECT_EQ(seen, (std::vector<LONG>{1, 10008, 20015, 2}));
  EXPECT_EQ(id, -1);
  EXPECT_FALSE(row);
  pool.reset();  // the enumerator still holds the pool
  ASSERT_EQ(walk->Reset(), S_OK);
  ASSERT_EQ(walk->Next(&id, row.put()), S_OK);
  EXPECT_EQ(id, 1);
  row.reset();
  walk.reset();
  for (CountedRow* r : rows) {
    EXPECT_EQ(r->refs(), 1u);
    r->Release();
  }
}

}  // namespace

}  // namespace recordkit
