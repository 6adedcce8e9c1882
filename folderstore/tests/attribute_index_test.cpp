// Attribute indexes: the ".atx" B-tree of one field (file names, the lower-case form, row changes,
// load-only mode, minimum and maximum, rebuild on a missing or mistyped file) and the object-ID
// index answered by the table's record file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <interfaces/geodatabase/indexes.h>
#include <pagestore/mt_index.h>

#include "indexes/functional_index.h"
#include "indexes/mtree_ng.h"
#include "indexes/oid_index_info.h"
#include "table_schema.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;

// A row buffer of `count` fields, all null.
struct Row {
  explicit Row(int count) : values(static_cast<size_t>(count)) {
    for (auto& v : values) {
      VariantInit(&v.value);
      v.value.vt = VT_NULL;
    }
  }
  ~Row() {
    for (auto& v : values) VariantClear(&v.value);
  }
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;
  void Set(int field, const Variant& value) {
    VariantClear(&values[static_cast<size_t>(field)].value);
    VariantCopy(&values[static_cast<size_t>(field)].value, &value);
  }
  tagFieldValue* get() { return values.data(); }
  std::vector<tagFieldValue> values;
};

// Every entry of an index file in key order: the key as text or number, and the object ID.
struct Entry {
  std::wstring text;
  double number = 0;
  int32_t objectId = 0;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const std::wstring& path) {
  std::vector<Entry> entries;
  pagestore::MTIndexNG tree;
  EXPECT_EQ(S_OK, tree.Open(path.c_str(), pagestore::mtfile::GenericRead, 3, nullptr,
                            pagestore::mtfile::OpenExisting, 0, nullptr));
  pagestore::MTSearch search;
  if (FAILED(tree.SearchFirst(search))) return entries;
  pagestore::MTKey key;
  int32_t value = 0;
  while (search.IsValid() && search.Next(key, value) == S_OK) {
    Entry entry{L"", key.Number(), value};
    if (key.Text()) {
      entry.text = key.Text();
      entry.text.erase(entry.text.find_last_not_of(L' ') + 1);
    }
    entries.push_back(entry);
  }
  return entries;
}

class AttributeIndexTest : public TableTest {
 protected:
  std::wstring TablePath() const { return PathOf(L"a00000009.gdbtable"); }
  std::wstring AtxPath(const wchar_t* name) const { return PathOf(name); }
  // An index over one field bound at `position`, its file created empty.
  std::unique_ptr<MTreeNG> Built(const ComPtr<IField>& field, LONG position,
                                 const wchar_t* name = L"IX") {
    ComPtr<IIndex> definition = MakeIndexDefinition(name, {field});
    auto index = std::make_unique<MTreeNG>(nullptr, TablePath().c_str(), definition.get(),
                                           field.get(), false);
    EXPECT_EQ(S_OK, index->AddField(position, field.get()));
    EXPECT_EQ(S_OK, index->StartLoadOnlyMode(IndexInfo::StartEmpty));
    EXPECT_EQ(S_OK, index->EndLoadOnlyMode());
    return index;
  }
};

TEST(ParseFunctionalIndexTest, SplitsFunctionAndField) {
  struct Case {
    const wchar_t* text;
    const wchar_t* function;
    const wchar_t* field;
  };
  const Case cases[] = {
      {L"NAME", L"", L"NAME"},
      {L"LOWER(NAME)", L"LOWER", L"NAME"},
      {L"lower(f(x))", L"lower", L"f(x)"},
      {L"LOWER(NAME", L"LOWER", L"NAME"},
      {L"", L"", L""},
  };
  for (const Case& c : cases) {
    String function(L"stale"), field(L"stale");
    ParseFunctionalIndex(String(c.text), function, field);
    EXPECT_EQ(String(c.function), function) << c.text;
    EXPECT_EQ(String(c.field), field) << c.text;
  }
}

