// The row layout of table files: null bitmaps, row buffers and the field locators of reads,
// inserts and updates, with damaged records refused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <zyqcore/vl_int.h>

#include "layout_fields.h"
#include "row_geometry.h"
#include "storage/field_locators.h"
#include "storage/io_buffer.h"
#include "storage/row_values.h"
#include "value_slots.h"

namespace folderstore {
namespace {

using row_geometry::MakeFields2;

TEST(IOBufferTest, GrowsInStepsOfAKilobyteAndKeepsOrDropsItsContents) {
  IOBuffer buffer;
  ASSERT_TRUE(buffer.Allocate(1025, AllocateFresh));
  EXPECT_EQ(buffer.capacity, 2048);
  EXPECT_TRUE(buffer.owned);
  uint8_t* before = buffer.data;
  ASSERT_TRUE(buffer.Allocate(2048, AllocateFresh));  // room enough: nothing changes
  EXPECT_EQ(buffer.data, before);

  std::memcpy(buffer.data, "row bytes", 9);
  ASSERT_TRUE(buffer.Allocate(5000, AllocateKeep));
  EXPECT_EQ(buffer.capacity, 5120);
  EXPECT_EQ(std::memcmp(buffer.data, "row bytes", 9), 0);

  // Memory the buffer does not own is copied into memory of its own when kept.
  uint8_t lent[16] = "lent memory";
  IOBuffer borrowed;
  borrowed.data = lent;
  borrowed.capacity = sizeof lent;
  EXPECT_FALSE(borrowed.owned);
  ASSERT_TRUE(borrowed.Allocate(17, AllocateKeep));
  EXPECT_TRUE(borrowed.owned);
  EXPECT_NE(borrowed.data, lent);
  EXPECT_EQ(std::memcmp(borrowed.data, "lent memory", 12), 0);

  IOBuffer huge;
  EXPECT_FALSE(huge.Allocate(INT32_MAX, AllocateFresh));
  EXPECT_EQ(huge.data, nullptr);
  EXPECT_EQ(huge.capacity, 0);
}

TEST(IOBufferTest, BuffersStartEmptyWithZeroFlags) {
  IOBuffers buffers;
  buffers.Initialize(3);
  ASSERT_EQ(buffers.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(buffers[i].capacity, 0);
    EXPECT_EQ(buffers.Flag(i), 0);
  }
  ASSERT_TRUE(buffers[1].Allocate(10, AllocateFresh));
  buffers.Initialize(1);  // frees what the buffers held
  EXPECT_EQ(buffers.Count(), 1);
  EXPECT_EQ(buffers[0].data, nullptr);
}

class FieldLocatorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(libraries_.registered(), S_OK);
    // OID, a SmallInteger, a nullable Double, a nullable String of 5, an Integer, a nullable Blob.
    fields_ = MakeFields2({MakeField({L"OBJECTID", ovixFieldTypeOID, 0, false}),
                           MakeField({L"small", ovixFieldTypeSmallInteger, 0, false}),
                           MakeField({L"real", ovixFieldTypeDouble, 0, true}),
                           MakeField({L"text", ovixFieldTypeString, 5, true}),
                           MakeField({L"count", ovixFieldTypeInteger, 0, false}),
                           MakeField({L"data", ovixFieldTypeBlob, 0, true})});
    ASSERT_TRUE(fields_);
  }
  void TearDown() override { fields_ = nullptr; }

  test_support::RegisteredLibraries libraries_{"ovix_strataform", "ovix_objects", "ovix_xml",
                                               "ovix_geometry", "ovix_recordkit"};
  ComPtr<IFields2> fields_;
};

