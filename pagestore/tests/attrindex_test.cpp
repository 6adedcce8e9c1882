#include <pagestore/mtree_index.h>
#include <pagestore/mtree_index_builder.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/id_sets.h>
#include <platform/com_ptr.h>
#include <test_support/registered_libraries.h>
#include <test_support/temp_registry.h>

#include "ng_files.h"

namespace pagestore {
namespace {

using Builder = MTreeIndexBuilder;

VARIANT Long(int32_t v) {
  VARIANT out{};
  out.vt = VT_I4;
  out.lVal = v;
  return out;
}
VARIANT Text(const wchar_t* v) {
  VARIANT out{};
  out.vt = VT_BSTR;
  out.bstrVal = const_cast<wchar_t*>(v);
  return out;
}
uint32_t BigWord(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes.at(at)) << 24 | bytes.at(at + 1) << 16 |
         bytes.at(at + 2) << 8 | bytes.at(at + 3);
}
std::set<int32_t> Ids(IFIDSet* set) {
  std::set<int32_t> out;
  LONG id = -1;
  set->Reset();
  while (set->Next(&id) == S_OK) out.insert(id);
  return out;
}

class AttrIndexTest : public ::testing::Test {
 protected:
  std::string path(const char* name = "t.v.atx") const { return folder_.path() + "/" + name; }
  std::wstring wpath(const char* name = "t.v.atx") const { return ng_files::Wide(path(name)); }
  test_support::TempFolder folder_;
};

// The index as its store uses it: with fields and ID sets of the data-access library.
class AttrIndexSearchTest : public AttrIndexTest {
 protected:
  // A field of the data-access library with its type, length, precision and scale.
  ComPtr<IField> Field(ovixFieldType type, LONG length = 0, LONG precision = 0, LONG scale = 0) {
    ComPtr<IFieldEdit> field;
    EXPECT_EQ(CoCreateInstance(CLSID_Field, nullptr, CLSCTX_INPROC_SERVER, IidOf<IFieldEdit>(),
                               field.put_void()),
              S_OK);
    if (!field) return nullptr;
    EXPECT_EQ(field->put_Name(BString(L"v")), S_OK);
    EXPECT_EQ(field->put_Type(type), S_OK);
    if (length) {
      EXPECT_EQ(field->put_Length(length), S_OK);
    }
    if (precision) {
      EXPECT_EQ(field->put_Precision(precision), S_OK);
    }
    if (scale) {
      EXPECT_EQ(field->put_Scale(scale), S_OK);
    }
    return QueryAs<IField>(field.get());
  }
  static ComPtr<IFIDSet> NewIds() {
    ComPtr<IFIDSet> ids;
    EXPECT_EQ(CoCreateInstance(CLSID_FIDSet, nullptr, CLSCTX_INPROC_SERVER, IidOf<IFIDSet>(),
                               ids.put_void()),
              S_OK);
    return ids;
  }
  test_support::TempRegistry registry_;
  test_support::RegisteredLibraries libraries_{"ovix_recordkit"};
};

TEST_F(AttrIndexTest, CapacityFollowsTheKeySize) {
  struct {
    int32_t keySize, capacity;
  } cases[] = {{2, 253}, {4, 253}, {8, 167}, {10, 125}};
  for (auto c : cases) EXPECT_EQ(c.capacity, Builder::Capacity(c.keySize)) << c.keySize;
}

TEST_F(AttrIndexTest, EmptyBuildIsOneZeroLeaf) {
  Builder builder;
  ASSERT_TRUE(builder.Init(wpath(), FieldInteger, 4, Builder::MapNative));
  ASSERT_TRUE(builder.Write());
  EXPECT_EQ(std::vector<uint8_t>(2048, 0), ng_files::ReadAll(path()));
  EXPECT_FALSE(builder.Write());  // the sort is used up
}

TEST_F(AttrIndexTest, OneMoreThanANodeMakesTwoLeavesAndARoot) {
  Builder builder;
  ASSERT_TRUE(builder.Init(wpath(), FieldInteger, 4, Builder::MapNative));
  // Equal values, ids given out of order: they are ordered by id within and across leaves.
  for (int32_t id = 254; id >= 1; --id)
    ASSERT_TRUE(builder.InsertEntry(id, Long(id <= 200 ? 7 : id)));
  VARIANT null{};
  null.vt = VT_NULL;
  EXPECT_TRUE(builder.InsertEntry(999, null));
  VARIANT boolean{};
  boolean.vt = VT_BOOL;
  EXPECT_FALSE(builder.InsertEntry(998, boolean));
  ASSERT_TRUE(builder.Write());
  std::vector<uint8_t> bytes = ng_files::ReadAll(path());
  ASSERT_EQ(3u * 2048, bytes.size());
  const size_t keys = 16 + 4 * 253;
  EXPECT_EQ(2u, BigWord(bytes, 0));  // first leaf: next node 2
  EXPECT_EQ(253u, BigWord(bytes, 4));
  EXPECT_EQ(0u, BigWord(bytes, 8));   // slot 0 marks a leaf
  EXPECT_EQ(1u, BigWord(bytes, 12));  // record id of key 0
  EXPECT_EQ(7u, BigWord(bytes, keys));
  EXPECT_EQ(253u, BigWord(bytes, 8 + 4 * 253));
  EXPECT_EQ(0u, BigWord(bytes, 2048));  // second leaf: last of its level
  EXPECT_EQ(1u, BigWord(bytes, 2048 + 4));
  EXPECT_EQ(254u, BigWord(bytes, 2048 + 12));
  EXPECT_EQ(1u, BigWord(bytes, 4096 + 4));  // root: one key
  EXPECT_EQ(1u, BigWord(bytes, 4096 + 8));
  EXPECT_EQ(2u, BigWord(bytes, 4096 + 12));
  EXPECT_EQ(253u, BigWord(bytes, 4096 + keys));  // the first leaf's last key
}

TEST_F(AttrIndexTest, TextAndDateKeys) {
  {
    Builder builder;
    ASSERT_TRUE(builder.Init(wpath("s.atx"), FieldString, 5, Builder::MapNative));
    ASSERT_TRUE(builder.InsertEntry(1, Text(L"abcdefgh")));
    ASSERT_TRUE(builder.InsertEntry(2, Text(L"ab")));
    EXPECT_FALSE(builder.InsertEntry(3, Long(4)));
    ASSERT_TRUE(builder.Write());
    std::vector<uint8_t> bytes = ng_files::ReadAll(path("s.atx"));
    size_t keys = 16 + 4 * Builder::Capacity(5);
    EXPECT_EQ("ab   abcde", std::string(bytes.begin() + static_cast<long>(keys),
                                        bytes.begin() + static_cast<long>(keys) + 10));
  }
  Builder builder;
  ASSERT_TRUE(builder.Init(wpath("d.atx"), FieldDate, 8, Builder::MapDateText));
  VARIANT date{};
  date.vt = VT_DATE;
  date.date = 36526.75;
  ASSERT_TRUE(builder.InsertEntry(1, date));
  ASSERT_TRUE(builder.Write());
  std::vector<uint8_t> bytes = ng_files::ReadAll(path("d.atx"));
  size_t keys = 16 + 4 * 167;
  EXPECT_EQ("   36526", std::string(bytes.begin() + static_cast<long>(keys),
                                    bytes.begin() + static_cast<long>(keys) + 8));
  Builder refused;
  EXPECT_FALSE(refused.Init(wpath("x.atx"), FieldDate, 8, Builder::MapRefused));
}

// Builds an index of small integers with the builder, then searches it through MTreeIndex and
// changes it through the engine; every answer is checked against the values themselves.
TEST_F(AttrIndexSearchTest, BuiltIndexesAreSearchedAndUpdatedByTheEngine) {
  ASSERT_EQ(libraries_.registered(), S_OK);
  std::map<int32_t, int16_t> values;
  ComPtr<IField> field = Field(ovixFieldTypeSmallInteger);
  {
    MTreeIndex index;
    ASSERT_EQ(S_OK, index.Create(wpath(), field.get(), true));
    EXPECT_EQ(MTreeIndex::ModeBulk, index.GetMode());
    EXPECT_EQ(E_FAIL, index.Open(wpath(), field.get(), MTreeIndex::ModeBulk));
    for (int32_t id = 1; id <= 3000; ++id) {
      values[id] = static_cast<int16_t>((id * 37) % 500 - 250);
      VARIANT v{};
      v.vt = VT_I2;
      v.iVal = values[id];
      ASSERT_EQ(S_OK, index.InsertEntry(v, id));
    }
    index.Close();  // writes the file
  }
  MTreeIndex index;
  ASSERT_EQ(S_OK, index.Open(wpath(), field.get(), MTreeIndex::ModeCreated));
  auto expect = [&](std::vector<VARIANT> args, ovixSQLPredicates predicate,
                    bool (*test)(int32_t value)) {
    std::vector<VARIANT*> pointers;
    for (VARIANT& v : args) pointers.push_back(&v);
    ComPtr<IFIDSet> ids = NewIds();
    ASSERT_EQ(S_OK, index.Search(pointers.data(), static_cast<int32_t>(pointers.size()), predicate,
                                 ids.get()));
    std::set<int32_t> want;
    for (auto [id, v] : values)
      if (test(v)) want.insert(id);
    EXPECT_EQ(want, Ids(ids.get()));
  };
  expect({Long(-17)}, ovixSQLPredicateEQ, [](int32_t v) { return v == -17; });
  expect({Long(100)}, ovixSQLPredicateGT, [](int32_t v) { return v > 100; });
  expect({Long(-3), Long(3)}, ovixSQLPredicateNotBetween,
         [](int32_t v) { return v < -3 || v > 3; });
  expect({Long(3), Long(1), Long(2)}, ovixSQLPredicateIN,
         [](int32_t v) { return v >= 1 && v <= 3; });
  expect({Long(1), Long(2)}, ovixSQLPredicateNotIN, [](int32_t v) { return v != 1 && v != 2; });

  // Updates through the engine keep the answers right.
  VARIANT v{};
  v.vt = VT_I2;
  v.iVal = values[10];
  ASSERT_EQ(S_OK, index.DeleteEntry(v, 10));
  values.erase(10);
  v.iVal = -17;
  ASSERT_EQ(S_OK, index.InsertEntry(v, 5000));
  values[5000] = -17;
  expect({Long(-17)}, ovixSQLPredicateEQ, [](int32_t value) { return value == -17; });
  expect({Long(-250)}, ovixSQLPredicateLE, [](int32_t value) { return value <= -250; });

  MTreeIndex readOnly;
  ASSERT_EQ(S_OK, readOnly.Open(wpath(), field.get(), MTreeIndex::ModeClosed));
  EXPECT_EQ(E_FAIL, readOnly.InsertEntry(v, 6000));
}

TEST_F(AttrIndexSearchTest, SearchRulesOfTheAttributeIndex) {
  ASSERT_EQ(libraries_.registered(), S_OK);
  MTreeIndex index;
  ASSERT_EQ(S_OK, index.Create(wpath(), Field(ovixFieldTypeString, 8).get(), false));
  const wchar_t* words[] = {L"abc", L"abd", L"ab", L"acb", L"b", L"xab"};
  for (int32_t i = 0; i < 6; ++i) ASSERT_EQ(S_OK, index.InsertEntry(Text(words[i]), i + 1));
  ComPtr<IFIDSet> ids = NewIds();
  EXPECT_EQ(S_OK, index.Search(nullptr, 0, ovixSQLPredicateEQ, ids.get()));
  EXPECT_EQ(E_FAIL, index.Search(nullptr, 0, ovixSQLPredicateBetween, ids.get()));
  VARIANT like = Text(L"ab%");
  VARIANT* values[] = {&like};
  ASSERT_EQ(S_OK, index.Search(values, 1, ovixSQLPredicateLIKE, ids.get()));
  EXPECT_EQ((std::set<int32_t>{1, 2, 3}), Ids(ids.get()));
  VARIANT leading = Text(L"%b");
  values[0] = &leading;
  EXPECT_EQ(E_FAIL, index.Search(values, 1, ovixSQLPredicateLIKE, ids.get()));
  VARIANT number = Long(3);
  values[0] = &number;
  EXPECT_EQ(E_FAIL,
            index.Search(values, 1, ovixSQLPredicateEQ, ids.get()));  // a number for text keys
  EXPECT_EQ(E_FAIL, index.Search(values, 1, ovixSQLPredicateLIKE, ids.get()));

  VARIANT in[] = {Text(L"b"), Text(L"abc"), Text(L"ab")};
  VARIANT* list[] = {&in[0], &in[1], &in[2]};
  ComPtr<IFIDSet> found = NewIds();
  ASSERT_EQ(S_OK, index.Search(list, 3, ovixSQLPredicateIN, found.get()));
  EXPECT_EQ((std::set<int32_t>{1, 3, 5}), Ids(found.get()));
  EXPECT_EQ(std::wstring(L"ab"), list[0]->bstrVal);  // sorted in place
  EXPECT_EQ(std::wstring(L"b"), list[2]->bstrVal);

  // A pattern must be text, on a numeric index too.
  MTreeIndex numbers;
  ASSERT_EQ(S_OK, numbers.Create(wpath("n.atx"), Field(ovixFieldTypeInteger).get(), false));
  ASSERT_EQ(S_OK, numbers.InsertEntry(Long(3), 1));
  EXPECT_EQ(E_FAIL, numbers.Search(values, 1, ovixSQLPredicateLIKE, found.get()));
  values[0] = &like;
  EXPECT_EQ(E_FAIL, numbers.Search(values, 1, ovixSQLPredicateLIKE, found.get()));

  EXPECT_EQ(E_FAIL, index.SetupFieldProperties(Field(ovixFieldTypeBlob).get()));
  EXPECT_EQ(E_POINTER, index.SetupFieldProperties(nullptr));
  ASSERT_EQ(S_OK, index.SetupFieldProperties(Field(ovixFieldTypeDouble, 0, 6, 9).get()));
  EXPECT_EQ(4, index.Description().itemType);
  EXPECT_EQ(5, index.Description().decimals);  // the scale kept below the precision
}

}  // namespace
}  // namespace pagestore
