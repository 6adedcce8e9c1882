// The aggregate enumerators, the dataset type enumerator and schema-lock information.
#include <interfaces/geodatabase/schema_locks.h>

#include <functional>

#include "name_test_support.h"

namespace recordkit {

namespace {

// An enumeration of named unknown-dataset names whose Next fails at one position and whose Reset
// may fail.
class ListedNames final : public IEnumDatasetName {
 public:
  ListedNames(std::vector<ComPtr<IDatasetName>> names, int failAt, HRESULT resetResult)
      : names_(std::move(names)), failAt_(failAt), resetResult_(resetResult) {}
  NAME_TEST_COUNTED_UNKNOWN
  HRESULT Next(IDatasetName** name) override {
    *name = nullptr;
    if (static_cast<int>(position_) == failAt_) {
      ++position_;
      return E_FAIL;
    }
    if (position_ >= names_.size()) return S_FALSE;
    return names_[position_++].CopyTo(name);
  }
  HRESULT Reset() override {
    if (SUCCEEDED(resetResult_)) position_ = 0;
    return resetResult_;
  }

 private:
  void* Find(REFIID riid) {
    return riid == IID_IUnknown || riid == IID_IEnumDatasetName ? this : nullptr;
  }
  std::vector<ComPtr<IDatasetName>> names_;
  size_t position_ = 0;
  int failAt_;
  HRESULT resetResult_;
  ULONG count_ = 1;
};

class EnumeratorTest : public NameTest {
 protected:
  // An enumeration of unknown-dataset names with the given names.
  ComPtr<IEnumDatasetName> Names(std::vector<std::wstring> texts, int failAt = -1,
                                 HRESULT reset = S_OK) {
    std::vector<ComPtr<IDatasetName>> names;
    for (const std::wstring& text : texts) {
      ComPtr<IDatasetName> name = New<IDatasetName>(CLSID_UnknownDatasetName);
      EXPECT_EQ(name->put_Name(BString(text.c_str())), S_OK);
      names.push_back(name);
    }
    return ComPtr<IEnumDatasetName>::Adopt(new ListedNames(std::move(names), failAt, reset));
  }
  // The names that an enumeration gives until it ends, joined by spaces.
  static std::wstring Walk(IEnumDatasetName* names) {
    std::wstring out;
    ComPtr<IDatasetName> name;
    while (names->Next(name.put()) == S_OK) {
      BString text;
      name->get_Name(&text);
      out += (out.empty() ? L"" : L" ") + Text(text);
    }
    return out;
  }
};

TEST_F(EnumeratorTest, AggregateChainsEnumeratorsSkippingFailuresAndNulls) {
  ComPtr<IAggregateDatasetNameEnumImpl> aggregate =
      New<IAggregateDatasetNameEnumImpl>(CLSID_AggregateDatasetNameEnumImpl);
  ComPtr<IEnumDatasetName> walk = QueryAs<IEnumDatasetName>(aggregate.get());
  ComPtr<IDatasetName> name;
  EXPECT_EQ(walk->Next(name.put()), S_FALSE);
  EXPECT_EQ(walk->Reset(), S_OK);
  EXPECT_EQ(walk->Next(nullptr), E_POINTER);

  ASSERT_EQ(aggregate->AddEnumerator(Names({L"a", L"b"}).get()), S_OK);
  ASSERT_EQ(aggregate->AddEnumerator(nullptr), S_OK);
  ASSERT_EQ(aggregate->AddEnumerator(Names({L"x", L"y"}, 0).get()),
            S_OK);  // fails at once: skipped
  ASSERT_EQ(aggregate->AddEnumerator(Names({L"c", L"d", L"e"}).get()), S_OK);
  EXPECT_EQ(Walk(walk.get()), L"a b c d e");
  EXPECT_EQ(walk->Next(name.put()), S_FALSE);
  ASSERT_EQ(walk->Reset(), S_OK);
  EXPECT_EQ(Walk(walk.get()), L"a b c d e");
}

TEST_F(EnumeratorTest, AggregateResetFailureKeepsThePlaceAndManyEnumeratorsAreWalked) {
  ComPtr<IAggregateDatasetNameEnumImpl> aggregate =
      New<IAggregateDatasetNameEnumImpl>(CLSID_AggregateDatasetNameEnumImpl);
  ComPtr<IEnumDatasetName> walk = QueryAs<IEnumDatasetName>(aggregate.get());
  ASSERT_EQ(aggregate->AddEnumerator(Names({L"a"}).get()), S_OK);
  ASSERT_EQ(aggregate->AddEnumerator(Names({L"b", L"c"}, -1, E_ACCESSDENIED).get()), S_OK);
  ComPtr<IDatasetName> name;
  ASSERT_EQ(walk->Next(name.put()), S_OK);
  ASSERT_EQ(walk->Next(name.put()), S_OK);  // b
  EXPECT_EQ(walk->Reset(), E_ACCESSDENIED);
  EXPECT_EQ(Walk(walk.get()), L"c");

  ComPtr<IAggregateDatasetNameEnumImpl> many =
      New<IAggregateDatasetNameEnumImpl>(CLSID_AggregateDatasetNameEnumImpl);
  std::wstring expected;
  for (int i = 0; i < 20; ++i) {
    std::wstring text = std::to_wstring(i);
    ASSERT_EQ(many->AddEnumerator(Names({text}).get()), S_OK);
    expected += (expected.empty() ? L"" : L" ") + text;
  }
  EXPECT_EQ(Walk(QueryAs<IEnumDatasetName>(many.get()).get()), expected);
  EXPECT_TRUE(QueryAs<IEnumDataset>(New<IUnknown>(CLSID_AggregateDatasetEnumImpl).get()));
  EXPECT_TRUE(
      QueryAs<IAggregateDatasetEnumImpl>(New<IUnknown>(CLSID_AggregateDatasetEnumImpl).get()));
}

TEST_F(EnumeratorTest, DatasetTypesComeInTheOrderAdded) {
  ComPtr<IEnumDatasetTypeImpl> impl = New<IEnumDatasetTypeImpl>(CLSID_EnumDatasetType);
  ComPtr<IEnumDatasetType> types = QueryAs<IEnumDatasetType>(impl.get());
  ovixDatasetType type = ovixDatasetTypeGeo;
  EXPECT_EQ(types->Next(&type), S_FALSE);
  EXPECT_EQ(type, ovixDatasetTypeGeo);
  std::vector<ovixDatasetType> added;
  for (int i = 0; i < 18; ++i) added.push_back(static_cast<ovixDatasetType>(i % 3 == 2 ? 10 : 5));
  for (ovixDatasetType value : added) ASSERT_EQ(impl->Add(value), S_OK);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<ovixDatasetType> read;
    while (types->Next(&type) == S_OK) read.push_back(type);
    EXPECT_EQ(read, added);
    ASSERT_EQ(types->Reset(), S_OK);
  }
  EXPECT_EQ(types->Next(nullptr), E_POINTER);
}

// The records of a schema-lock enumeration as "level user table" texts, "-" for a null user.
std::vector<std::wstring> Records(IEnumSchemaLockInfo* locks) {
  std::vector<std::wstring> out;
  ComPtr<ISchemaLockInfo> info;
  while (locks->Next(info.put()) == S_OK) {
    ovixSchemaLock type = ovixSharedSchemaLock;
    BString user, table;
    info->get_SchemaLockType(&type);
    info->get_UserName(&user);
    info->get_TableName(&table);
    out.push_back(std::to_wstring(type) + L" " + (user.get() ? std::wstring(user.get()) : L"-") +
                  L" " + std::wstring(table.get() ? table.get() : L""));
  }
  return out;
}

TEST_F(EnumeratorTest, SchemaLocksAreListedAndMerged) {
  ComPtr<IEnumSchemaLockInfoImpl> first = New<IEnumSchemaLockInfoImpl>(CLSID_SchemaLockEnumImpl);
  ComPtr<IEnumSchemaLockInfo> firstWalk = QueryAs<IEnumSchemaLockInfo>(first.get());
  ComPtr<ISchemaLockInfo> info;
  EXPECT_EQ(firstWalk->Next(info.put()), S_FALSE);
  ASSERT_EQ(first->AddBasic(ovixExclusiveSchemaLock, L"ann", L"parcels"), S_OK);
  ASSERT_EQ(first->AddBasic(static_cast<ovixSchemaLock>(77), nullptr, L"roads"), S_OK);
  ASSERT_EQ(first->AddInfo(nullptr), S_OK);
  EXPECT_EQ(Records(firstWalk.get()), (std::vector<std::wstring>{L"2 ann parcels", L"77 - roads"}));

  ComPtr<IEnumSchemaLockInfoImpl> second = New<IEnumSchemaLockInfoImpl>(CLSID_SchemaLockEnumImpl);
  ASSERT_EQ(second->AddBasic(ovixSharedSchemaLock, L"bob", L"rivers"), S_OK);
  ASSERT_EQ(second->AddBasic(ovixSharedSchemaLock, L"cy", L"lakes"), S_OK);
  ASSERT_EQ(second->AddBasic(ovixSharedSchemaLock, L"dee", L"wells"), S_OK);
  ComPtr<IEnumSchemaLockInfo> secondWalk = QueryAs<IEnumSchemaLockInfo>(second.get());
  ASSERT_EQ(secondWalk->Next(info.put()), S_OK);  // half read: merged from its first all the same

  ComPtr<IEnumSchemaLockInfoImpl> merged = New<IEnumSchemaLockInfoImpl>(CLSID_SchemaLockEnumImpl);
  ASSERT_EQ(merged->AddEnum(firstWalk.get()), S_OK);
  ASSERT_EQ(merged->AddEnum(secondWalk.get()), S_OK);
  ASSERT_EQ(merged->AddEnum(nullptr), S_OK);
  ComPtr<IEnumSchemaLockInfo> mergedWalk = QueryAs<IEnumSchemaLockInfo>(merged.get());
  EXPECT_EQ(Records(mergedWalk.get()),
            (std::vector<std::wstring>{L"2 ann parcels", L"77 - roads", L"1 bob rivers",
                                       L"1 cy lakes", L"1 dee wells"}));
  // A record added after the end is handed out next.
  ASSERT_EQ(merged->AddBasic(ovixSharedSchemaLock, L"eve", L"ponds"), S_OK);
  EXPECT_EQ(Records(mergedWalk.get()), (std::vector<std::wstring>{L"1 eve ponds"}));
  EXPECT_EQ(mergedWalk->Next(nullptr), E_POINTER);
}

}  // namespace

}  // namespace recordkit