// A stored row: bitmap (real null or not, text null or not, blob null or not), small 7, real 2.5,
// text "ab", count 9, blob "xyz".
std::vector<uint8_t> Record(bool realNull) {
  std::vector<uint8_t> r;
  r.push_back(static_cast<uint8_t>(0xF8 | (realNull ? 0x01 : 0)));
  r.insert(r.end(), {7, 0});
  if (!realNull) {
    const double d = 2.5;
    uint8_t b[8];
    std::memcpy(b, &d, 8);
    r.insert(r.end(), b, b + 8);
  }
  r.insert(r.end(), {2, 'a', 'b', 9, 0, 0, 0, 3, 'x', 'y', 'z'});
  return r;
}

TEST_F(FieldLocatorsTest, NullBitsFollowTheNullableFieldsInOrder) {
  // Field 0 does not allow nulls; fields 1 to 9 do: the ninth nullable field is field 9.
  auto fields = MakeFields2({MakeField({L"a", ovixFieldTypeInteger, 0, false}),
                             MakeField({L"b", ovixFieldTypeInteger, 0, true}),
                             MakeField({L"c", ovixFieldTypeInteger, 0, true}),
                             MakeField({L"d", ovixFieldTypeInteger, 0, true}),
                             MakeField({L"e", ovixFieldTypeInteger, 0, true}),
                             MakeField({L"f", ovixFieldTypeInteger, 0, true}),
                             MakeField({L"g", ovixFieldTypeInteger, 0, true}),
                             MakeField({L"h", ovixFieldTypeInteger, 0, true}),
                             MakeField({L"i", ovixFieldTypeInteger, 0, true}),
                             MakeField({L"j", ovixFieldTypeInteger, 0, true})});
  ASSERT_TRUE(fields);
  NullFieldMap map;
  map.Initialize(fields.get());
  EXPECT_EQ(map.Size(), 2);
  EXPECT_EQ(map.NullableCount(), 9);
  EXPECT_EQ(map[0].mask, 0);
  EXPECT_EQ(map[1].byteIndex, 0);
  EXPECT_EQ(map[1].mask, 0x01);
  EXPECT_EQ(map[8].byteIndex, 0);
  EXPECT_EQ(map[8].mask, 0x80);
  EXPECT_EQ(map[9].byteIndex, 1);
  EXPECT_EQ(map[9].mask, 0x01);

  uint8_t bitmap[2] = {0xFF, 0xFF};
  SetNullBit(map, bitmap, 9, false);
  SetNullBit(map, bitmap, 0, false);  // no bit: nothing changes
  EXPECT_EQ(bitmap[0], 0xFF);
  EXPECT_EQ(bitmap[1], 0xFE);
  EXPECT_FALSE(IsNullBitSet(map, bitmap, 9));
  EXPECT_TRUE(IsNullBitSet(map, bitmap, 8));
  EXPECT_FALSE(IsNullBitSet(map, bitmap, 0));

  // A table without nullable fields has no bitmap.
  auto plain = MakeFields2({MakeField({L"a", ovixFieldTypeInteger, 0, false})});
  ASSERT_TRUE(plain);
  map.Initialize(plain.get());
  EXPECT_EQ(map.Size(), 0);
}

TEST_F(FieldLocatorsTest, ReadLocatesEveryFieldAndANullTakesNoBytes) {
  FieldLocators locators;
  ASSERT_EQ(locators.Initialize(fields_.get(), true, CharacterFormatUTF8, StorageInline,
                                StorageInline, RasterByPath),
            S_OK);
  ASSERT_EQ(locators.Count(), 6);
  EXPECT_EQ(locators.NullMap().Size(), 1);

  for (bool realNull : {false, true}) {
    SCOPED_TRACE(realNull);
    const std::vector<uint8_t> record = Record(realNull);
    int32_t end = -1;
    ASSERT_EQ(
        locators.SetFieldLocatorsForRead(record.data(), static_cast<int32_t>(record.size()), &end),
        S_OK);
    const int32_t shift = realNull ? 0 : 8;
    EXPECT_EQ(locators[0].length, 0);  // the object ID is not stored
    EXPECT_EQ(locators[1].offset, 1);
    EXPECT_EQ(locators[2].offset, 3);
    EXPECT_EQ(locators[2].length, realNull ? 0 : 8);
    EXPECT_EQ(locators[3].offset, 3 + shift);  // the text starts where a null Double would have
    EXPECT_EQ(locators[3].prefixWidth, 1);
    EXPECT_EQ(locators[3].length, 2);
    EXPECT_EQ(locators[4].offset, 6 + shift);
    EXPECT_EQ(locators[5].offset, 10 + shift);
    EXPECT_EQ(locators[5].length, 3);
    EXPECT_EQ(end, static_cast<int32_t>(record.size()));
  }
}

