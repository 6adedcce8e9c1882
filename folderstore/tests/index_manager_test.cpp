// The index manager: the kind of a definition, the hand-over of a row
// change's values, row maintenance with its undo and rebuilds, and the three searches.
#include <gtest/gtest.h>

#include <filesystem>

#include <ids/geometry/geometry.h>

#include "index_manager_fixture.h"
#include "indexes/xml_index_proxy.h"

namespace folderstore {
namespace {

TEST_F(IndexManagerTest, TheKindOfADefinitionFollowsItsFieldsAndTheRelease) {
  struct Case {
    std::vector<const wchar_t*> fields;
    LONG major, minor, bugfix;
    bool scratch;
    LONG kind;
  };
  const Case cases[] = {
      {{L"A", L"B"}, 2, 4, -2, false, 6},  // two non-nullable integers at 2.4.-2
      {{L"A", L"B"}, 3, 0, 0, false, 6},
      {{L"A", L"B"}, 2, 3, 0, false, 2},  // an older release
      {{L"A", L"B"}, 2, 3, 0, true, 6},   // unless the workspace is a scratch one
      {{L"A", L"N"}, 3, 0, 0, false, 2},  // one of them nullable
      {{L"A", L"NAME"}, 3, 0, 0, false, 2},
      {{L"NAME", L"SHAPE"}, 3, 0, 0, false, 4},  // the shape field decides, wherever it stands
      {{L"OBJECTID"}, 3, 0, 0, false, 16},
      {{L"NAME"}, 3, 0, 0, false, 2},
      {{L"A", L"B", L"N"}, 3, 0, 0, false, 2},
      {{}, 3, 0, 0, false, 2},  // no fields
  };
  struct ScratchWorkspace : FakeWorkspace {
    using FakeWorkspace::FakeWorkspace;
    bool IsScratch() override { return scratch; }
    bool scratch = false;
  } workspace(folder_.path());
  for (const Case& c : cases) {
    workspace.release[0] = c.major;
    workspace.release[1] = c.minor;
    workspace.release[2] = c.bugfix;
    workspace.scratch = c.scratch;
    auto index = Definition(L"i", c.fields);
    EXPECT_EQ(c.kind, GetIndexType(&workspace, index.get()))
        << c.fields.size() << " fields, release " << c.major << "." << c.minor;
    EXPECT_EQ(c.kind == 4, IsSpatialIndex(index.get()));
  }
}

TEST_F(IndexManagerTest, ValuesAreKeptOnlyForIndexedFieldsInsideTheFieldSet) {
  auto manager = Manager();
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"idx_name", {L"NAME"}).get()));
  Variant text(L"abc");
  EXPECT_EQ(E_FAIL, manager->SetInputValue(-1, text));
  EXPECT_EQ(E_FAIL, manager->SetOutputValue(6, text));
  EXPECT_EQ(S_FALSE, manager->SetInputValue(kA, text));
  EXPECT_EQ(VT_EMPTY, manager->OldValues()[kA].value.vt);
  EXPECT_EQ(S_OK, manager->SetInputValue(kName, text));
  EXPECT_EQ(S_OK, manager->SetOutputValue(kName, text));
  EXPECT_TRUE(text == Variant(manager->OldValues()[kName].value));
  EXPECT_TRUE(text == Variant(manager->NewValues()[kName].value));
  EXPECT_TRUE(manager->HasIndex(kName));
  EXPECT_FALSE(manager->HasIndex(kA));
  EXPECT_EQ(S_OK, manager->ReleaseValues());
  EXPECT_EQ(VT_EMPTY, manager->OldValues()[kName].value.vt);
  EXPECT_EQ(VT_EMPTY, manager->NewValues()[kName].value.vt);
}

TEST_F(IndexManagerTest, TheShapeTravelsAsItsEnvelope) {
  auto manager = Manager();
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"FDO_SHAPE", {L"SHAPE"}).get()));
  // The caller's old value receives the envelope that it fills with the stored extent.
  Variant old;
  EXPECT_EQ(S_OK, manager->SetupInputValue(kShape, old));
  ASSERT_EQ(VT_UNKNOWN, old.vt);
  EXPECT_TRUE(QueryAs<IEnvelope>(old.punkVal));
  Variant untouched;
  EXPECT_EQ(S_OK, manager->SetupInputValue(kName, untouched));
  EXPECT_EQ(VT_EMPTY, untouched.vt);
  // A new geometry is handed over as its envelope.
  auto point = test_support::CreateObject<IPoint>(CLSID_Point);
  point->PutCoords(3, 4);
  Variant shape;
  shape.vt = VT_UNKNOWN;
  shape.punkVal = point.get();
  point->AddRef();
  ASSERT_EQ(S_OK, manager->SetOutputValue(kShape, shape));
  const VARIANT& stored = manager->NewValues()[kShape].value;
  ASSERT_EQ(VT_UNKNOWN, stored.vt);
  auto envelope = QueryAs<IEnvelope>(stored.punkVal);
  ASSERT_TRUE(envelope);
  double xmin = 0, ymax = 0;
  envelope->get_XMin(&xmin);
  envelope->get_YMax(&ymax);
  EXPECT_EQ(3, xmin);
  EXPECT_EQ(4, ymax);
  EXPECT_EQ(S_OK, manager->ReleaseValues());
}