TEST_F(AttributeIndexTest, FileNamesFollowTheDefinitionAndUnsafeNamesGetNoFile) {
  ComPtr<IField> name = MakeField({L"NAME", ovixFieldTypeString, 40});
  ComPtr<IField> lower = MakeField({L"LOWER(NAME)", ovixFieldTypeString, 40});
  struct Case {
    const wchar_t* index;
    ComPtr<IField> field;
    bool several;
    std::wstring expected;
    const wchar_t* indexedField = L"NAME";
  };
  const Case cases[] = {
      {L"NAME_IX", lower, false, AtxPath(L"a00000009.NAME_IX.atx")},
      {L"NAME_IX", lower, true, AtxPath(L"a00000009.NAME_IX.LOWER(NAME).atx")},
      {L"NAME_IX", name, true, AtxPath(L"a00000009.NAME_IX.NAME.atx")},
      {L"../evil", name, false, L""},
      {L"IX", MakeField({L"a/b", ovixFieldTypeString, 4}), true, L"", L"a/b"},
  };
  for (const Case& c : cases) {
    ComPtr<IIndex> definition = MakeIndexDefinition(c.index, {c.field});
    MTreeNG index(nullptr, TablePath().c_str(), definition.get(), c.field.get(), c.several);
    EXPECT_EQ(c.expected, std::wstring(index.GetPath().c_str())) << c.index;
    EXPECT_EQ(String(c.indexedField), index.GetIndexedFieldName()) << c.index;
  }
  ComPtr<IIndex> unsafe = MakeIndexDefinition(L"../evil", {name});
  MTreeNG index(nullptr, TablePath().c_str(), unsafe.get(), name.get(), false);
  EXPECT_EQ(S_OK, index.AddField(1, name.get()));
  EXPECT_EQ(E_INVALIDARG, index.StartLoadOnlyMode(IndexInfo::StartEmpty));
  EXPECT_FALSE(fs::exists(fs::path(folder_.path()).parent_path() / "evil.atx"));
}

TEST_F(AttributeIndexTest, TheDefinitionBecomesAscendingAndNonUnique) {
  ComPtr<IField> field = MakeField({L"N", ovixFieldTypeInteger});
  ComPtr<IIndex> definition =
      MakeIndexDefinition(L"IX", {field}, /*unique=*/true, /*ascending=*/false);
  MTreeNG index(nullptr, TablePath().c_str(), definition.get(), field.get(), false);
  VARIANT_BOOL unique = VARIANT_TRUE, ascending = VARIANT_FALSE;
  ASSERT_EQ(S_OK, definition->get_IsUnique(&unique));
  ASSERT_EQ(S_OK, definition->get_IsAscending(&ascending));
  EXPECT_EQ(VARIANT_FALSE, unique);
  EXPECT_EQ(VARIANT_TRUE, ascending);
  EXPECT_EQ(2, index.GetType());
  EXPECT_FALSE(index.IsSpatial());
  EXPECT_EQ(std::vector<LONG>{-1}, index.GetFieldIndexes());
}

TEST_F(AttributeIndexTest, BindingAFieldOnceAndTheLowerCaseFormOnlyToText) {
  ComPtr<IField> text = MakeField({L"NAME", ovixFieldTypeString, 20});
  ComPtr<IField> number = MakeField({L"NAME", ovixFieldTypeInteger});
  ComPtr<IField> lower = MakeField({L"LOWER(NAME)", ovixFieldTypeString, 20});
  ComPtr<IIndex> definition = MakeIndexDefinition(L"IX", {lower});
  MTreeNG first(nullptr, TablePath().c_str(), definition.get(), lower.get(), false);
  EXPECT_TRUE(first.IsLowerCase());
  EXPECT_EQ(S_OK, first.AddField(3, text.get()));
  EXPECT_EQ(std::vector<LONG>{3}, first.GetFieldIndexes());
  EXPECT_EQ(E_UNEXPECTED, first.AddField(4, text.get()));
  EXPECT_EQ(std::vector<LONG>{3}, first.GetFieldIndexes());
  MTreeNG second(nullptr, TablePath().c_str(), definition.get(), lower.get(), false);
  EXPECT_EQ(E_UNEXPECTED, second.AddField(2, number.get()));
  EXPECT_EQ(std::vector<LONG>{2}, second.GetFieldIndexes());
}