TEST_F(FieldLocatorsTest, ADamagedRecordIsRefusedNeverReadPast) {
  FieldLocators locators;
  ASSERT_EQ(locators.Initialize(fields_.get(), true, CharacterFormatUTF8, StorageInline,
                                StorageInline, RasterByPath),
            S_OK);
  const std::vector<uint8_t> good = Record(false);
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
  };
  std::vector<Case> cases;
  for (size_t cut = 0; cut < good.size(); ++cut)
    cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + cut)});
  std::vector<uint8_t> longText = good;
  longText[11] = 40;  // the text's prefix says 40 bytes
  cases.push_back({"a length beyond the record", longText});
  std::vector<uint8_t> endless = good;
  for (size_t i = 11; i < endless.size(); ++i) endless[i] = 0x80;  // a prefix that never ends
  cases.push_back({"an unterminated prefix", endless});
  std::vector<uint8_t> wide = good;
  wide[11] = 0xFF;
  wide.insert(wide.begin() + 12, {0xFF, 0xFF, 0xFF, 0x7F});  // a prefix of 2^35 - 1
  cases.push_back({"a prefix beyond 32 bits", wide});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.record.size()));
    // An empty vector's data may be null; the row still has no room for its bitmap.
    int32_t end = -7;
    EXPECT_EQ(locators.SetFieldLocatorsForRead(c.record.data(),
                                               static_cast<int32_t>(c.record.size()), &end),
              E_UNEXPECTED);
  }
}

VARIANT Text(const wchar_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text ? SysAllocString(text) : nullptr;
  return v;
}

