#include <pagestore/mt_index.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <platform/oleauto.h>
#include <recordkitlib/rec_num_set.h>
#include <test_support/temp_registry.h>

#include "ng_files.h"

namespace pagestore {
namespace {

VARIANT Long(int32_t v) {
  VARIANT out{};
  out.vt = VT_I4;
  out.lVal = v;
  return out;
}
VARIANT Double(double v) {
  VARIANT out{};
  out.vt = VT_R8;
  out.dblVal = v;
  return out;
}

std::set<int32_t> Ids(const recordkitlib::RecNumSet& set) {
  std::set<int32_t> out;
  for (int32_t n = set.Next(0); n != -1; n = set.Next(n)) out.insert(n);
  return out;
}

// An index of 32-bit keys where record r has key r / 10 (records 1 to 300, keys 0 to 30), built
// with enough entries for several leaves and an inner level.
class BTreeSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK,
              index_.Create(ng_files::Wide(folder_.path() + "/l.atx").c_str(), MTDataTypeLong, 0));
    ASSERT_EQ(S_OK, index_.StartBulkLoad(0));
    for (int32_t r = 1; r <= 1500; ++r) ASSERT_EQ(S_OK, index_.Insert(MTKey(r / 10), r));
    ASSERT_EQ(S_OK, index_.FinishBulkLoad(false));
    ASSERT_EQ(2, index_.Depth());
  }
  std::set<int32_t> Records(std::vector<VARIANT> values, ovixSQLPredicates predicate,
                            HRESULT expected = S_OK) {
    std::vector<VARIANT*> pointers;
    for (VARIANT& v : values) pointers.push_back(&v);
    recordkitlib::RecNumSet ids;
    EXPECT_EQ(expected, index_.Search(pointers.data(), static_cast<int32_t>(pointers.size()),
                                      predicate, &ids));
    return Ids(ids);
  }
  static std::set<int32_t> Where(bool (*test)(int32_t key)) {
    std::set<int32_t> out;
    for (int32_t r = 1; r <= 1500; ++r)
      if (test(r / 10)) out.insert(r);
    return out;
  }
  test_support::TempFolder folder_;
  MTIndexNG index_;
};

TEST_F(BTreeSearchTest, PredicatesSelectTheMatchingRecords) {
  EXPECT_EQ(Where([](int32_t k) { return k == 77; }), Records({Long(77)}, ovixSQLPredicateEQ));
  EXPECT_EQ(Where([](int32_t k) { return k != 77; }), Records({Long(77)}, ovixSQLPredicateNotEQ));
  EXPECT_EQ(Where([](int32_t) { return true; }), Records({Long(-5)}, ovixSQLPredicateNotEQ));
  EXPECT_EQ(Where([](int32_t k) { return k < 51; }), Records({Long(51)}, ovixSQLPredicateLT));
  EXPECT_EQ(Where([](int32_t k) { return k <= 51; }), Records({Long(51)}, ovixSQLPredicateLE));
  EXPECT_EQ(Where([](int32_t k) { return k > 51; }), Records({Long(51)}, ovixSQLPredicateGT));
  EXPECT_EQ(Where([](int32_t k) { return k >= 51; }), Records({Long(51)}, ovixSQLPredicateGE));
  EXPECT_EQ(Where([](int32_t k) { return k >= 20 && k <= 120; }),
            Records({Long(20), Long(120)}, ovixSQLPredicateBetween));
  EXPECT_TRUE(Records({Long(120), Long(20)}, ovixSQLPredicateBetween).empty());
  EXPECT_EQ(Where([](int32_t k) { return k < 20 || k > 120; }),
            Records({Long(20), Long(120)}, ovixSQLPredicateNotBetween));
  EXPECT_EQ(Where([](int32_t k) { return k == 1 || k == 3 || k == 149; }),
            Records({Long(149), Long(1), Long(3)}, ovixSQLPredicateIN));
  EXPECT_EQ(Where([](int32_t k) { return k != 1 && k != 3 && k != 149; }),
            Records({Long(149), Long(1), Long(3)}, ovixSQLPredicateNotIN));
  // The largest key: nothing above it, its records at or above it.
  EXPECT_TRUE(Records({Long(150)}, ovixSQLPredicateGT).empty());
  EXPECT_EQ(std::set<int32_t>{1500}, Records({Long(150)}, ovixSQLPredicateGE));
}

TEST_F(BTreeSearchTest, ValuelessAndUnsupportedSearches) {
  VARIANT null{};
  null.vt = VT_NULL;
  EXPECT_TRUE(Records({null}, ovixSQLPredicateEQ, S_OK).empty());
  EXPECT_TRUE(Records({}, ovixSQLPredicateIN, S_OK).empty());
  EXPECT_TRUE(Records({null}, ovixSQLPredicateBetween, E_FAIL).empty());
  EXPECT_TRUE(Records({Long(1)}, static_cast<ovixSQLPredicates>(3), E_FAIL).empty());
  ASSERT_EQ(S_OK, index_.StartBulkLoad(0));
  EXPECT_TRUE(Records({Long(1)}, ovixSQLPredicateEQ, E_UNEXPECTED).empty());
}

