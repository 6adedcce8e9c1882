// FieldLocators: where each field of a table file lies in a row (its offset, length prefix and
// length, in line or in a companion record file), with the row's null-flag layout (NullFieldMap).
// Located once per row: for reading, for an insert, or for an update beside the old layout.
#pragma once
#include <cstdint>
#include <vector>

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/row_buffer.h>
#include <platform/types.h>

#include "storage/table_options.h"

struct IOVIXShape2;
struct IMemoryBlobStream;

namespace folderstore {

// The field type of a sort record's hash of its distinct columns: 16 fixed bytes.
inline constexpr ovixFieldType kFieldTypeMD5Hash = static_cast<ovixFieldType>(-5);

// Where a field is kept: fixed width, length-prefixed in the row, or in its own record file.
enum FieldStorageKind : int32_t { FieldFixed = 0, FieldPrefixed = 1, FieldOutOfLine = 2 };
// What a row write does with a field.
enum FieldUpdateState : int32_t {
  FieldNothingToWrite = 0,
  FieldNewValue = 1,
  FieldKeepOld = 2,
  FieldInserted = 3,
};

struct FieldLocator {
  ovixFieldType type = ovixFieldTypeSmallInteger;
  int32_t offset = 0;
  int32_t prefixWidth = 0;
  int32_t length = 0;
  int32_t maxLength = 0;  // a String field's length
  FieldStorageKind storage = FieldFixed;
  FieldUpdateState updateState = FieldNothingToWrite;
  int32_t newOffset = 0;
  int32_t newPrefixWidth = 0;
  int32_t newLength = 0;
  int32_t outOfLineIndex = 0;  // from 1 in field order; 0 for in-line fields
  // While a row is written: a String's character count, the geometry, the blob stream or a
  // managed raster's raster ID.
  int32_t characterCount = 0;
  IOVIXShape2* shape = nullptr;
  IMemoryBlobStream* blob = nullptr;
  int32_t rasterId = 0;
};

// For each field the byte index and bit mask of its null bit; fields that take no null have mask 0.
class NullFieldMap {
 public:
  struct Bit {
    int32_t byteIndex = 0;
    uint8_t mask = 0;
  };
  void Initialize(IFields* fields);
  const Bit& operator[](int32_t field) const { return bits_[static_cast<size_t>(field)]; }
  // ceil(k / 8) bytes for k nullable fields.
  int32_t Size() const { return size_; }
  int32_t NullableCount() const { return nullable_; }

 private:
  std::vector<Bit> bits_;
  int32_t nullable_ = 0;
  int32_t size_ = 0;
};

class FieldLocators {
 public:
  HRESULT Initialize(IFields2* fields, bool oidNotStored, CharacterFormat characterFormat,
                     StorageType geometryStorage, StorageType blobStorage, RasterType rasterType);
  void Free();

  HRESULT SetFieldLocatorsForInsert(tagFieldValue* values, int32_t* rowSize);
  HRESULT SetFieldLocatorsForRead(const uint8_t* record, int32_t recordLength, int32_t* endOffset);
  HRESULT SetFieldLocatorsForUpdate(const uint8_t* record, int32_t recordLength,
                                    tagFieldValue* values, const LONG* valueIndexes,
                                    int32_t* rowSize);
  void AdjustFieldLocators(int32_t field, int32_t delta);

  int32_t Count() const { return static_cast<int32_t>(locators_.size()); }
  FieldLocator& operator[](int32_t field) { return locators_[static_cast<size_t>(field)]; }
  const NullFieldMap& NullMap() const { return nullMap_; }

 private:
  std::vector<FieldLocator> locators_;
  NullFieldMap nullMap_;
  bool oidNotStored_ = true;
  CharacterFormat characterFormat_ = CharacterFormatUTF8;
  StorageType geometryStorage_ = StorageInline;
  StorageType blobStorage_ = StorageInline;
  RasterType rasterType_ = RasterByPath;
};

}  // namespace folderstore