TEST_F(IndexManagerTest, OnlyAnObjectIdIndexCountsAsNoIndexes) {
  auto manager = Manager();
  EXPECT_FALSE(manager->HasIndexes());
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"FDO_OBJECTID", {L"OBJECTID"}, true).get()));
  EXPECT_FALSE(manager->HasIndexes());
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"idx", {L"NAME"}).get()));
  EXPECT_TRUE(manager->HasIndexes());
}

// Three attribute indexes over NAME, A and N, in that order.
class RowMaintenanceTest : public IndexManagerTest {
 protected:
  void SetUp() override {
    IndexManagerTest::SetUp();
    manager_ = Manager();
    for (auto [name, field] : {std::pair{L"i1", L"NAME"}, {L"i2", L"A"}, {L"i3", L"N"}})
      ASSERT_EQ(S_OK, manager_->AddIndex(Definition(name, {field}).get()));
    for (const wchar_t* name : {L"i1", L"i2", L"i3"}) {
      states_.push_back(manager_->Of(name));
      ASSERT_TRUE(states_.back());
      states_.back()->calls.clear();  // the build of the empty table
    }
  }
  void Hand(LONG field, const Variant& value, bool old) {
    Variant copy(value);
    EXPECT_EQ(S_OK,
              old ? manager_->SetInputValue(field, copy) : manager_->SetOutputValue(field, copy));
  }
  std::unique_ptr<TestIndexManager> manager_;
  std::vector<FakeIndexState*> states_;
};

TEST_F(RowMaintenanceTest, AFailedInsertTakesTheEarlierEntriesBackAndStops) {
  states_[1]->insertResult = E_ACCESSDENIED;
  Hand(kName, Variant(L"x"), false);
  Hand(kA, Variant(int32_t{1}), false);
  EXPECT_EQ(E_ACCESSDENIED, manager_->Insert(7));
  EXPECT_EQ(0u, states_[0]->entries.count(7));
  EXPECT_EQ((std::vector<std::string>{"Insert 7", "Delete 7"}), states_[0]->calls);
  EXPECT_TRUE(states_[2]->calls.empty());
  manager_->ReleaseValues();
}

TEST_F(RowMaintenanceTest, ADeleteAsksEveryIndexAndReportsAFailure) {
  for (FakeIndexState* state : states_) state->entries[5] = Variant(int32_t{0});
  states_[1]->deleteResult = E_ACCESSDENIED;
  EXPECT_EQ(E_FAIL, manager_->Delete(5));
  EXPECT_EQ(0u, states_[0]->entries.count(5));
  EXPECT_EQ(1u, states_[1]->entries.count(5));
  EXPECT_EQ(0u, states_[2]->entries.count(5));
}

TEST_F(RowMaintenanceTest, AFailedUpdateTurnsTheEarlierIndexesBack) {
  Hand(kName, Variant(L"old"), true);
  Hand(kName, Variant(L"new"), false);
  states_[0]->entries[3] = Variant(L"old");
  states_[2]->updateResult = E_ACCESSDENIED;
  EXPECT_EQ(E_ACCESSDENIED, manager_->Update(3));
  EXPECT_TRUE(Variant(L"old") == states_[0]->entries[3]);
  EXPECT_EQ((std::vector<std::string>{"Update 3", "Update 3"}), states_[0]->calls);
  // A missing index file is passed over by an update.
  states_[2]->updateResult = kIndexNeedsRebuild;
  EXPECT_EQ(S_OK, manager_->Update(3));
  EXPECT_TRUE(Variant(L"new") == states_[0]->entries[3]);
  manager_->ReleaseValues();
}

