#include <pagestore/mt_index.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <recordkitlib/rec_num_set.h>
#include <test_support/temp_registry.h>

#include "ng_files.h"

namespace pagestore {
namespace {

using ng_files::Load;
using ng_files::ReadAll;

constexpr DWORD kReadWrite = mtfile::GenericRead | mtfile::GenericWrite;
constexpr DWORD kShare = mtfile::ShareRead | mtfile::ShareWrite;

class BTreeTest : public ::testing::Test {
 protected:
  std::string path(const char* name = "i.atx") const { return folder_.path() + "/" + name; }
  std::wstring wpath(const char* name = "i.atx") const { return ng_files::Wide(path(name)); }
  HRESULT OpenNew(MTIndex& index, const char* name = "i.atx") {
    return index.Open(wpath(name).c_str(), kReadWrite, mtfile::ShareRead, nullptr,
                      mtfile::CreateAlways, 0, nullptr);
  }
  // All entries in index order.
  static std::vector<std::pair<int64_t, int32_t>> Entries(MTIndex& index) {
    std::vector<std::pair<int64_t, int32_t>> out;
    MTSearch s;
    EXPECT_FALSE(FAILED(index.SearchFirst(s)));
    MTKey key;
    int32_t value;
    while (s.Next(key, value) == S_OK) out.emplace_back(static_cast<int64_t>(key.Number()), value);
    return out;
  }
  test_support::TempFolder folder_;
};

TEST_F(BTreeTest, EmptyNgIndexIsOneRootLeafAndTheTrailer) {
  MTIndexNG index;
  ASSERT_EQ(S_OK, index.Create(wpath().c_str(), MTDataTypeInt64, 0));
  EXPECT_TRUE(index.IsEmpty());
  ASSERT_EQ(S_OK, index.Close());
  std::vector<uint8_t> bytes = ReadAll(path());
  ASSERT_EQ(4096u + 22, bytes.size());
  const std::vector<uint8_t> trailer = {0x08, 0x40, 1, 0, 0, 0, 1, 0, 0, 0, 0,
                                        0,    0,    0, 0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(trailer, std::vector<uint8_t>(bytes.begin() + 4096, bytes.end()));
}

TEST_F(BTreeTest, ClassicNodesAreBigEndian) {
  {
    MTIndex index(MTDataTypeLong, 0, 0);
    ASSERT_EQ(S_OK, OpenNew(index));
    EXPECT_EQ(253, index.MaxKeys());
    ASSERT_EQ(S_OK, index.Insert(MTKey(int32_t{5}), 9));
    ASSERT_EQ(S_OK, index.Close());
    std::vector<uint8_t> bytes = ReadAll(path());
    ASSERT_EQ(2048u, bytes.size());
    const std::vector<uint8_t> head = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9};
    EXPECT_EQ(head, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16));
    const std::vector<uint8_t> key = {0, 0, 0, 5};
    EXPECT_EQ(key, std::vector<uint8_t>(bytes.begin() + 1028, bytes.begin() + 1032));
    EXPECT_EQ(2048 - 3, std::count(bytes.begin(), bytes.end(), 0));  // every other byte is zero
  }
  {
    MTIndex index(MTDataTypeShort, 0, 0);
    ASSERT_EQ(S_OK, OpenNew(index, "s.atx"));
    for (int16_t k : {3, 1, 2}) ASSERT_EQ(S_OK, index.Insert(MTKey(k), k));
    ASSERT_EQ(S_OK, index.Close());
    std::vector<uint8_t> bytes = ReadAll(path("s.atx"));
    const std::vector<uint8_t> keys = {0, 2, 0, 1, 0, 0, 0, 3, 0, 0};
    EXPECT_EQ(keys, std::vector<uint8_t>(bytes.begin() + 1028, bytes.begin() + 1038));
    MTIndex again(MTDataTypeShort, 0, 0);
    ASSERT_EQ(S_OK, again.Open(wpath("s.atx").c_str(), mtfile::GenericRead, kShare, nullptr,
                               mtfile::OpenExisting, 0, nullptr));
    EXPECT_EQ((std::vector<std::pair<int64_t, int32_t>>{{1, 1}, {2, 2}, {3, 3}}), Entries(again));
  }
}

TEST_F(BTreeTest, KeyEncodingsOfTextAndDates) {
  struct Case {
    MTDataType kind;
    int32_t length;
    MTKey key;
    std::string stored;
  };
  double march5 = 45356;  // 5 March 2024
  MTKey date;
  date.SetDate(march5 + 0.75);
  std::vector<Case> cases = {
      {MTDataTypeDateText, 0, date, "2024 3 5"},
      {MTDataTypeDateNumber, 0, date, "   45356"},
      {MTDataTypeString, 6, MTKey(L"abcdefgh", true), "abcdef"},
      {MTDataTypeString, 6, MTKey(L"ab", true), "ab    "},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::string name = "k" + std::to_string(n++) + ".atx";
    MTIndex index(c.kind, c.length, 0);
    ASSERT_EQ(S_OK, OpenNew(index, name.c_str()));
    ASSERT_EQ(S_OK, index.Insert(c.key, 1));
    MTKey back;
    ASSERT_EQ(S_OK, index.GetMinKey(back));
    if (c.kind == MTDataTypeString) {
      EXPECT_EQ(std::wstring(c.stored.begin(), c.stored.end()).substr(0, c.stored.find(' ')),
                back.Text());
      // A text and the same text followed by spaces are one key.
      EXPECT_EQ(S_FALSE, index.Insert(MTKey((std::wstring(back.Text()) + L"  ").c_str(), true), 1));
    } else {
      EXPECT_DOUBLE_EQ(march5, back.Double());
    }
    ASSERT_EQ(S_OK, index.Close());
    std::vector<uint8_t> bytes = ReadAll(path(name.c_str()));
    int32_t keyOffset = 16 + 4 * index.MaxKeys();
    EXPECT_EQ(c.stored,
              std::string(bytes.begin() + keyOffset,
                          bytes.begin() + keyOffset + static_cast<long>(c.stored.size())));
  }
}

TEST_F(BTreeTest, FieldsMapToKeyKinds) {
  struct Case {
    FieldType type;
    int32_t length;
    MTTypeMap map;
    MTDataType kind;
    int32_t keyLength;
    bool truncated;
  } cases[] = {
      {FieldSmallInteger, 0, MTTypeMapNative, MTDataTypeShort, 2, false},
      {FieldDouble, 0, MTTypeMapText80, MTDataTypeDouble, 8, false},
      {FieldDate, 0, MTTypeMapNative, MTDataTypeDate, 8, false},
      {FieldDate, 0, MTTypeMapText160, MTDataTypeDateText, 8, false},
      {FieldDate, 0, MTTypeMapText80, MTDataTypeDateNumber, 8, false},
      {FieldString, 200, MTTypeMapNative, MTDataTypeString, 160, true},
      {FieldString, 200, MTTypeMapText160, MTDataTypeString, 160, false},
      {FieldString, 100, MTTypeMapText80, MTDataTypeString, 80, true},
      {FieldString, 50, MTTypeMapText80, MTDataTypeString, 50, false},
      {FieldGUID, 38, MTTypeMapText80, MTDataTypeString, 38, false},
      {FieldBlob, 0, MTTypeMapNative, MTDataTypeNone, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.map);
    MTIndex index(MTDataTypeNone, 0, 0);
    index.SetDataType(c.type, c.length, c.map);
    EXPECT_EQ(c.kind, index.DataType());
    EXPECT_EQ(c.keyLength, index.KeyLength());
    EXPECT_EQ(c.truncated, index.IsTruncated());
  }
  MTIndexNG dates;
  ASSERT_EQ(S_OK, dates.Create(wpath("d.atx").c_str(), FieldDate, 0));
  EXPECT_EQ(MTDataTypeDouble, dates.DataType());
  MTIndexNG names;
  ASSERT_EQ(S_OK, names.Create(wpath("n.atx").c_str(), FieldString, 30));
  EXPECT_EQ(MTDataTypeWString, names.DataType());
  EXPECT_EQ(60, names.KeyLength());
}

TEST_F(BTreeTest, NgTextKeysAreCutAt160AndMarkedTruncated) {
  MTIndexNG index;
  ASSERT_EQ(S_OK, index.Create(wpath().c_str(), MTDataTypeWString, 100));
  EXPECT_EQ(160, index.KeyLength());
  EXPECT_TRUE(index.IsTruncated());
  ASSERT_EQ(S_OK, index.Close());
  MTIndexNG reopened;
  ASSERT_EQ(S_OK, reopened.Open(wpath().c_str(), mtfile::GenericRead, kShare, nullptr,
                                mtfile::OpenAlways, 0, nullptr));
  EXPECT_EQ(MTDataTypeWString, reopened.DataType());
  EXPECT_TRUE(reopened.IsTruncated());
  MTKey key;
  EXPECT_EQ(E_FAIL, reopened.GetMaxKey(key));
}

TEST_F(BTreeTest, DuplicatePairsAndMissingDeletes) {
  MTIndexNG index;
  ASSERT_EQ(S_OK, index.Create(wpath().c_str(), MTDataTypeLong, 0));
  EXPECT_EQ(S_OK, index.Insert(MTKey(int32_t{4}), 10));
  EXPECT_EQ(S_FALSE, index.Insert(MTKey(int32_t{4}), 10));
  EXPECT_EQ(S_OK, index.Insert(MTKey(int32_t{4}), 11));
  EXPECT_EQ(S_OK, index.Insert(MTKey(int32_t{4}), 2));
  EXPECT_EQ(S_OK, index.Delete(MTKey(int32_t{4}), 99));
  EXPECT_EQ(3, index.EntryCount());
  EXPECT_EQ((std::vector<std::pair<int64_t, int32_t>>{{4, 2}, {4, 10}, {4, 11}}), Entries(index));
}

TEST_F(BTreeTest, ClassicRootSplitsAtTheFullLeaf) {
  MTIndex index(MTDataTypeLong, 0, 0);
  ASSERT_EQ(S_OK, OpenNew(index));
  for (int32_t k = 1; k <= 254; ++k) ASSERT_EQ(S_OK, index.Insert(MTKey(k), k));
  ASSERT_EQ(S_OK, index.Close());
  std::vector<uint8_t> bytes = ReadAll(path());
  ASSERT_EQ(3u * 2048, bytes.size());
  auto word = [&](int block, int i) {
    return static_cast<int32_t>(
        __builtin_bswap32(static_cast<uint32_t>(Load(bytes, (block - 1) * 2048 + 4 * i, 4))));
  };
  EXPECT_EQ(2, word(1, 0));  // left leaf's brother
  EXPECT_EQ(126, word(1, 1));
  EXPECT_EQ(128, word(2, 1));
  EXPECT_EQ(254, word(2, 3 + 127));  // ends with the new pair
  EXPECT_EQ(1, word(3, 1));          // the root: one key
  EXPECT_EQ(1, word(3, 2));          // leftmost child
  EXPECT_EQ(2, word(3, 3));
  EXPECT_EQ(126, static_cast<int32_t>(
                     __builtin_bswap32(static_cast<uint32_t>(Load(bytes, 2 * 2048 + 1028, 4)))));
}

// Random inserts and deletes against a model, in both formats, with validation along the way.
TEST_F(BTreeTest, RandomUpdatesKeepTheTreeValidAndInOrder) {
  for (bool ng : {true, false}) {
    SCOPED_TRACE(ng ? "NG" : "classic");
    std::unique_ptr<MTIndex> index;
    if (ng) {
      auto n = std::make_unique<MTIndexNG>();
      ASSERT_EQ(S_OK, n->Create(wpath(ng ? "r.atx" : "c.atx").c_str(), MTDataTypeWString, 60));
      index = std::move(n);
    } else {
      index = std::make_unique<MTIndex>(MTDataTypeString, 120, 0);
      ASSERT_EQ(S_OK, OpenNew(*index, "c.atx"));
    }
    std::mt19937 rng(11);
    std::set<std::pair<std::wstring, int32_t>> model;
    auto keyOf = [](int k) {
      wchar_t text[32];
      std::swprintf(text, 32, L"key%05d", k);
      return std::wstring(text);
    };
    for (int round = 0; round < 12000; ++round) {
      int k = static_cast<int>(rng() % 700);
      int32_t v = static_cast<int32_t>(rng() % 8);
      std::wstring text = keyOf(k);
      MTKey key(text.c_str(), true);
      bool insert = round < 6000 ? rng() % 4 != 0 : rng() % 3 == 0;
      if (insert) {
        HRESULT hr = index->Insert(key, v);
        ASSERT_EQ(model.insert({text, v}).second ? S_OK : S_FALSE, hr) << round;
      } else {
        ASSERT_EQ(S_OK, index->Delete(key, v)) << round;
        model.erase({text, v});
      }
      if (round % 1500 == 0) {
        ASSERT_TRUE(index->Validate()) << round;
      }
    }
    ASSERT_TRUE(index->Validate());
    std::vector<std::pair<std::wstring, int32_t>> got;
    MTSearch s;
    ASSERT_FALSE(FAILED(index->SearchFirst(s)));
    MTKey key;
    int32_t value;
    while (s.Next(key, value) == S_OK) got.emplace_back(key.Text(), value);
    const std::vector<std::pair<std::wstring, int32_t>> expected(model.begin(), model.end());
    EXPECT_EQ(expected, got);
    if (ng) {
      EXPECT_EQ(static_cast<int32_t>(model.size()), static_cast<MTIndexNG&>(*index).EntryCount());
      EXPECT_EQ(1, index->RootBlock());
    }
    // Deleting everything leaves an empty root leaf.
    for (const auto& [text, v] : model)
      ASSERT_EQ(S_OK, index->Delete(MTKey(text.c_str(), true), v));
    EXPECT_TRUE(index->IsEmpty());
    EXPECT_TRUE(index->Validate());
    EXPECT_EQ(1, index->Depth());
    ASSERT_EQ(S_OK, index->Close());
  }
}

TEST_F(BTreeTest, NgReleasedBlocksAreReusedBeforeTheFileGrows) {
  MTIndexNG index;
  ASSERT_EQ(S_OK, index.Create(wpath().c_str(), MTDataTypeLong, 0));
  for (int32_t k = 0; k < 3000; ++k) ASSERT_EQ(S_OK, index.Insert(MTKey(k), k));
  int64_t grown = index.Size();
  for (int32_t k = 0; k < 2500; ++k) ASSERT_EQ(S_OK, index.Delete(MTKey(k), k));
  EXPECT_NE(0, index.FreeListHead());
  EXPECT_TRUE(index.Validate());
  for (int32_t k = 0; k < 2500; ++k) ASSERT_EQ(S_OK, index.Insert(MTKey(k), k));
  EXPECT_EQ(grown, index.Size());
  EXPECT_TRUE(index.Validate());
  EXPECT_EQ(3000, index.EntryCount());
}

TEST_F(BTreeTest, BulkLoadWritesFullNodesLevelByLevel) {
  struct Case {
    bool ng;
    std::vector<int32_t> leafCounts;
    int32_t firstLeaf;
    int32_t rootBlock;
  } cases[] = {{false, {253, 253, 253, 241}, 1, 5}, {true, {510, 490}, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ng ? "NG" : "classic");
    std::unique_ptr<MTIndex> index;
    const char* name = c.ng ? "b.atx" : "a.atx";
    if (c.ng) {
      auto n = std::make_unique<MTIndexNG>();
      ASSERT_EQ(S_OK, n->Create(wpath(name).c_str(), MTDataTypeLong, 0));
      index = std::move(n);
    } else {
      index = std::make_unique<MTIndex>(MTDataTypeLong, 0, 0);
      ASSERT_EQ(S_OK, OpenNew(*index, name));
    }
    ASSERT_EQ(S_OK, index->StartBulkLoad(1000));
    EXPECT_EQ(E_UNEXPECTED, index->Delete(MTKey(int32_t{1}), 1));
    for (int32_t k = 999; k >= 0; --k) ASSERT_EQ(S_OK, index->Insert(MTKey(k * 3), k));
    ASSERT_EQ(S_OK, index->FinishBulkLoad(false));
    EXPECT_TRUE(index->Validate());
    EXPECT_EQ(c.rootBlock, index->RootBlock());
    EXPECT_EQ(2, index->Depth());
    ASSERT_EQ(S_OK, index->Close());
    std::vector<uint8_t> bytes = ReadAll(path(name));
    int size = c.ng ? 4096 : 2048;
    auto word = [&](int block, int i) {
      uint32_t w =
          static_cast<uint32_t>(Load(bytes, static_cast<size_t>((block - 1) * size + 4 * i), 4));
      return static_cast<int32_t>(c.ng ? w : __builtin_bswap32(w));
    };
    EXPECT_EQ(static_cast<size_t>((c.leafCounts.size() + 1) * size + (c.ng ? 22 : 0)),
              bytes.size());
    for (size_t i = 0; i < c.leafCounts.size(); ++i) {
      int32_t block = c.firstLeaf + static_cast<int32_t>(i);
      EXPECT_EQ(c.leafCounts[i], word(block, 1));
      EXPECT_EQ(i + 1 < c.leafCounts.size() ? block + 1 : 0, word(block, 0));
    }
    EXPECT_EQ(static_cast<int32_t>(c.leafCounts.size()) - 1, word(c.rootBlock, 1));
    EXPECT_EQ(c.firstLeaf, word(c.rootBlock, 2));
  }
}

TEST_F(BTreeTest, BulkLoadKeepsExistingEntriesAndLoadsNothingToAnEmptyRoot) {
  MTIndexNG index;
  ASSERT_EQ(S_OK, index.Create(wpath().c_str(), MTDataTypeDouble, 0));
  ASSERT_EQ(S_OK, index.StartBulkLoad(0));
  ASSERT_EQ(S_OK, index.FinishBulkLoad(false));
  EXPECT_TRUE(index.IsEmpty());
  EXPECT_EQ(4096 + 22, index.Size());
  for (double d : {2.5, -1.0}) ASSERT_EQ(S_OK, index.Insert(MTKey(d), 1));
  ASSERT_EQ(S_OK, index.StartBulkLoad(0));
  for (double d : {0.5, 2.5}) ASSERT_EQ(S_OK, index.Insert(MTKey(d), 1));
  ASSERT_EQ(S_OK, index.FinishBulkLoad(true));
  std::vector<double> keys;
  MTSearch s;
  ASSERT_EQ(0, index.SearchFirst(s));
  MTKey key;
  int32_t value;
  while (s.Next(key, value) == S_OK) keys.push_back(key.Double());
  EXPECT_EQ((std::vector<double>{-1.0, 0.5, 2.5, 2.5}), keys);  // a pair in both is held twice
  EXPECT_EQ(S_FALSE, s.Next(key, value));
  EXPECT_EQ(2.5, key.Double());  // untouched after the end
}

TEST_F(BTreeTest, TraceRecordsUpdatesAndReplaysThem) {
  {
    MTIndexNG index;
    ASSERT_EQ(S_OK, index.Create(wpath().c_str(), MTDataTypeLong, 0));
    index.SetTrace(true);
    ASSERT_EQ(S_OK, index.Insert(MTKey(int32_t{7}), 12));
    ASSERT_EQ(S_OK, index.Insert(MTKey(int32_t{8}), 13));
    ASSERT_EQ(S_OK, index.Delete(MTKey(int32_t{7}), 12));
    ASSERT_EQ(S_OK, index.Close());
  }
  std::ifstream in(path() + ".trace");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ("I,7,12\nI,8,13\nD,7,12\n", text);
  MTIndexNG replayed;
  ASSERT_EQ(S_OK, replayed.Create(wpath("r.atx").c_str(), MTDataTypeLong, 0));
  ASSERT_EQ(S_OK, replayed.ReplayTrace(ng_files::Wide(path() + ".trace").c_str()));
  EXPECT_EQ((std::vector<std::pair<int64_t, int32_t>>{{8, 13}}), Entries(replayed));
  EXPECT_EQ(E_FAIL, replayed.ReplayTrace(wpath("missing.trace").c_str()));
}

TEST_F(BTreeTest, DamagedFilesAreRefused) {
  {
    MTIndexNG index;
    ASSERT_EQ(S_OK, index.Create(wpath().c_str(), MTDataTypeLong, 0));
    ASSERT_EQ(S_OK, index.StartBulkLoad(0));
    for (int32_t k = 0; k < 2000; ++k) ASSERT_EQ(S_OK, index.Insert(MTKey(k), k));
    ASSERT_EQ(S_OK, index.FinishBulkLoad(false));
    ASSERT_EQ(S_OK, index.Close());
  }
  const std::vector<uint8_t> good = ReadAll(path());
  const size_t trailer = good.size() - 22;
  struct Case {
    const char* name;
    size_t at;
    uint64_t value;
    int width;
    HRESULT open;  // S_OK: opens, then searching or validating must fail
  } cases[] = {
      {"root count above M", 4, 511, 4, E_FAIL},
      {"negative root count", 4, 0xFFFFFFFF, 4, E_FAIL},
      {"unknown key class", trailer, 0x4003, 2, E_UNEXPECTED},
      {"depth above 20", trailer + 6, 21, 4, E_UNEXPECTED},
      {"later format", trailer + 18, 2, 4, E_FAIL},
      {"leaf count above M", 4096 + 4, 600, 4, S_OK},
      {"child beyond the file", 8, 99, 4, S_OK},
      {"negative child", 12, 0xFFFFFFFF, 4, S_OK},
      {"leaf chain loops", 4096, 2, 4, S_OK},
      {"free list loops", trailer + 14, 2, 4, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = good;
    ng_files::Store(bytes, c.at, c.value, c.width);
    ng_files::WriteAll(path(), bytes);
    MTIndexNG index;
    HRESULT hr = index.Open(wpath().c_str(), mtfile::GenericRead, kShare, nullptr,
                            mtfile::OpenExisting, 0, nullptr);
    EXPECT_EQ(c.open, hr);
    if (hr != S_OK) continue;
    EXPECT_FALSE(index.Validate());
    recordkitlib::RecNumSet ids;
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = 1000;
    VARIANT* values[] = {&v};
    HRESULT search = index.Search(values, 1, ovixSQLPredicateGE, &ids);
    if (SUCCEEDED(search)) {
      EXPECT_LE(ids.Count(), 1000);  // bounded: no endless walk
    }
  }
}

// A damaged tree whose last leaf links back to the first: every search that walks to the end of
// the leaves, and every read of the whole index, answers an error instead of walking for ever.
TEST_F(BTreeTest, LeavesLinkedInACircleAnswerErrors) {
  {
    MTIndexNG index;
    ASSERT_EQ(S_OK, index.Create(wpath().c_str(), MTDataTypeWString, 20));
    ASSERT_EQ(S_OK, index.StartBulkLoad(0));
    for (int32_t k = 0; k < 2000; ++k) {
      wchar_t text[8];
      std::swprintf(text, 8, L"a%04d", k);
      ASSERT_EQ(S_OK, index.Insert(MTKey(text, false), k + 1));
    }
    ASSERT_EQ(S_OK, index.FinishBulkLoad(false));
    ASSERT_EQ(S_OK, index.Close());
  }
  std::vector<uint8_t> bytes = ReadAll(path());
  // Leaves have no first child; the first leaf is no leaf's brother, the last one has none.
  std::vector<uint32_t> leaves, brothers;
  for (size_t at = 0; at + 4096 <= bytes.size(); at += 4096) {
    if (Load(bytes, at + 8, 4) != 0) continue;
    leaves.push_back(static_cast<uint32_t>(at / 4096 + 1));
    brothers.push_back(static_cast<uint32_t>(Load(bytes, at, 4)));
  }
  ASSERT_GT(leaves.size(), 3u);
  uint32_t first = 0, last = 0;
  for (size_t i = 0; i < leaves.size(); ++i) {
    if (std::find(brothers.begin(), brothers.end(), leaves[i]) == brothers.end()) first = leaves[i];
    if (brothers[i] == 0) last = leaves[i];
  }
  ASSERT_NE(0u, first);
  ASSERT_NE(0u, last);
  ng_files::Patch(path(), (last - 1) * 4096, first, 4);

  MTIndexNG index;
  ASSERT_EQ(S_OK, index.Open(wpath().c_str(), kReadWrite, kShare, nullptr, mtfile::OpenExisting, 0,
                             nullptr));
  struct Case {
    ovixSQLPredicates predicate;
    std::vector<const wchar_t*> values;
  } cases[] = {
      {ovixSQLPredicateEQ, {L"b"}},
      {ovixSQLPredicateNotEQ, {L"a0005"}},
      {ovixSQLPredicateLT, {L"b"}},
      {ovixSQLPredicateLE, {L"b"}},
      {ovixSQLPredicateGT, {L"a0005"}},
      {ovixSQLPredicateGE, {L"a0005"}},
      {ovixSQLPredicateBetween, {L"a0005", L"b"}},
      {ovixSQLPredicateNotBetween, {L"a0005", L"a0010"}},
      {ovixSQLPredicateIN, {L"a0005", L"b"}},
      {ovixSQLPredicateNotIN, {L"a0005"}},
      {ovixSQLPredicateLIKE, {L"a%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.predicate);
    std::vector<VARIANT> values(c.values.size());
    std::vector<VARIANT*> pointers;
    for (size_t i = 0; i < values.size(); ++i) {
      values[i].vt = VT_BSTR;
      values[i].bstrVal = const_cast<wchar_t*>(c.values[i]);
      pointers.push_back(&values[i]);
    }
    recordkitlib::RecNumSet ids;
    EXPECT_EQ(E_FAIL, index.Search(pointers.data(), static_cast<int32_t>(pointers.size()),
                                   c.predicate, &ids));
  }

  EXPECT_FALSE(index.Validate());
  // A walk from the first entry ends with an error.
  MTSearch walk;
  ASSERT_EQ(S_OK, index.SearchFirst(walk));
  MTKey key;
  int32_t value = 0;
  HRESULT hr = S_OK;
  int64_t entries = 0;
  while (hr == S_OK && entries < 1000000) {
    hr = walk.Next(key, value);
    ++entries;
  }
  EXPECT_EQ(E_FAIL, hr);
  // So does a bulk load that keeps the entries there are.
  ASSERT_EQ(S_OK, index.StartBulkLoad(0));
  EXPECT_EQ(E_FAIL, index.FinishBulkLoad(true));
}

// A damaged tree whose full leaf has an emptied right brother: inserts must split safely, whatever
// the counts they meet.
TEST_F(BTreeTest, InsertsBesideAnEmptiedBrotherStayInBounds) {
  {
    MTIndexNG index;
    ASSERT_EQ(S_OK, index.Create(wpath().c_str(), MTDataTypeLong, 0));
    ASSERT_EQ(S_OK, index.StartBulkLoad(0));
    for (int32_t k = 0; k < 2000; ++k) ASSERT_EQ(S_OK, index.Insert(MTKey(k * 2), k));
    ASSERT_EQ(S_OK, index.FinishBulkLoad(false));
    ASSERT_EQ(S_OK, index.Close());
  }
  ng_files::Patch(path(), 2 * 4096 + 4, 0, 4);  // the second leaf (block 3) loses its entries
  MTIndexNG index;
  ASSERT_EQ(S_OK, index.Open(wpath().c_str(), kReadWrite, kShare, nullptr, mtfile::OpenExisting, 0,
                             nullptr));
  EXPECT_FALSE(index.Validate());
  for (int32_t k = 0; k < 40; ++k) EXPECT_FALSE(FAILED(index.Insert(MTKey(k * 2 + 1), 5000 + k)));
  EXPECT_EQ(S_OK, index.Close());
}

// A bulk load writes the same bytes whether its entries are sorted in memory or, beyond the
// budget, through the external sort's temporary runs: for every numeric key kind, with repeated
// keys, negative values and keys that only the sort's comparison counts as equal (both zeros).
// NaN keys, which have no place in that order, come out as the runs of 4 MiB that every bulk load
// once used put them, whatever the budget.
TEST_F(BTreeTest, BulkLoadWritesTheSameBytesInMemoryAndThroughRuns) {
  struct Case {
    const char* what;
    MTDataType kind;
    int32_t length;
    std::vector<double> extra;  // keys added beside the generated ones
    bool nan = false;
    bool ascendingValues = false;  // as a table's record numbers come
  } cases[] = {{"short", MTDataTypeShort, 0, {}},
               {"long", MTDataTypeLong, 0, {}},
               {"long, values ascending", MTDataTypeLong, 0, {}, false, true},
               {"int64, values ascending", MTDataTypeInt64, 0, {}, false, true},
               {"int64", MTDataTypeInt64, 0, {}},
               {"float", MTDataTypeFloat, 0, {}},
               {"double", MTDataTypeDouble, 0, {}},
               {"date", MTDataTypeDate, 0, {}},
               {"text", MTDataTypeWString, 16, {}},
               {"zeros", MTDataTypeDouble, 0, {0.0, -0.0, 0.0, -0.0}},
               {"nan", MTDataTypeFloat, 0, {std::nan(""), 1.0, std::nan("")}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> files[2];
    for (int spill = 0; spill < 2; ++spill) {
      const std::string name =
          "c" + std::to_string(&c - cases) + "_" + std::to_string(spill) + ".atx";
      MTIndexNG index;
      ASSERT_EQ(S_OK, index.Create(wpath(name.c_str()).c_str(), c.kind, c.length));
      if (spill) index.SetBulkLoadBudget(c.nan ? 8 << 20 : 4096);
      ASSERT_EQ(S_OK, index.StartBulkLoad(0));
      std::mt19937 random(7);
      for (int32_t i = 0; i < 3000; ++i) {
        const int32_t number = static_cast<int32_t>(random() % 4000) - 2000;
        // Every value once, out of order unless asked otherwise.
        const int32_t value = c.ascendingValues ? i - 1000 : i * 7919 % 3000 - 1000;
        if (c.kind == MTDataTypeWString) {
          const std::wstring text = L"k" + std::to_wstring(number);
          ASSERT_EQ(S_OK, index.Insert(MTKey(text.c_str(), false), value));
        } else if (c.kind == MTDataTypeInt64) {
          ASSERT_EQ(S_OK, index.Insert(MTKey(int64_t{number} * int64_t{3000000000}), value));
        } else if (c.kind == MTDataTypeLong) {
          ASSERT_EQ(S_OK, index.Insert(MTKey(number), value));
        } else {
          ASSERT_EQ(S_OK, index.Insert(MTKey(number / 7.0), value));
        }
      }
      int32_t value = 5000;
      for (double key : c.extra) ASSERT_EQ(S_OK, index.Insert(MTKey(key), value--));
      ASSERT_EQ(S_OK, index.FinishBulkLoad(false));
      EXPECT_EQ(!c.nan, index.Validate());
      EXPECT_EQ(3000 + static_cast<int32_t>(c.extra.size()), index.EntryCount());
      ASSERT_EQ(S_OK, index.Close());
      files[spill] = ReadAll(path(name.c_str()));
    }
    EXPECT_GT(files[0].size(), 4096u * 3);
    EXPECT_TRUE(files[0] == files[1]);
  }
}

}  // namespace
}  // namespace pagestore
