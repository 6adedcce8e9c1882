// The object ID set: membership answers, ascending walks, the set algebra against sets of every
// kind and order, copies and comparison, the stream form and the XML form through a real document.
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/version_support.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

#include "error_test_support.h"
#include "id_set_test_support.h"

namespace recordkit {

namespace {

using Ids = std::vector<LONG>;

class FIDSetTest : public IdSetTest {
 protected:
  static std::string Saved(IFIDSet* set, BOOL clearDirty = TRUE) {
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateMemoryStream(stream.put()), S_OK);
    EXPECT_EQ(QueryAs<IPersistStream>(set)->Save(stream.get(), clearDirty), S_OK);
    return Contents(stream.get());
  }
  static std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
  }
};

TEST_F(FIDSetTest, MembershipAnswersAndAscendingWalk) {
  ComPtr<IFIDSet> set = NewFIDSet({});
  EXPECT_EQ(set->Add(5), S_OK);
  EXPECT_EQ(set->Add(5), S_FALSE);
  EXPECT_EQ(set->Add(0), S_OK);
  TakeThreadError();  // what earlier work left on the thread
  EXPECT_EQ(set->Add(-1), GDB_E_NEGATIVE_OBJECT_ID);
  // The refusal is chained as the thread's error for the ID set interface.
  std::vector<RecordView> records = ReadRecords(TakeThreadError().get());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].code, GDB_E_NEGATIVE_OBJECT_ID);
  EXPECT_TRUE(records[0].iid == IID_IFIDSet);
  LONG count = 0;
  EXPECT_EQ(set->Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(set->Delete(7), S_FALSE);
  EXPECT_EQ(set->Delete(-7), S_FALSE);
  EXPECT_EQ(set->Delete(0), S_OK);
  VARIANT_BOOL found = VARIANT_TRUE;
  EXPECT_EQ(set->Find(-7, &found), S_OK);
  EXPECT_EQ(found, VARIANT_FALSE);
  EXPECT_EQ(set->Find(5, &found), S_OK);
  EXPECT_EQ(found, VARIANT_TRUE);
  EXPECT_EQ(set->Count(nullptr), E_POINTER);

  ComPtr<IFIDSet> walk = NewFIDSet({9, 2, 7, 2147483647});
  LONG id = 0;
  Ids seen;
  while (walk->Next(&id) == S_OK) seen.push_back(id);
  EXPECT_EQ(seen, (Ids{2, 7, 9, 2147483647}));
  EXPECT_EQ(id, -1);
  // Past the end the walk keeps answering the end until it is reset.
  EXPECT_EQ(walk->Next(&id), S_FALSE);
  EXPECT_EQ(walk->Reset(), S_OK);
  EXPECT_EQ(walk->Next(&id), S_OK);
  EXPECT_EQ(id, 2);
}

TEST_F(FIDSetTest, EnumeratorSeesLiveMembersAndKeepsItsSetAlive) {
  ComPtr<IFIDSet> set = NewFIDSet({1, 20});
  ComPtr<IEnumIDs> walk;
  ASSERT_EQ(QueryAs<IFIDSet2>(set.get())->get_IDs(walk.put()), S_OK);
  LONG id = 0;
  ASSERT_EQ(walk->Next(&id), S_OK);
  EXPECT_EQ(id, 1);
  set->Add(10);
  set->Delete(20);
  set.reset();  // the enumerator holds the set from here on
  ASSERT_EQ(walk->Next(&id), S_OK);
  EXPECT_EQ(id, 10);
  EXPECT_EQ(walk->Next(&id), S_FALSE);
  EXPECT_EQ(id, -1);
}