TEST_F(RowMaintenanceTest, AMissingIndexIsRebuiltFromTheRowsAndTheLaterIndexesKeepTheRowsValues) {
  // Row 9 is the one being inserted; row 12 is read last by the rebuild.
  manager_->rows = {{9, {{kName, Variant(L"nine")}, {kA, Variant(int32_t{9})}}},
                    {12, {{kName, Variant(L"twelve")}, {kA, Variant(int32_t{12})}}}};
  states_[0]->insertResult = kIndexNeedsRebuild;
  Hand(kName, Variant(L"nine"), false);
  Hand(kA, Variant(int32_t{9}), false);
  ASSERT_EQ(S_OK, manager_->Insert(9));
  EXPECT_TRUE(Variant(L"nine") == states_[0]->entries[9]);
  EXPECT_TRUE(Variant(L"twelve") == states_[0]->entries[12]);
  EXPECT_EQ("Start empty", states_[0]->calls[1]);
  EXPECT_EQ("End", states_[0]->calls.back());
  // The index after the rebuilt one gets row 9's own value, not the last row read.
  EXPECT_TRUE(Variant(int32_t{9}) == states_[1]->entries[9]);
  manager_->ReleaseValues();
}

TEST_F(RowMaintenanceTest, LoadOnlyModeAcceptsOnlyUpdatesOfRowsWithoutIndexedValues) {
  ASSERT_EQ(S_OK, manager_->SetLoadOnlyMode(true));
  EXPECT_EQ("Start keep", states_[0]->calls.back());
  EXPECT_EQ(E_UNEXPECTED, manager_->Delete(1));
  Hand(kName, Variant(L"had one"), true);
  EXPECT_EQ(E_UNEXPECTED, manager_->Update(1));
  manager_->ReleaseValues();
  Variant null;
  null.vt = VT_NULL;
  Hand(kName, null, true);
  Hand(kName, Variant(L"new"), false);
  EXPECT_EQ(S_OK, manager_->Update(1));
  EXPECT_EQ("Insert 1", states_[0]->calls.back());
  manager_->ReleaseValues();
  ASSERT_EQ(S_OK, manager_->SetLoadOnlyMode(false));
  EXPECT_EQ("End", states_[2]->calls.back());
}

TEST_F(IndexManagerTest, LoadOnlyUpdatesLookAtWhetherTheOldShapeIsEmpty) {
  auto manager = Manager();
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"FDO_SHAPE", {L"SHAPE"}).get()));
  ASSERT_EQ(S_OK, manager->SetLoadOnlyMode(true));
  for (bool empty : {true, false}) {
    auto point = test_support::CreateObject<IPoint>(CLSID_Point);
    if (!empty) point->PutCoords(1, 2);
    Variant old;
    old.vt = VT_UNKNOWN;
    old.punkVal = point.get();
    point->AddRef();
    ASSERT_EQ(S_OK, manager->SetInputValue(kShape, old));
    EXPECT_EQ(empty ? S_OK : E_UNEXPECTED, manager->Update(4)) << empty;
    manager->ReleaseValues();
  }
  manager->SetLoadOnlyMode(false);
}

TEST_F(RowMaintenanceTest, AttributeSearchesIntersectTheSetsThatCome) {
  ComPtr<IFIDSet> found;
  // No index answers: no set.
  ASSERT_EQ(S_OK, manager_->SearchAttributeIndex(nullptr, found.put()));
  EXPECT_FALSE(found);
  states_[0]->searchResults = {S_OK};
  states_[0]->searchIds = {1, 2, 3};
  states_[1]->searchResults = {E_ACCESSDENIED};  // a failed answer is passed over
  states_[2]->searchResults = {S_OK};
  states_[2]->searchIds = {2, 3, 4};
  ASSERT_EQ(S_OK, manager_->SearchAttributeIndex(nullptr, found.put()));
  ASSERT_TRUE(found);
  LONG count = 0;
  found->Count(&count);
  EXPECT_EQ(2, count);
  VARIANT_BOOL has = VARIANT_FALSE;
  found->Find(2, &has);
  EXPECT_EQ(VARIANT_TRUE, has);
  // A missing index is rebuilt and asked again.
  states_[1]->searchResults = {kIndexNeedsRebuild, S_OK};
  states_[1]->searchIds = {3};
  ASSERT_EQ(S_OK, manager_->SearchAttributeIndex(nullptr, found.put()));
  found->Count(&count);
  EXPECT_EQ(1, count);
  EXPECT_EQ("End", states_[1]->calls[states_[1]->calls.size() - 2]);
}

