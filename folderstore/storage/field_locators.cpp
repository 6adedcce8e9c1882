// Row layout of a table file: where each field lies in a stored row, in a new row and in an updated
// row.
#include "storage/field_locators.h"

#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geometry/shape.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <pagestore/unicode_text.h>
#include <platform/com_ptr.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/vl_int.h>

#include "storage/row_values.h"

namespace folderstore {

namespace {

// The room a raster path is given when a row is laid out; the write re-sizes it to the path.
constexpr int32_t kRasterPathPlaceholder = 1024;

bool IsInLine(const FieldLocator& locator) { return locator.storage != FieldOutOfLine; }

// The width of a fixed field: 0 for the object ID when it is not stored.
int32_t FixedWidth(const FieldLocator& locator, bool oidNotStored, RasterType rasterType) {
  if (locator.type == kFieldTypeMD5Hash) return 16;
  switch (locator.type) {
    case ovixFieldTypeSmallInteger: return 2;
    case ovixFieldTypeInteger:
    case ovixFieldTypeSingle: return 4;
    case ovixFieldTypeDouble:
    case ovixFieldTypeDate: return 8;
    case ovixFieldTypeGUID:
    case ovixFieldTypeGlobalID: return 16;
    case ovixFieldTypeOID: return oidNotStored ? 0 : 4;
    case ovixFieldTypeRaster: return rasterType == RasterManaged ? 4 : 0;
    default: return 0;
  }
}

// The byte length a value takes (a String's encoded length, a shape's plain size, a blob's size
// ...), keeping in the locator what the write needs of it; E_UNEXPECTED for a type without one.
HRESULT MeasureValue(FieldLocator& locator, const VARIANT& value, CharacterFormat format,
                     RasterType rasterType, int32_t* length) {
  int64_t bytes = 0;
  switch (locator.type) {
    case ovixFieldTypeString: {
      if (value.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
      const size_t characters = value.bstrVal ? SysStringLen(value.bstrVal) : 0;
      if (characters > static_cast<size_t>(INT32_MAX)) return E_INVALIDARG;
      locator.characterCount = static_cast<int32_t>(characters);
      switch (format) {
        case CharacterFormatUTF16:
          bytes =
              2 * static_cast<int64_t>(pagestore::unicode::Utf16Length(value.bstrVal, characters));
          break;
        case CharacterFormatUTF32: bytes = 4 * static_cast<int64_t>(characters); break;
        default:
          bytes = static_cast<int64_t>(pagestore::unicode::Utf8Length(value.bstrVal, characters));
          break;
      }
      break;
    }
    case ovixFieldTypeGeometry: {
      ComPtr<IOVIXShape2> shape = ValueObject<IOVIXShape2>(value);
      if (!shape) break;  // the write refuses the value
      LONG size = 0;
      HRESULT hr = shape->get_ShapeSize(&size);
      if (FAILED(hr)) return hr;
      locator.shape = shape.get();  // the value keeps the object
      bytes = size;
      break;
    }
    case ovixFieldTypeBlob: {
      ComPtr<IMemoryBlobStream> blob = ValueObject<IMemoryBlobStream>(value);
      if (!blob) break;  // the write refuses the value
      ULONG size = 0;
      HRESULT hr = blob->get_Size(&size);
      if (FAILED(hr)) return hr;
      locator.blob = blob.get();  // the value keeps the object
      bytes = size;
      break;
    }
    case ovixFieldTypeXML: {
      HRESULT hr = ByteArrayLength(value, &bytes);
      if (FAILED(hr)) return recordkitlib::RecordkitUtil::ChainError(hr, IID_ICursor);
      break;
    }
    case ovixFieldTypeRaster:
      // A raster by path is laid out with a placeholder that the write re-sizes; a function
      // raster's persisted description cannot be made here (no raster library).
      if (rasterType == RasterFunction) return E_NOTIMPL;
      bytes = kRasterPathPlaceholder;
      break;
    default: return E_UNEXPECTED;
  }
  if (bytes < 0 || bytes > INT32_MAX - VLUInt::kMaxBytes) return E_INVALIDARG;
  *length = static_cast<int32_t>(bytes);
  return S_OK;
}

}  // namespace

HRESULT FieldLocators::Initialize(IFields2* fields, bool oidNotStored,
                                  CharacterFormat characterFormat, StorageType geometryStorage,
                                  StorageType blobStorage, RasterType rasterType) {
  Free();
  oidNotStored_ = oidNotStored;
  characterFormat_ = characterFormat;
  geometryStorage_ = geometryStorage;
  blobStorage_ = blobStorage;
  rasterType_ = rasterType;
  if (!fields) return E_POINTER;
  LONG count = 0;
  HRESULT hr = fields->get_FieldCount(&count);
  if (FAILED(hr)) return hr;
  std::vector<FieldLocator> locators(static_cast<size_t>(count > 0 ? count : 0));
  int32_t outOfLine = 0;
  for (LONG f = 0; f < count; ++f) {
    ComPtr<IField> field;
    hr = fields->get_Field(f, field.put());
    if (FAILED(hr)) return hr;
    if (!field) return E_UNEXPECTED;
    FieldLocator& locator = locators[static_cast<size_t>(f)];
    LONG length = 0;
    if (FAILED(hr = field->get_Type(&locator.type)) || FAILED(hr = field->get_Length(&length)))
      return hr;
    locator.maxLength = length;
    switch (locator.type) {
      case ovixFieldTypeString:
      case ovixFieldTypeXML: locator.storage = FieldPrefixed; break;
      case ovixFieldTypeRaster:
        locator.storage = rasterType == RasterManaged ? FieldFixed : FieldPrefixed;
        break;
      case ovixFieldTypeGeometry:
      case ovixFieldTypeBlob: {
        const StorageType storage =
            locator.type == ovixFieldTypeGeometry ? geometryStorage : blobStorage;
        locator.storage = storage == StorageInline ? FieldPrefixed : FieldOutOfLine;
        if (locator.storage == FieldOutOfLine) locator.outOfLineIndex = ++outOfLine;
        break;
      }
      default: locator.storage = FieldFixed; break;
    }
  }
  locators_ = std::move(locators);
  nullMap_.Initialize(fields);
  return S_OK;
}

void FieldLocators::Free() {
  locators_.clear();
  nullMap_.Initialize(nullptr);
}

HRESULT FieldLocators::SetFieldLocatorsForInsert(tagFieldValue* values, int32_t* rowSize) {
  if (!values || !rowSize) return E_POINTER;
  int64_t offset = nullMap_.Size();
  for (int32_t f = 0; f < Count(); ++f) {
    FieldLocator& locator = locators_[f];
    const VARIANT& value = values[f].value;
    locator.updateState = FieldInserted;
    locator.offset = IsInLine(locator) ? static_cast<int32_t>(offset) : 0;
    locator.prefixWidth = 0;
    locator.length = 0;
    locator.shape = nullptr;
    locator.blob = nullptr;
    if (IsNullValue(value)) continue;
    if (locator.storage == FieldFixed) {
      locator.length = FixedWidth(locator, oidNotStored_, rasterType_);
    } else {
      HRESULT hr = MeasureValue(locator, value, characterFormat_, rasterType_, &locator.length);
      if (FAILED(hr)) return hr;
      locator.prefixWidth = VLUInt::CompressedLength(static_cast<uint32_t>(locator.length));
    }
    if (IsInLine(locator)) {
      offset += locator.prefixWidth + locator.length;
      if (offset > INT32_MAX) return E_OUTOFMEMORY;
    }
  }
  *rowSize = static_cast<int32_t>(offset);
  return S_OK;
}

HRESULT FieldLocators::SetFieldLocatorsForRead(const uint8_t* record, int32_t length,
                                               int32_t* endOffset) {
  if (length < 0 || (!record && length > 0)) return E_UNEXPECTED;
  int32_t offset = nullMap_.Size();
  if (offset > length) return E_UNEXPECTED;
  for (int32_t f = 0; f < Count(); ++f) {
    FieldLocator& locator = locators_[f];
    locator.prefixWidth = 0;
    locator.length = 0;
    if (!IsInLine(locator)) {
      locator.offset = 0;  // the field's own record file says where its value is
      continue;
    }
    locator.offset = offset;
    if (IsNullBitSet(nullMap_, record, f)) continue;
    const int32_t remaining = length - offset;
    if (locator.storage == FieldFixed) {
      const int32_t width = FixedWidth(locator, oidNotStored_, rasterType_);
      if (width > remaining) return E_UNEXPECTED;
      locator.length = width;
      offset += width;
      continue;
    }
    uint32_t bytes = 0;
    const uint8_t* start = record + offset;
    const uint8_t* after = VLUInt::Expand(start, record + length, bytes);
    if (!after) return E_UNEXPECTED;
    const int32_t width = static_cast<int32_t>(after - start);
    if (bytes > static_cast<uint32_t>(remaining - width)) return E_UNEXPECTED;
    locator.prefixWidth = width;
    locator.length = static_cast<int32_t>(bytes);
    offset += width + locator.length;
  }
  if (endOffset) *endOffset = offset;
  return S_OK;
}

HRESULT FieldLocators::SetFieldLocatorsForUpdate(const uint8_t* record, int32_t length,
                                                 tagFieldValue* values, const LONG* valueIndexes,
                                                 int32_t* rowSize) {
  if (!rowSize || (!values && valueIndexes)) return E_POINTER;
  // Without a stored row a field that is not given a value is written as null; one that takes no
  // null would have bytes from nowhere, and is refused.
  if (record && length < nullMap_.Size()) return E_UNEXPECTED;
  int64_t offset = nullMap_.Size();
  for (int32_t f = 0; f < Count(); ++f) {
    FieldLocator& locator = locators_[f];
    const bool inLine = IsInLine(locator);
    locator.newOffset = inLine ? static_cast<int32_t>(offset) : 0;
    locator.newPrefixWidth = 0;
    locator.newLength = 0;
    locator.shape = nullptr;
    locator.blob = nullptr;
    const LONG position = valueIndexes ? valueIndexes[f] : -1;
    if (position != -1 && values[position].status == ovixFieldValueStatusSet) {
      locator.updateState = FieldNewValue;
      const VARIANT& value = values[position].value;
      if (!IsNullValue(value)) {
        if (locator.storage == FieldFixed) {
          locator.newLength = FixedWidth(locator, oidNotStored_, rasterType_);
        } else {
          HRESULT hr =
              MeasureValue(locator, value, characterFormat_, rasterType_, &locator.newLength);
          if (FAILED(hr)) return hr;
          locator.newPrefixWidth =
              VLUInt::CompressedLength(static_cast<uint32_t>(locator.newLength));
        }
      }
    } else if (!record && inLine && nullMap_[f].mask == 0 &&
               FixedWidth(locator, oidNotStored_, rasterType_) != 0) {
      return E_UNEXPECTED;
    } else if (!record || IsNullBitSet(nullMap_, record, f)) {
      locator.updateState = FieldNothingToWrite;
    } else {
      locator.updateState = inLine ? FieldKeepOld : FieldNothingToWrite;
      locator.newPrefixWidth = locator.prefixWidth;
      locator.newLength = locator.length;
    }
    if (inLine) {
      offset += locator.newPrefixWidth + locator.newLength;
      if (offset > INT32_MAX) return E_OUTOFMEMORY;
    }
  }
  *rowSize = static_cast<int32_t>(offset);
  return S_OK;
}

void FieldLocators::AdjustFieldLocators(int32_t field, int32_t delta) {
  const FieldLocator& changed = locators_[field];
  if (!IsInLine(changed)) return;
  const bool inserted = changed.updateState == FieldInserted;
  for (int32_t f = field + 1; f < Count(); ++f) {
    FieldLocator& locator = locators_[f];
    if (!IsInLine(locator)) continue;
    (inserted ? locator.offset : locator.newOffset) += delta;
  }
}

}  // namespace folderstore