TEST_F(FIDSetTest, SetAlgebraWithPartnersOfEveryKindAndOrder) {
  struct Case {
    const char* name;
    HRESULT (IFIDSetOperator::*op)(IFIDSet*, IFIDSet**);
    Ids expected;
  };
  const Case cases[] = {
      {"union", &IFIDSetOperator::Union, {1, 2, 3, 4}},
      {"intersect", &IFIDSetOperator::Intersect, {2, 3}},
      {"difference", &IFIDSetOperator::Difference, {1}},
      {"symmetric difference", &IFIDSetOperator::SymmetricDifference, {1, 4}},
  };
  // The same partner {2, 3, 4} as a FIDSet, as a record-number set, and as a foreign set that
  // yields its IDs backwards and repeated.
  ComPtr<IFIDSet> partners[] = {NewFIDSet({2, 3, 4}), nullptr, ListedIdSet::Make({4, 3, 2, 4})};
  partners[1] = QueryAs<IFIDSet>(NewRecordNumberSet(0, 10, {2, 3, 4}).get());
  ComPtr<IFIDSet> self = NewFIDSet({1, 2, 3});
  ComPtr<IFIDSetOperator> op = QueryAs<IFIDSetOperator>(self.get());
  for (const Case& c : cases) {
    for (size_t p = 0; p < std::size(partners); ++p) {
      SCOPED_TRACE(std::string(c.name) + " with partner " + std::to_string(p));
      ComPtr<IFIDSet> result;
      ASSERT_EQ(((*op).*c.op)(partners[p].get(), result.put()), S_OK);
      EXPECT_EQ(IdsOf(result.get()), c.expected);
      EXPECT_EQ(QueryAs<IPersistStream>(result.get())->IsDirty(), S_FALSE);
    }
  }
  EXPECT_EQ(IdsOf(self.get()), (Ids{1, 2, 3}));

  // An empty partner; the inputs' own positions do not move.
  ComPtr<IFIDSet> empty = NewFIDSet({});
  LONG id = 0;
  ASSERT_EQ(self->Next(&id), S_OK);
  ComPtr<IFIDSet> result;
  ASSERT_EQ(op->Union(empty.get(), result.put()), S_OK);
  EXPECT_EQ(IdsOf(result.get()), (Ids{1, 2, 3}));
  ASSERT_EQ(op->Intersect(empty.get(), result.put()), S_OK);
  EXPECT_EQ(IdsOf(result.get()), Ids{});
  ASSERT_EQ(op->Difference(empty.get(), result.put()), S_OK);
  EXPECT_EQ(IdsOf(result.get()), (Ids{1, 2, 3}));
  ASSERT_EQ(self->Next(&id), S_OK);
  EXPECT_EQ(id, 2);
}