TEST_F(IndexManagerTest, SpatialSearchesNeedASpatialIndexAndRebuildAMissingOne) {
  auto manager = Manager();
  ComPtr<IFIDSet> found;
  EXPECT_EQ(E_FAIL, manager->SearchSpatialIndex(nullptr, found.put()));
  EXPECT_EQ(-1, manager->SpatialIndexVersion());
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"FDO_SHAPE", {L"SHAPE"}).get()));
  EXPECT_EQ(2, manager->SpatialIndexVersion());
  FakeIndexState* grid = manager->Of(L"FDO_SHAPE");
  ASSERT_TRUE(grid);
  manager->rows = {{4, {}, {0, 0, 1, 1}}};
  grid->searchResults = {kIndexNeedsRebuild, S_OK};
  grid->searchIds = {4};
  ASSERT_EQ(S_OK, manager->SearchSpatialIndex(nullptr, found.put()));
  ASSERT_TRUE(found);
  LONG count = 0;
  found->Count(&count);
  EXPECT_EQ(1, count);
  // The rebuild handed the grid the row's extent.
  EXPECT_EQ(1u, grid->entries.count(4));
  ASSERT_EQ(VT_UNKNOWN, grid->entries[4].vt);
  double xmax = 0;
  QueryAs<IEnvelope>(grid->entries[4].punkVal)->get_XMax(&xmax);
  EXPECT_EQ(1, xmax);
  grid->searchResults = {E_ACCESSDENIED};
  EXPECT_EQ(E_ACCESSDENIED, manager->SearchSpatialIndex(nullptr, found.put()));
  EXPECT_FALSE(found);
}

TEST_F(IndexManagerTest, AnXmlSearchMakesOneAdapterPerFieldAndLeavesTheRowsToTheQuery) {
  auto manager = Manager();
  ComPtr<IFIDSet> found;
  EXPECT_EQ(E_FAIL, manager->SearchXMLIndex(L"MISSING", nullptr, found.put()));
  // No XML index exists: the candidates are every row, to be tested against the query.
  EXPECT_EQ(S_FALSE, manager->SearchXMLIndex(L"NAME", nullptr, found.put()));
  EXPECT_FALSE(found);
  IndexInfo* adapter = manager->FindInfo(L"name");
  ASSERT_TRUE(adapter);
  EXPECT_EQ(5, adapter->GetType());
  EXPECT_FALSE(adapter->IsSpatial());
  EXPECT_EQ(std::vector<LONG>{kName}, adapter->GetFieldIndexes());
  EXPECT_EQ(S_FALSE, manager->SearchXMLIndex(L"Name", nullptr, found.put()));
  EXPECT_EQ(adapter, manager->FindInfo(L"NAME"));
  // It is not one of the indexes that row changes reach.
  EXPECT_EQ(0, manager->InfoCount());
  EXPECT_FALSE(manager->HasIndex(kName));
}

TEST_F(IndexManagerTest, MinimaAndMaximaComeFromTheFieldsIndex) {
  auto manager = Manager();
  Variant value;
  EXPECT_EQ(E_FAIL, manager->GetMinValue(L"NAME", value));
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"i", {L"NAME"}).get()));
  EXPECT_EQ(E_NOTIMPL, manager->GetMaxValue(L"name", value));  // the fake keeps the default
}

TEST_F(IndexManagerTest, CollectionWideOperationsVisitEveryIndex) {
  auto manager = Manager();
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"i1", {L"NAME"}).get()));
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"i2", {L"A"}).get()));
  FakeIndexState* first = manager->Of(L"i1");
  FakeIndexState* second = manager->Of(L"i2");
  first->entries[1] = Variant(L"x");
  first->calls.clear();
  EXPECT_EQ(S_OK, manager->TruncateIndexes());
  EXPECT_TRUE(first->entries.empty());
  EXPECT_EQ((std::vector<std::string>{"Start empty", "End"}), first->calls);
  EXPECT_EQ(S_OK, manager->CloseIndexes());
  EXPECT_EQ(S_OK, manager->RefreshIndexCaches());
  EXPECT_EQ("RefreshCache", second->calls.back());
  EXPECT_EQ("CloseIndex", second->calls[second->calls.size() - 2]);
  EXPECT_FALSE(manager->IndexesNeedUpgrade());
}

}  // namespace
}  // namespace folderstore