TEST_F(AttributeIndexTest, TheLowerCaseFormKeysLowerCasedTextAndLeavesTheRowAlone) {
  ComPtr<IField> lower = MakeField({L"LOWER(NAME)", ovixFieldTypeString, 40});
  auto index = Built(lower, 1, L"NAME_IX");
  Row row(2);
  row.Set(1, Variant(L"Main Street"));
  EXPECT_EQ(S_OK, index->Insert(7, row.get()));
  EXPECT_EQ(VT_BSTR, row.values[1].value.vt);
  EXPECT_STREQ(L"Main Street", row.values[1].value.bstrVal);
  // An update that changes only the letter case touches nothing.
  Row upper(2);
  upper.Set(1, Variant(L"MAIN STREET"));
  EXPECT_EQ(S_OK, index->Update(7, row.get(), upper.get()));
  ASSERT_EQ(S_OK, index->CloseIndex());
  EXPECT_EQ((std::vector<Entry>{{L"main street", 0, 7}}),
            Entries(AtxPath(L"a00000009.NAME_IX.atx")));
}

TEST_F(AttributeIndexTest, RowChangesKeepOneKeyPerNonNullValue) {
  ComPtr<IField> plain = MakeField({L"NAME", ovixFieldTypeString, 40});
  ComPtr<IField> number = MakeField({L"N", ovixFieldTypeInteger});
  auto text = Built(plain, 0, L"T_IX");
  auto numeric = Built(number, 1, L"N_IX");
  Row a(2), b(2);
  // Insert rows 1 and 2; row 3 has nulls only.
  a.Set(0, Variant(L"Main Street"));
  a.Set(1, Variant(5));
  EXPECT_EQ(S_OK, text->Insert(1, a.get()));
  EXPECT_EQ(S_OK, numeric->Insert(1, a.get()));
  EXPECT_EQ(S_FALSE, numeric->Insert(1, a.get())) << "the same key and object ID again";
  b.Set(0, Variant(L"Elm"));
  b.Set(1, Variant(9));
  EXPECT_EQ(S_OK, text->Insert(2, b.get()));
  EXPECT_EQ(S_OK, numeric->Insert(2, b.get()));
  Row nulls(2);
  EXPECT_EQ(S_FALSE, text->Insert(3, nulls.get()));
  EXPECT_EQ(S_FALSE, numeric->Insert(3, nulls.get()));
  // Null to 5 only inserts; 5 to null only deletes; a case change in a plain index replaces.
  Row five(2);
  five.Set(1, Variant(5));
  EXPECT_EQ(S_OK, numeric->Update(3, nulls.get(), five.get()));
  EXPECT_EQ(S_OK, numeric->Update(1, a.get(), nulls.get()));
  Row upper(2);
  upper.Set(0, Variant(L"MAIN STREET"));
  EXPECT_EQ(S_OK, text->Update(1, a.get(), upper.get()));
  EXPECT_EQ(S_OK, text->Update(2, b.get(), b.get()));
  EXPECT_EQ(S_OK, text->Delete(2, b.get()));
  EXPECT_EQ(S_FALSE, text->Delete(3, nulls.get()));
  ASSERT_EQ(S_OK, text->CloseIndex());
  ASSERT_EQ(S_OK, numeric->CloseIndex());
  EXPECT_EQ((std::vector<Entry>{{L"MAIN STREET", 0, 1}}), Entries(AtxPath(L"a00000009.T_IX.atx")));
  EXPECT_EQ((std::vector<Entry>{{L"", 5, 3}, {L"", 9, 2}}),
            Entries(AtxPath(L"a00000009.N_IX.atx")));
}