TEST_F(FieldLocatorsTest, InsertLaysTextsOutInTheTablesCharacterFormat) {
  // "aé" and a character above U+FFFF: 1 + 2 + 4 bytes of UTF-8; 1 + 1 + 2 units of UTF-16.
  const wchar_t text[] = {L'a', 0xE9, 0x1F600, 0};
  struct Case {
    CharacterFormat format;
    const wchar_t* text;
    int32_t length;
  };
  const Case cases[] = {{CharacterFormatUTF8, text, 7},
                        {CharacterFormatUTF16, text, 8},
                        {CharacterFormatUTF32, text, 12},   // sort records: 4 bytes a character
                        {CharacterFormatUTF8, nullptr, 0},  // an absent text is the empty text
                        {CharacterFormatUTF16, L"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    FieldLocators locators;
    ASSERT_EQ(locators.Initialize(fields_.get(), true, c.format, StorageInline, StorageInline,
                                  RasterByPath),
              S_OK);
    Values values(6);
    values.slots[1].value.vt = VT_I2;
    values.slots[2].value.vt = VT_NULL;
    values.slots[3].value = Text(c.text);
    values.slots[4].value.vt = VT_I4;
    values.slots[5].value.vt = VT_NULL;
    int32_t rowSize = -1;
    ASSERT_EQ(locators.SetFieldLocatorsForInsert(values.slots.data(), &rowSize), S_OK);
    EXPECT_EQ(locators[3].offset, 3);
    EXPECT_EQ(locators[3].prefixWidth, 1);
    EXPECT_EQ(locators[3].length, c.length);
    EXPECT_EQ(locators[3].characterCount, c.text ? static_cast<int32_t>(std::wcslen(c.text)) : 0);
    EXPECT_EQ(locators[3].updateState, FieldInserted);
    EXPECT_EQ(locators[4].offset, 4 + c.length);
    EXPECT_EQ(rowSize, 8 + c.length);
  }
}

TEST_F(FieldLocatorsTest, AnOutOfLineBlobTakesNoRoomInTheMainRecord) {
  FieldLocators locators;
  ASSERT_EQ(locators.Initialize(fields_.get(), true, CharacterFormatUTF8, StorageInline,
                                StorageOutOfLine, RasterByPath),
            S_OK);
  EXPECT_EQ(locators[5].storage, FieldOutOfLine);
  EXPECT_EQ(locators[5].outOfLineIndex, 1);

  // A stored row without the blob's bytes: they live in the companion record.
  std::vector<uint8_t> record = Record(true);
  record.resize(record.size() - 4);
  int32_t end = 0;
  ASSERT_EQ(
      locators.SetFieldLocatorsForRead(record.data(), static_cast<int32_t>(record.size()), &end),
      S_OK);
  EXPECT_EQ(end, static_cast<int32_t>(record.size()));
  EXPECT_EQ(locators[5].offset, 0);
}

TEST_F(FieldLocatorsTest, UpdateKeepsOldValuesAndMeasuresNewOnes) {
  FieldLocators locators;
  ASSERT_EQ(locators.Initialize(fields_.get(), true, CharacterFormatUTF8, StorageInline,
                                StorageInline, RasterByPath),
            S_OK);
  const std::vector<uint8_t> record = Record(false);
  ASSERT_EQ(
      locators.SetFieldLocatorsForRead(record.data(), static_cast<int32_t>(record.size()), nullptr),
      S_OK);
  // A new text of 4 bytes, the Double set to null; a value given without its set flag is kept.
  Values values(3);
  values.slots[0].value = Text(L"wxyz");
  values.slots[0].status = ovixFieldValueStatusSet;
  values.slots[1].value.vt = VT_NULL;
  values.slots[1].status = ovixFieldValueStatusSet;
  values.slots[2].value.vt = VT_I4;
  const LONG indexes[] = {-1, -1, 1, 0, 2, -1};
  int32_t rowSize = 0;
  ASSERT_EQ(locators.SetFieldLocatorsForUpdate(record.data(), static_cast<int32_t>(record.size()),
                                               values.slots.data(), indexes, &rowSize),
            S_OK);
  EXPECT_EQ(locators[1].updateState, FieldKeepOld);
  EXPECT_EQ(locators[1].newOffset, 1);
  EXPECT_EQ(locators[2].updateState, FieldNewValue);
  EXPECT_EQ(locators[2].newLength, 0);
  EXPECT_EQ(locators[3].updateState, FieldNewValue);
  EXPECT_EQ(locators[3].newOffset, 3);
  EXPECT_EQ(locators[3].newLength, 4);
  EXPECT_EQ(locators[4].updateState, FieldKeepOld);
  EXPECT_EQ(locators[4].newOffset, 8);
  EXPECT_EQ(locators[5].newOffset, 12);
  EXPECT_EQ(locators[5].newLength, 3);
  EXPECT_EQ(rowSize, 16);

  // The text grows by 3 while it is written: only the later in-line fields move.
  locators.AdjustFieldLocators(3, 3);
  EXPECT_EQ(locators[3].newOffset, 3);
  EXPECT_EQ(locators[4].newOffset, 11);
  EXPECT_EQ(locators[5].newOffset, 15);
}

TEST(SortRecordLayoutTest, TheHashTakesSixteenFixedBytesAndTextsFourBytesACharacter) {
  // A sort record: a stored object ID, a nullable text, the hash of the distinct columns.
  LayoutFields fields;
  fields.Add(ovixFieldTypeOID, false);
  fields.Add(ovixFieldTypeString, true, 10);
  fields.Add(kFieldTypeMD5Hash, false);
  FieldLocators locators;
  ASSERT_EQ(locators.Initialize(&fields, false, CharacterFormatUTF32, StorageInline, StorageInline,
                                RasterByPath),
            S_OK);
  EXPECT_EQ(locators[2].storage, FieldFixed);
  Values values(3);
  values.slots[0].value.vt = VT_I4;
  values.slots[1].value = Text(L"abc");
  values.slots[2].value.vt = VT_UI1 | VT_ARRAY;  // only the width counts for a fixed field
  int32_t rowSize = 0;
  ASSERT_EQ(locators.SetFieldLocatorsForInsert(values.slots.data(), &rowSize), S_OK);
  EXPECT_EQ(locators[0].offset, 1);
  EXPECT_EQ(locators[1].offset, 5);
  EXPECT_EQ(locators[1].length, 12);
  EXPECT_EQ(locators[2].offset, 18);
  EXPECT_EQ(rowSize, 34);

  // The stored record reads back to the same places; with the text null it is 12 + 1 bytes less.
  std::vector<uint8_t> record(34, 0);
  record[5] = 12;
  int32_t end = 0;
  ASSERT_EQ(locators.SetFieldLocatorsForRead(record.data(), 34, &end), S_OK);
  EXPECT_EQ(end, 34);
  EXPECT_EQ(locators[2].offset, 18);
  EXPECT_EQ(locators[2].length, 16);
  record.assign(21, 0);
  record[0] = 1;
  ASSERT_EQ(locators.SetFieldLocatorsForRead(record.data(), 21, &end), S_OK);
  EXPECT_EQ(locators[2].offset, 5);
  EXPECT_EQ(end, 21);
}

TEST_F(FieldLocatorsTest, WithoutAStoredRowValuesNotGivenAreNullOrRefused) {
  FieldLocators locators;
  ASSERT_EQ(locators.Initialize(fields_.get(), true, CharacterFormatUTF8, StorageInline,
                                StorageInline, RasterByPath),
            S_OK);
  // Every field that takes no null is given (the object ID is not stored): the others are null.
  Values values(2);
  values.slots[0].value.vt = VT_I2;
  values.slots[0].status = ovixFieldValueStatusSet;
  values.slots[1].value.vt = VT_I4;
  values.slots[1].status = ovixFieldValueStatusSet;
  const LONG given[] = {-1, 0, -1, -1, 1, -1};
  int32_t rowSize = 0;
  ASSERT_EQ(locators.SetFieldLocatorsForUpdate(nullptr, 0, values.slots.data(), given, &rowSize),
            S_OK);
  EXPECT_EQ(rowSize, 1 + 2 + 4);
  for (int32_t f : {2, 3, 5}) {
    EXPECT_EQ(locators[f].updateState, FieldNothingToWrite);
    EXPECT_EQ(locators[f].newLength, 0);
  }
  EXPECT_EQ(locators[4].newOffset, 3);
  // The Integer, which takes no null, has no bytes to keep.
  const LONG missing[] = {-1, 0, -1, -1, -1, -1};
  EXPECT_EQ(locators.SetFieldLocatorsForUpdate(nullptr, 0, values.slots.data(), missing, &rowSize),
            E_UNEXPECTED);
}

TEST_F(FieldLocatorsTest, AValueOfTheWrongKindForAnInLineTextIsRefused) {
  FieldLocators locators;
  ASSERT_EQ(locators.Initialize(fields_.get(), true, CharacterFormatUTF8, StorageInline,
                                StorageInline, RasterByPath),
            S_OK);
  Values values(6);
  values.slots[3].value.vt = VT_I4;
  values.slots[3].value.lVal = 12;
  int32_t rowSize = 0;
  EXPECT_EQ(locators.SetFieldLocatorsForInsert(values.slots.data(), &rowSize), DISP_E_TYPEMISMATCH);
}

}  // namespace
}  // namespace folderstore