namespace folderstore {
namespace {

// The manager with its own index objects: an attribute B-tree file and the object-ID index.
TEST_F(IndexManagerTest, AttributeAndObjectIdIndexesKeepTheRowsHandedOver) {
  const std::wstring tablePath = PathOf(L"b00000009.gdbtable");
  IndexManager manager(&workspace_, table_.get(), String(L"t"), String(tablePath.c_str()));
  auto index = Definition(L"ix", {L"NAME"});
  ASSERT_EQ(S_OK, manager.AddIndex(index.get()));
  ASSERT_EQ(S_OK, manager.AddIndex(Definition(L"FDO_OBJECTID", {L"OBJECTID"}, true).get()));
  const std::string atx = folder_.path() + "/b00000009.ix.atx";
  EXPECT_TRUE(std::filesystem::exists(atx));
  EXPECT_EQ(IndexManager::ObjectIdIndex, manager.InfoAt(1)->GetType());
  for (auto [id, text] : {std::pair{4, L"pear"}, {2, L"apple"}, {9, L"quince"}}) {
    Variant value(text);
    ASSERT_EQ(S_OK, manager.SetOutputValue(kName, value));
    ASSERT_EQ(S_OK, manager.Insert(id));
    manager.ReleaseValues();
  }
  Variant low, high;
  ASSERT_EQ(S_OK, manager.GetMinValue(L"name", low));
  ASSERT_EQ(S_OK, manager.GetMaxValue(L"NAME", high));
  EXPECT_TRUE(Variant(L"apple") == low);
  EXPECT_TRUE(Variant(L"quince") == high);
  Variant old(L"apple");
  ASSERT_EQ(S_OK, manager.SetInputValue(kName, old));
  ASSERT_EQ(S_OK, manager.Delete(2));
  manager.ReleaseValues();
  ASSERT_EQ(S_OK, manager.GetMinValue(L"name", low));
  EXPECT_TRUE(Variant(L"pear") == low);
  ASSERT_EQ(S_OK, manager.DeleteIndex(index.get()));
  EXPECT_FALSE(std::filesystem::exists(atx));
  EXPECT_EQ(E_FAIL, manager.GetMinValue(L"name", low));
}

}  // namespace
}  // namespace folderstore

namespace folderstore {
namespace {

// The XML column index adapter forwards to an XML index that reports that none exists; null XML
// values never reach it.
TEST(XMLIndexProxyTest, NullValuesAreNotIndexedAndEverythingElseReachesTheXmlIndex) {
  XMLIndexProxy proxy(nullptr, String(L"t"), String(L"OBJECTID"), 1, nullptr);
  EXPECT_EQ(5, proxy.GetType());
  EXPECT_FALSE(proxy.IsSpatial());
  EXPECT_EQ(S_OK, proxy.AddField(3, nullptr));
  EXPECT_EQ(std::vector<LONG>{1}, proxy.GetFieldIndexes());
  tagFieldValue null[2]{}, text[2]{};
  null[1].value.vt = VT_NULL;
  text[1].value.vt = VT_BSTR;
  text[1].value.bstrVal = SysAllocString(L"<a/>");
  struct Case {
    const char* what;
    HRESULT result;
    HRESULT expected;
  };
  const Case cases[] = {
      {"insert null", proxy.Insert(1, null), S_FALSE},
      {"delete null", proxy.Delete(1, null), S_FALSE},
      {"insert", proxy.Insert(1, text), E_NOTIMPL},
      {"delete", proxy.Delete(1, text), E_NOTIMPL},
      {"update", proxy.Update(1, text, text), E_NOTIMPL},
      {"update from null: an insert", proxy.Update(1, null, text), E_NOTIMPL},
      {"update to null: a delete", proxy.Update(1, text, null), E_NOTIMPL},
      {"update null to null: a skipped insert", proxy.Update(1, null, null), S_FALSE},
      {"start", proxy.StartLoadOnlyMode(IndexInfo::StartEmpty), E_NOTIMPL},
      {"truncate", proxy.Truncate(), E_NOTIMPL},
      {"delete index", proxy.DeleteIndex(), E_NOTIMPL},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.result) << c.what;
  EXPECT_EQ(S_OK, proxy.CloseIndex());
  EXPECT_EQ(S_OK, proxy.RefreshCache());
  EXPECT_EQ(S_OK, proxy.EndLoadOnlyMode());
  ComPtr<IFIDSet> found;
  EXPECT_EQ(E_NOTIMPL, proxy.Search(static_cast<XPathQuery*>(nullptr), found.put()));
  XMLIndexProxy unbound(nullptr, String(L"t"), String(L"OBJECTID"), -1, nullptr);
  EXPECT_EQ(S_FALSE, unbound.Insert(1, text));
  EXPECT_EQ(S_FALSE, unbound.Update(1, text, text));
  VariantClear(&text[1].value);
}

}  // namespace
}  // namespace folderstore