TEST_F(FIDSetTest, SetAlgebraRefusals) {
  ComPtr<IFIDSetOperator> op = QueryAs<IFIDSetOperator>(NewFIDSet({1}).get());
  ComPtr<IFIDSet> result;
  EXPECT_EQ(op->Union(nullptr, result.put()), E_POINTER);
  EXPECT_EQ(op->Union(NewFIDSet({}).get(), nullptr), E_POINTER);
  // A set without IFIDSet2: the walk cannot be had without moving the partner.
  struct PlainSet final : IFIDSet {
    HRESULT QueryInterface(REFIID riid, void** object) override {
      *object = nullptr;
      if (riid != IID_IUnknown && riid != IID_IFIDSet) return E_NOINTERFACE;
      *object = this;
      return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Add(LONG) override { return S_OK; }
    HRESULT Delete(LONG) override { return S_OK; }
    HRESULT Find(LONG, VARIANT_BOOL*) override { return S_OK; }
    HRESULT Next(LONG*) override { return S_FALSE; }
    HRESULT Reset() override { return S_OK; }
    HRESULT Count(LONG*) override { return S_OK; }
    HRESULT SetEmpty() override { return S_OK; }
  } plain;
  EXPECT_EQ(op->Intersect(&plain, result.put()), E_FAIL);
  EXPECT_FALSE(result);
}

TEST_F(FIDSetTest, CloneAssignAndComparison) {
  ComPtr<IFIDSet> source = NewFIDSet({3, 1, 2});
  ComPtr<IClone> original = QueryAs<IClone>(source.get());
  ComPtr<IClone> copy;
  ASSERT_EQ(original->Clone(copy.put()), S_OK);
  EXPECT_EQ(IdsOf(copy.get()), (Ids{1, 2, 3}));
  EXPECT_EQ(QueryAs<IPersistStream>(copy.get())->IsDirty(), S_OK);
  LONG id = 0;
  EXPECT_EQ(source->Next(&id), S_FALSE);  // Assign walked the source to its end

  VARIANT_BOOL answer = VARIANT_FALSE;
  EXPECT_EQ(original->IsEqual(copy.get(), &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);
  EXPECT_EQ(original->IsIdentical(copy.get(), &answer), S_FALSE);
  EXPECT_EQ(answer, VARIANT_FALSE);
  EXPECT_EQ(original->IsIdentical(original.get(), &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);

  QueryAs<IFIDSet>(copy.get())->Delete(3);
  QueryAs<IFIDSet>(copy.get())->Add(4);
  EXPECT_EQ(original->IsEqual(copy.get(), &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_FALSE);

  // Assign replaces the members, also from a record-number set; assigning a set to itself keeps
  // them.
  ComPtr<IFIDSet> collected = NewFIDSet({100});
  ASSERT_EQ(
      QueryAs<IClone>(collected.get())->Assign(QueryAs<IClone>(NewFIDSet({8, 6}).get()).get()),
      S_OK);
  EXPECT_EQ(IdsOf(collected.get()), (Ids{6, 8}));
  ComPtr<IRecordNumberSet> numbers = NewRecordNumberSet(0, 5, {1});
  EXPECT_EQ(original->Assign(QueryAs<IClone>(numbers.get()).get()), S_OK);
  EXPECT_EQ(IdsOf(original.get()), (Ids{1}));
  EXPECT_EQ(original->Assign(nullptr), E_POINTER);
  ASSERT_EQ(QueryAs<IClone>(collected.get())->Assign(QueryAs<IClone>(collected.get()).get()), S_OK);
  EXPECT_EQ(IdsOf(collected.get()), (Ids{6, 8}));
  original = QueryAs<IClone>(NewFIDSet({1, 2, 3}).get());
  EXPECT_EQ(IdsOf(original.get()), (Ids{1, 2, 3}));
}

TEST_F(FIDSetTest, StreamForm) {
  // The empty set: version 1 and a count of 0; loading it back leaves the set unchanged.
  ComPtr<IFIDSet> empty = NewFIDSet({});
  EXPECT_EQ(Saved(empty.get()), Bytes({1, 0, 0, 0, 0, 0}));
  ComPtr<IFIDSet> set = NewFIDSet({258, 1});
  EXPECT_EQ(QueryAs<IPersistStream>(set.get())->IsDirty(), S_OK);
  std::string bytes = Saved(set.get());
  EXPECT_EQ(bytes, Bytes({1, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 1, 0, 0}));
  EXPECT_EQ(QueryAs<IPersistStream>(set.get())->IsDirty(), S_FALSE);

  struct LoadCase {
    const char* name;
    std::string bytes;
    HRESULT expected;
    Ids members;
  };
  const LoadCase loads[] = {
      {"written form", bytes, S_OK, {1, 258}},
      {"version 2", Bytes({2, 0, 0, 0, 0, 0}), E_FAIL, {}},
      {"negative count", Bytes({1, 0, 0xFF, 0xFF, 0xFF, 0xFF}), S_OK, {}},
      {"count beyond the data", Bytes({1, 0, 3, 0, 0, 0, 7, 0, 0, 0}), E_FAIL, {}},
      {"huge count", Bytes({1, 0, 0xFF, 0xFF, 0xFF, 0x7F}), E_FAIL, {}},
      {"short version", Bytes({1}), E_FAIL, {}},
  };
  for (const LoadCase& load : loads) {
    SCOPED_TRACE(load.name);
    ComPtr<IFIDSet> loaded = NewFIDSet({42});
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(loaded.get());
    EXPECT_EQ(persist->Load(StreamOf(load.bytes).get()), load.expected);
    if (load.expected == S_OK) {
      EXPECT_EQ(IdsOf(loaded.get()), load.members);
      EXPECT_EQ(persist->IsDirty(), S_FALSE);
    }
  }

  // Nothing at all is written for the first document release.
  ComPtr<IObjectStream> objectStream;
  ASSERT_EQ(CreateMemoryStream(objectStream.put()), S_OK);
  ASSERT_EQ(objectStream->put_DocumentVersion(ovixTarvolaVersion0), S_OK);
  ComPtr<IStream> stream = QueryAs<IStream>(objectStream.get());
  EXPECT_EQ(QueryAs<IPersistStream>(set.get())->Save(stream.get(), TRUE), S_OK);
  EXPECT_EQ(Contents(stream.get()), "");
  ComPtr<IDocumentVersionSupport> support = QueryAs<IDocumentVersionSupport>(set.get());
  VARIANT_BOOL supported = VARIANT_TRUE;
  EXPECT_EQ(support->IsSupportedAtVersion(ovixTarvolaVersion0, &supported), S_OK);
  EXPECT_EQ(supported, VARIANT_FALSE);
  EXPECT_EQ(support->IsSupportedAtVersion(ovixTarvolaVersion1, &supported), S_OK);
  EXPECT_EQ(supported, VARIANT_TRUE);
}

TEST_F(FIDSetTest, XmlFormThroughADocument) {
  ComPtr<IFIDSet> set = NewFIDSet({30, 4, 17});
  HRESULT written = E_FAIL;
  std::string text = test_support::WriteXmlText(set.get(), &written);
  ASSERT_EQ(written, S_OK);
  EXPECT_NE(text.find("FIDArray"), std::string::npos) << text;
  EXPECT_NE(text.find("ArrayOfInt"), std::string::npos) << text;
  EXPECT_NE(text.find("FIDSet"), std::string::npos) << text;

  ComPtr<IUnknown> read;
  ASSERT_EQ(test_support::ReadXmlText(text, &read), S_OK);
  EXPECT_EQ(IdsOf(read.get()), (Ids{4, 17, 30}));
}

}  // namespace

}  // namespace recordkit