TEST_F(BTreeSearchTest, InSortsTheValuesInPlace) {
  VARIANT values[] = {Long(5), Long(1), Long(3)};
  VARIANT* pointers[] = {&values[0], &values[1], &values[2]};
  recordkitlib::RecNumSet ids;
  ASSERT_EQ(S_OK, index_.Search(pointers, 3, ovixSQLPredicateIN, &ids));
  EXPECT_EQ(1, pointers[0]->lVal);
  EXPECT_EQ(3, pointers[1]->lVal);
  EXPECT_EQ(5, pointers[2]->lVal);
  EXPECT_EQ(30, ids.Count());
}

TEST_F(BTreeSearchTest, ClosingAFileOpenedForReadingSucceedsAndWritesNothing) {
  const std::string path = folder_.path() + "/l.atx";
  ASSERT_EQ(S_OK, index_.Close());
  const std::vector<uint8_t> before = ng_files::ReadAll(path);
  MTIndexNG reader;
  ASSERT_EQ(S_OK, reader.Open(ng_files::Wide(path).c_str(), mtfile::GenericRead,
                              mtfile::ShareRead | mtfile::ShareWrite, nullptr, mtfile::OpenExisting,
                              0, nullptr));
  MTKey low, high;
  ASSERT_EQ(S_OK, reader.GetMinKey(low));
  ASSERT_EQ(S_OK, reader.GetMaxKey(high));
  EXPECT_EQ(0, low.Long());
  EXPECT_EQ(150, high.Long());
  EXPECT_EQ(S_OK, reader.Close());
  EXPECT_EQ(before, ng_files::ReadAll(path));
}

TEST(BTreeSearchKinds, DoublesCompareWithinTheirToleranceIntegersExactly) {
  test_support::TempFolder folder;
  MTIndexNG doubles;
  ASSERT_EQ(S_OK,
            doubles.Create(ng_files::Wide(folder.path() + "/d.atx").c_str(), MTDataTypeDouble, 0));
  ASSERT_EQ(S_OK, doubles.Insert(MTKey(1.0 + 0x1p-52), 1));
  ASSERT_EQ(S_OK, doubles.Insert(MTKey(1.0 + 0x1p-40), 2));
  VARIANT one = Double(1.0);
  VARIANT* values[] = {&one};
  recordkitlib::RecNumSet ids;
  ASSERT_EQ(S_OK, doubles.Search(values, 1, ovixSQLPredicateEQ, &ids));
  EXPECT_EQ(std::set<int32_t>{1}, Ids(ids));
  MTIndexNG longs;
  ASSERT_EQ(S_OK,
            longs.Create(ng_files::Wide(folder.path() + "/l.atx").c_str(), MTDataTypeLong, 0));
  ASSERT_EQ(S_OK, longs.Insert(MTKey(int32_t{2}), 1));
  VARIANT almost = Double(1.9999999);
  values[0] = &almost;
  recordkitlib::RecNumSet none;
  ASSERT_EQ(S_OK, longs.Search(values, 1, ovixSQLPredicateEQ, &none));
  EXPECT_EQ(0, none.Count());
}

TEST(BTreeSearchKinds, LikeSearchesFromThePrefixAndTruncatedIndexesAnswerSFalse) {
  test_support::TempFolder folder;
  MTIndexNG index;
  ASSERT_EQ(S_OK,
            index.Create(ng_files::Wide(folder.path() + "/s.atx").c_str(), MTDataTypeWString, 20));
  const wchar_t* words[] = {L"ab", L"abc", L"abd", L"abcx", L"axc", L"ac", L"b", L"aXbYc"};
  for (int32_t i = 0; i < 8; ++i) ASSERT_EQ(S_OK, index.Insert(MTKey(words[i], false), i + 1));
  struct Case {
    const wchar_t* pattern;
    HRESULT result;
    std::set<int32_t> ids;
  } cases[] = {
      {L"ab%", S_OK, {1, 2, 3, 4}}, {L"a_c%", S_OK, {2, 4, 5}}, {L"a%b_", S_OK, {2, 3}},
      {L"abc", S_OK, {2}},          {L"%b", E_FAIL, {}},        {L"_b", E_FAIL, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern, c.pattern + wcslen(c.pattern)));
    VARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = const_cast<wchar_t*>(c.pattern);
    VARIANT* values[] = {&v};
    recordkitlib::RecNumSet ids;
    EXPECT_EQ(c.result, index.Search(values, 1, ovixSQLPredicateLIKE, &ids));
    EXPECT_EQ(c.ids, Ids(ids));
  }
  MTIndexNG cut;
  ASSERT_EQ(S_OK,
            cut.Create(ng_files::Wide(folder.path() + "/t.atx").c_str(), MTDataTypeWString, 100));
  ASSERT_EQ(S_OK, cut.Insert(MTKey(L"abc", false), 1));
  VARIANT v{};
  v.vt = VT_BSTR;
  v.bstrVal = const_cast<wchar_t*>(L"abc");
  VARIANT* values[] = {&v};
  recordkitlib::RecNumSet ids;
  EXPECT_EQ(S_FALSE, cut.Search(values, 1, ovixSQLPredicateEQ, &ids));
  EXPECT_EQ(1, ids.Count());
}

}  // namespace
}  // namespace pagestore