TEST_F(AttributeIndexTest, ValuesThatMakeNoKeyOfTheFieldAreRefused) {
  ComPtr<IField> number = MakeField({L"N", ovixFieldTypeInteger});
  auto index = Built(number, 0);
  Row text(1), blob(1), fine(1);
  text.Set(0, Variant(L"12"));
  VariantClear(&blob.values[0].value);
  blob.values[0].value.vt = VT_UNKNOWN;
  blob.values[0].value.punkVal = nullptr;
  fine.Set(0, Variant(12));
  EXPECT_EQ(E_INVALIDARG, index->Insert(1, text.get()));
  EXPECT_EQ(E_INVALIDARG, index->Insert(1, blob.get()));
  EXPECT_EQ(E_INVALIDARG, index->Update(1, blob.get(), blob.get()));
  EXPECT_EQ(S_OK, index->Insert(1, fine.get()));
  EXPECT_TRUE(fs::exists(AtxPath(L"a00000009.IX.atx")));
}

TEST_F(AttributeIndexTest, AMissingOrMistypedFileIsDeletedAndAskedToBeRebuilt) {
  ComPtr<IField> integer = MakeField({L"N", ovixFieldTypeInteger});
  ComPtr<IField> dbl = MakeField({L"N", ovixFieldTypeDouble});
  Row row(1);
  row.Set(0, Variant(3));
  // No file at all.
  {
    ComPtr<IIndex> definition = MakeIndexDefinition(L"IX", {integer});
    MTreeNG index(nullptr, TablePath().c_str(), definition.get(), integer.get(), false);
    ASSERT_EQ(S_OK, index.AddField(0, integer.get()));
    EXPECT_EQ(kIndexNeedsRebuild, index.Insert(1, row.get()));
    Variant value;
    EXPECT_EQ(kIndexNeedsRebuild, index.GetMinValue(value));
  }
  // A file of 32-bit integer keys for a field that is now a Double.
  auto built = Built(integer, 0);
  ASSERT_EQ(S_OK, built->Insert(1, row.get()));
  ASSERT_EQ(S_OK, built->CloseIndex());
  ASSERT_TRUE(fs::exists(AtxPath(L"a00000009.IX.atx")));
  ComPtr<IIndex> definition = MakeIndexDefinition(L"IX", {dbl});
  MTreeNG changed(nullptr, TablePath().c_str(), definition.get(), dbl.get(), false);
  ASSERT_EQ(S_OK, changed.AddField(0, dbl.get()));
  Variant value;
  EXPECT_EQ(kIndexNeedsRebuild, changed.GetMaxValue(value));
  EXPECT_FALSE(fs::exists(AtxPath(L"a00000009.IX.atx")));
  EXPECT_EQ(S_FALSE, changed.DeleteIndex()) << "nothing left to delete";
  // A failed B-tree delete (refused while loading) deletes the file too.
  ASSERT_EQ(S_OK, changed.StartLoadOnlyMode(IndexInfo::StartEmpty));
  Row real(1);
  real.Set(0, Variant(2.5));
  EXPECT_EQ(kIndexNeedsRebuild, changed.Delete(1, real.get()));
  EXPECT_FALSE(fs::exists(AtxPath(L"a00000009.IX.atx")));
}

TEST_F(AttributeIndexTest, LoadOnlyModeKeepsEarlierKeysOnlyWhenAskedTo) {
  ComPtr<IField> field = MakeField({L"N", ovixFieldTypeInteger});
  auto index = Built(field, 0);
  Row row(1);
  ASSERT_EQ(S_OK, index->StartLoadOnlyMode(IndexInfo::StartEmpty));
  for (int id = 1; id <= 500; ++id) {
    row.Set(0, Variant(id % 17));
    ASSERT_EQ(S_OK, index->Insert(id, row.get()));
  }
  ASSERT_EQ(S_OK, index->EndLoadOnlyMode());
  ASSERT_EQ(S_OK, index->StartLoadOnlyMode(IndexInfo::KeepEntries));
  for (int id = 501; id <= 1500; ++id) {
    row.Set(0, Variant(id % 17));
    ASSERT_EQ(S_OK, index->Insert(id, row.get()));
  }
  ASSERT_EQ(S_OK, index->EndLoadOnlyMode());
  const std::vector<Entry> entries = Entries(AtxPath(L"a00000009.IX.atx"));
  ASSERT_EQ(1500u, entries.size());
  for (size_t i = 1; i < entries.size(); ++i) {
    const auto key = [](const Entry& e) { return std::make_pair(e.number, e.objectId); };
    EXPECT_LT(key(entries[i - 1]), key(entries[i]));
  }
  ASSERT_EQ(S_OK, index->StartLoadOnlyMode(IndexInfo::StartEmpty));
  ASSERT_EQ(S_OK, index->EndLoadOnlyMode());
  EXPECT_TRUE(Entries(AtxPath(L"a00000009.IX.atx")).empty());
  Variant value;
  EXPECT_EQ(S_OK, index->GetMinValue(value));
  EXPECT_EQ(VT_EMPTY, value.vt);
}

TEST_F(AttributeIndexTest, MinimumAndMaximumComeBackInTheKeysType) {
  struct Case {
    ovixFieldType type;
    Variant low, high;
    VARTYPE expected;
  };
  const Case cases[] = {
      {ovixFieldTypeSmallInteger, Variant(int16_t{-3}), Variant(int16_t{7}), VT_I2},
      {ovixFieldTypeInteger, Variant(-30), Variant(70), VT_I4},
      {ovixFieldTypeSingle, Variant(0.5f), Variant(8.25f), VT_R4},
      {ovixFieldTypeDouble, Variant(-1.5), Variant(1e9), VT_R8},
      {ovixFieldTypeString, Variant(L"apple"), Variant(L"pear"), VT_BSTR},
  };
  int n = 0;
  for (const Case& c : cases) {
    ComPtr<IField> field = MakeField({L"F", c.type, c.type == ovixFieldTypeString ? 10 : 0});
    const std::wstring name = L"IX" + std::to_wstring(n++);
    auto index = Built(field, 0, name.c_str());
    Variant empty;
    EXPECT_EQ(S_OK, index->GetMaxValue(empty));
    EXPECT_EQ(VT_EMPTY, empty.vt);
    Row row(1);
    row.Set(0, c.high);
    ASSERT_EQ(S_OK, index->Insert(1, row.get()));
    row.Set(0, c.low);
    ASSERT_EQ(S_OK, index->Insert(2, row.get()));
    Variant low, high;
    ASSERT_EQ(S_OK, index->GetMinValue(low));
    ASSERT_EQ(S_OK, index->GetMaxValue(high));
    EXPECT_EQ(c.expected, low.vt) << c.type;
    EXPECT_EQ(c.expected, high.vt) << c.type;
    EXPECT_TRUE(low == c.low) << c.type;
    EXPECT_TRUE(high == c.high) << c.type;
  }
}

TEST_F(AttributeIndexTest, CutTextKeysFailTheMinimumAndEmptyTheMaximum) {
  ComPtr<IField> wide = MakeField({L"NOTE", ovixFieldTypeString, 200});
  auto index = Built(wide, 0);
  Row row(1);
  row.Set(0, Variant(L"some text"));
  ASSERT_EQ(S_OK, index->Insert(1, row.get()));
  Variant low, high(5);
  EXPECT_TRUE(FAILED(index->GetMinValue(low)));
  EXPECT_EQ(S_OK, index->GetMaxValue(high));
  EXPECT_EQ(VT_EMPTY, high.vt);
}

TEST(VariantFromMTKeyTest, TheTargetsTypeIsKeptWhereItMayBe) {
  struct Case {
    pagestore::MTKey key;
    VARTYPE before;
    VARTYPE after;
    double number;
  };
  const Case cases[] = {
      {pagestore::MTKey(int16_t{4}), VT_EMPTY, VT_I2, 4},
      {pagestore::MTKey(int16_t{4}), VT_BOOL, VT_BOOL, -1},
      {pagestore::MTKey(int16_t{0}), VT_BOOL, VT_BOOL, 0},
      {pagestore::MTKey(int32_t{9}), VT_ERROR, VT_ERROR, 9},
      {pagestore::MTKey(int32_t{9}), VT_R8, VT_I4, 9},
      {pagestore::MTKey(int64_t{1} << 40), VT_EMPTY, VT_CY, 1099511627776.0},
      {pagestore::MTKey(2.5), VT_DATE, VT_DATE, 2.5},
      {pagestore::MTKey(2.5), VT_I4, VT_R8, 2.5},
      {pagestore::MTKey(), VT_I4, VT_I4, 0},
  };
  for (const Case& c : cases) {
    Variant value;
    value.vt = c.before;
    value.lVal = 0;
    ASSERT_EQ(S_OK, VariantFromMTKey(value, c.key));
    EXPECT_EQ(c.after, value.vt);
    double number = 0;
    switch (value.vt) {
      case VT_I2:
      case VT_BOOL: number = value.iVal; break;
      case VT_I4:
      case VT_ERROR: number = value.lVal; break;
      case VT_CY: number = static_cast<double>(value.cyVal.int64); break;
      default: number = value.dblVal; break;
    }
    EXPECT_EQ(c.number, number) << c.after;
  }
}

class ObjectIdIndexTest : public TableTest {};

TEST_F(ObjectIdIndexTest, TheRecordFileAnswersTheSmallestAndLargestObjectId) {
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
                                            MakeField({L"N", ovixFieldTypeInteger})})
                                    .get(),
                                L"DEFAULTS"));
  OIDIndexInfo index(table.get());
  ComPtr<IField> oid = MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false});
  EXPECT_EQ(S_OK, index.AddField(0, oid.get()));
  EXPECT_EQ(String(L"OBJECTID"), index.GetFieldName());
  EXPECT_EQ(std::vector<LONG>{-1}, index.GetFieldIndexes());
  EXPECT_EQ(16, index.GetType());
  Variant low, high;
  ASSERT_EQ(S_OK, index.GetMinValue(low));
  ASSERT_EQ(S_OK, index.GetMaxValue(high));
  EXPECT_EQ(VT_I4, low.vt);
  EXPECT_EQ(-1, low.lVal);
  EXPECT_EQ(0, high.lVal);
  uint8_t record[] = {0x00, 1, 0, 0, 0};
  for (int id : {3, 40, 41}) {
    ASSERT_TRUE(table->GetRecordFile(0)->InsertRecordWithId(id, record, sizeof record));
  }
  ASSERT_TRUE(table->GetRecordFile(0)->DeleteRecord(41));
  ASSERT_EQ(S_OK, index.CloseIndex());
  ASSERT_EQ(S_OK, index.GetMinValue(low));
  ASSERT_EQ(S_OK, index.GetMaxValue(high));
  EXPECT_EQ(3, low.lVal);
  EXPECT_EQ(40, high.lVal);
  EXPECT_FALSE(table->IsRowDeleted(40)) << "closing the index leaves the record file usable";
  IFIDSet* ids = reinterpret_cast<IFIDSet*>(&index);
  EXPECT_EQ(S_FALSE, index.Search(static_cast<IEnvelope*>(nullptr), &ids));
  EXPECT_EQ(nullptr, ids);
}

}  // namespace
}  // namespace folderstore
