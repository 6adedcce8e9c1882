// The row layout and field values of a table file: locating a stored row, laying a new or updated
// row out, the output buffers, decoding one field of the current row (GetValue) and encoding one
// field of the row being written (PutValue), the update that keeps old values
// (PopulateBufferForUpdate), and the 16-bit text of UTF-16 tables (BufferRead, BufferWrite).
#include <cstring>
#include <new>
#include <vector>

#include <ids/geodatabase/cursors.h>
#include <ids/geometry/geometry.h>
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <pagestore/unicode_text.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/guid.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/vl_int.h>

#include "storage/index_manager_seam.h"
#include "storage/row_values.h"
#include "storage/scan_context.h"
#include "storage/standard_datafile.h"

namespace folderstore {

namespace {

// Texts of up to this many characters are converted through the stack.
constexpr size_t kStackCharacters = 1024;

// A conversion area for `count` characters: on the stack up to kStackCharacters, else on the heap
// for the call only.
class CharacterArea {
 public:
  explicit CharacterArea(size_t count) {
    if (count > kStackCharacters) heap_.resize(count);
  }
  wchar_t* get() { return heap_.empty() ? stack_ : heap_.data(); }

 private:
  wchar_t stack_[kStackCharacters];
  std::vector<wchar_t> heap_;
};

// The variant type a fixed field's value is written from.
VARTYPE FixedVarType(ovixFieldType type) {
  switch (type) {
    case ovixFieldTypeSmallInteger: return VT_I2;
    case ovixFieldTypeInteger: return VT_I4;
    case ovixFieldTypeSingle: return VT_R4;
    case ovixFieldTypeDouble: return VT_R8;
    case ovixFieldTypeDate: return VT_DATE;
    default: return VT_EMPTY;
  }
}

// The value of the variant type as the field's type takes it: the value itself when it has that
// type, else a converted copy in `converted`; a failure when it cannot be converted.
HRESULT AsType(const VARIANT& value, VARTYPE type, VARIANT& converted, const VARIANT** use) {
  if (value.vt == type) {
    *use = &value;
    return S_OK;
  }
  HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, type);
  if (FAILED(hr)) return hr;
  *use = &converted;
  return S_OK;
}

// Whether the bytes begin with the text `marker` (ASCII, letter case ignored), as 8-bit text or,
// with `wide`, as UTF-16 little-endian text.
bool StartsWithMarker(const uint8_t* bytes, int32_t length, const char* marker, bool wide) {
  const int32_t n = static_cast<int32_t>(std::strlen(marker));
  const int32_t step = wide ? 2 : 1;
  if (length < n * step) return false;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t c = bytes[i * step];
    if (wide && bytes[i * step + 1] != 0) return false;
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
    char m = marker[i];
    if (m >= 'A' && m <= 'Z') m = static_cast<char>(m - 'A' + 'a');
    if (c != static_cast<uint8_t>(m)) return false;
  }
  return true;
}

bool IsXmlText(const uint8_t* bytes, int32_t length, bool wide) {
  return StartsWithMarker(bytes, length, "<?xml", wide) ||
         StartsWithMarker(bytes, length, "<!DOCTYPE", wide);
}

// A new zero-based byte array holding the bytes; null when memory cannot be had.
SAFEARRAY* NewByteArray(const uint8_t* bytes, int32_t length) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(length));
  if (!array) return nullptr;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) {
    SafeArrayDestroy(array);
    return nullptr;
  }
  if (length > 0) std::memcpy(data, bytes, static_cast<size_t>(length));
  SafeArrayUnaccessData(array);
  return array;
}

}  // namespace

// The field's name as the detail of a chained error, and the code chained onto the thread's
// error information with ICursor.
static HRESULT ChainFieldError(IFields* fields, LONG field, HRESULT code) {
  BString name;
  ComPtr<IField> definition;
  if (fields && SUCCEEDED(fields->get_Field(field, definition.put())) && definition)
    definition->get_Name(&name);
  return recordkitlib::RecordkitUtil::ChainError(code, IID_ICursor, name.get());
}

void StandardDatafile::InitializeFieldLocators() {
  ComPtr<IFields2> fields;
  if (fields_) fields_->QueryInterface(IID_IFields2, fields.put_void());
  if (!fields) {
    fieldLocators_.Free();
    return;
  }
  fieldLocators_.Initialize(fields.get(), true, characterFormat_, geometryStorage_, blobStorage_,
                            rasterType_);
}

HRESULT StandardDatafile::SetFieldLocatorsForRead(ScanContext& context) {
  if (context.objectIdsOnly) return S_OK;
  auto* part = StandardPart(context);
  if (!part || !part->oldRecords || part->fileCount <= 0) return E_UNEXPECTED;
  const IOBuffer* main = part->oldRecords[0];
  if (part->needed && part->needed[0] && main && main->used > 0) {
    int32_t end = 0;
    HRESULT hr = fieldLocators_.SetFieldLocatorsForRead(main->data, main->used, &end);
    if (FAILED(hr)) return hr;
  }
  for (int32_t f = 0; f < fieldLocators_.Count(); ++f) {
    FieldLocator& locator = fieldLocators_[f];
    if (locator.storage != FieldOutOfLine) continue;
    locator.offset = 0;
    locator.prefixWidth = 0;
    locator.length = 0;
    if (locator.outOfLineIndex >= part->fileCount) continue;
    const IOBuffer* record = part->oldRecords[locator.outOfLineIndex];
    if (!record || record->used <= 0 || !record->data) continue;
    uint32_t length = 0;
    const uint8_t* after = VLUInt::Expand(record->data, record->data + record->used, length);
    if (!after) return E_UNEXPECTED;
    const int32_t width = static_cast<int32_t>(after - record->data);
    if (length > static_cast<uint32_t>(record->used - width)) return E_UNEXPECTED;
    locator.prefixWidth = width;
    locator.length = static_cast<int32_t>(length);
  }
  return S_OK;
}

HRESULT StandardDatafile::SetFieldLocatorsForInsert(tagFieldValue* values, int32_t* rowSize) {
  HRESULT hr = fieldLocators_.SetFieldLocatorsForInsert(values, rowSize);
  if (FAILED(hr)) return recordkitlib::RecordkitUtil::ChainError(hr, IID_ICursor);
  return hr;
}

HRESULT StandardDatafile::SetFieldLocatorsForUpdate(ScanContext& context, tagFieldValue* values,
                                                    LONG* valueIndexes, int32_t* rowSize) {
  auto* part = StandardPart(context);
  if (!part || !part->oldRecords || part->fileCount <= 0 || !part->oldRecords[0])
    return E_UNEXPECTED;
  const IOBuffer* main = part->oldRecords[0];
  HRESULT hr = fieldLocators_.SetFieldLocatorsForUpdate(main->data, main->used, values,
                                                        valueIndexes, rowSize);
  if (FAILED(hr)) return recordkitlib::RecordkitUtil::ChainError(hr, IID_ICursor);
  return S_OK;
}

void StandardDatafile::AdjustFieldLocators(int32_t field, int32_t delta) {
  fieldLocators_.AdjustFieldLocators(field, delta);
}

HRESULT StandardDatafile::SetupOutputBuffers(int32_t rowSize) {
  int32_t files = 1;
  for (int32_t f = 0; f < fieldLocators_.Count(); ++f)
    files = std::max(files, fieldLocators_[f].outOfLineIndex + 1);
  if (outputBuffers_.Count() < files) {
    try {
      outputBuffers_.Initialize(files);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  if (!outputBuffers_[0].Allocate(rowSize, AllocateFresh)) return E_OUTOFMEMORY;
  outputBuffers_[0].used = 0;
  for (int32_t f = 0; f < fieldLocators_.Count(); ++f) {
    const FieldLocator& locator = fieldLocators_[f];
    if (locator.storage != FieldOutOfLine) continue;
    const bool inserted = locator.updateState == FieldInserted;
    const int64_t need = inserted ? int64_t{locator.prefixWidth} + locator.length
                                  : int64_t{locator.newPrefixWidth} + locator.newLength;
    if (need > INT32_MAX) return E_OUTOFMEMORY;
    IOBuffer& buffer = outputBuffers_[locator.outOfLineIndex];
    if (!buffer.Allocate(static_cast<int32_t>(need), AllocateFresh)) return E_OUTOFMEMORY;
  }
  for (int32_t i = 1; i < outputBuffers_.Count(); ++i) outputBuffers_[i].used = 0;
  return S_OK;
}

void StandardDatafile::BufferRead(const uint8_t* source, BSTR* text, int32_t count) {
  if (!text) return;
  *text = nullptr;
  if (count < 0) return;
  CharacterArea area(static_cast<size_t>(count));
  const size_t n = pagestore::unicode::FromUtf16(source, static_cast<size_t>(count), area.get());
  *text = SysAllocStringLen(area.get(), static_cast<UINT>(n));
}

void StandardDatafile::BufferWrite(uint8_t* target, const wchar_t* text, int32_t count) {
  if (count > 0 && text) pagestore::unicode::ToUtf16(text, static_cast<size_t>(count), target);
}

HRESULT StandardDatafile::GetValue(ScanContext& context, LONG field, VARIANT& value) {
  if (field < 0 || field >= fieldLocators_.Count()) return E_INVALIDARG;
  auto* part = StandardPart(context);
  if (!part || !part->oldRecords || part->fileCount <= 0) return E_UNEXPECTED;
  const FieldLocator& locator = fieldLocators_[field];
  const int32_t file = locator.storage == FieldOutOfLine ? locator.outOfLineIndex : 0;
  const IOBuffer* record = file < part->fileCount ? part->oldRecords[file] : nullptr;
  const bool hasRecord = record && record->used > 0 && record->data;

  bool null = false;
  if (locator.storage == FieldOutOfLine) {
    null = !hasRecord;
  } else if (!hasRecord) {
    null = locator.type != ovixFieldTypeOID;
  } else {
    null = IsNullBitSet(fieldLocators_.NullMap(), record->data, field);
  }
  if (locator.type == ovixFieldTypeOID) {
    VariantClear(&value);
    value.vt = VT_I4;
    value.lVal = context.currentObjectId;
    return S_OK;
  }
  if (null) {
    VariantClear(&value);
    value.vt = VT_NULL;
    return S_OK;
  }
  // The field must lie within its record: the locators were made from this record, but a caller
  // that skipped locating must not read past it.
  const int64_t end = int64_t{locator.offset} + locator.prefixWidth + locator.length;
  if (locator.offset < 0 || locator.length < 0 || end > record->used) return E_UNEXPECTED;
  const uint8_t* bytes = record->data + locator.offset + locator.prefixWidth;
  const int32_t length = locator.length;

  switch (locator.type) {
    case ovixFieldTypeSmallInteger:
    case ovixFieldTypeInteger:
    case ovixFieldTypeSingle:
    case ovixFieldTypeDouble:
    case ovixFieldTypeDate: {
      const VARTYPE type = FixedVarType(locator.type);
      const int32_t width =
          locator.type == ovixFieldTypeSmallInteger                                       ? 2
          : (locator.type == ovixFieldTypeInteger || locator.type == ovixFieldTypeSingle) ? 4
                                                                                          : 8;
      if (length != width) return E_UNEXPECTED;
      VariantClear(&value);
      value.vt = type;
      std::memcpy(&value.llVal, bytes, static_cast<size_t>(width));
      return S_OK;
    }
    case ovixFieldTypeString: {
      VariantClear(&value);
      BSTR text = nullptr;
      if (characterFormat_ == CharacterFormatUTF8) {
        CharacterArea area(static_cast<size_t>(length));
        const size_t n =
            pagestore::unicode::FromUtf8(bytes, static_cast<size_t>(length), area.get());
        text = SysAllocStringLen(area.get(), static_cast<UINT>(n));
      } else {
        BufferRead(bytes, &text, length / 2);
      }
      if (!text) return E_OUTOFMEMORY;
      value.vt = VT_BSTR;
      value.bstrVal = text;
      return S_OK;
    }
    case ovixFieldTypeGeometry: return GetShapeValue(context, locator, bytes, length, value);
    case ovixFieldTypeBlob: {
      ComPtr<IMemoryBlobStream> blob = ValueObject<IMemoryBlobStream>(value);
      if (!blob) return E_NOINTERFACE;
      HRESULT hr = context.noCopy ? blob->AttachToMemory(const_cast<BYTE*>(bytes),
                                                         static_cast<ULONG>(length), FALSE)
                                  : blob->ImportFromMemory(bytes, static_cast<ULONG>(length));
      if (FAILED(hr)) return hr;
      if (value.vt != VT_UNKNOWN) {
        IUnknown* unknown = nullptr;
        blob->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
        VariantClear(&value);
        value.vt = VT_UNKNOWN;
        value.punkVal = unknown;
      }
      return S_OK;
    }
    case ovixFieldTypeRaster: return GetRasterValue(context, locator, bytes, length, value);
    case ovixFieldTypeGUID:
    case ovixFieldTypeGlobalID: {
      if (length != 16) return E_UNEXPECTED;
      GUID guid;
      std::memcpy(&guid, bytes, sizeof guid);
      return PutGuidText(guid, value);
    }
    case ovixFieldTypeXML: {
      VariantClear(&value);
      SAFEARRAY* array = nullptr;
      if (!IsXmlText(bytes, length, false) && IsXmlText(bytes, length, true)) {
        // XML kept as UTF-16 text: the document is handed out as its UTF-8 bytes.
        CharacterArea area(static_cast<size_t>(length / 2));
        const size_t n =
            pagestore::unicode::FromUtf16(bytes, static_cast<size_t>(length / 2), area.get());
        std::vector<uint8_t> utf8(pagestore::unicode::Utf8Length(area.get(), n));
        pagestore::unicode::ToUtf8(area.get(), n, utf8.data());
        array = NewByteArray(utf8.data(), static_cast<int32_t>(utf8.size()));
      } else {
        array = NewByteArray(bytes, length);
      }
      if (!array) return E_OUTOFMEMORY;
      value.vt = VT_ARRAY | VT_UI1;
      value.parray = array;
      return S_OK;
    }
    default: VariantClear(&value); return E_FAIL;
  }
}

HRESULT StandardDatafile::ResizeField(LONG field, int32_t reservedLength, int32_t finalLength,
                                      int32_t offset, int32_t& prefixWidth) {
  FieldLocator& locator = fieldLocators_[field];
  const bool outOfLine = locator.storage == FieldOutOfLine;
  const int32_t newWidth = VLUInt::CompressedLength(static_cast<uint32_t>(finalLength));
  const int64_t delta = (int64_t{finalLength} + newWidth) - (int64_t{reservedLength} + prefixWidth);
  if (delta == 0) return S_OK;
  // The buffer must hold the field at its final length and, in the main record, the later fields
  // at the room the layout gave them.
  const int64_t need =
      int64_t{offset} + newWidth + finalLength + (outOfLine ? 0 : RowRemainder(field));
  if (need > INT32_MAX) return E_OUTOFMEMORY;
  IOBuffer& out = outputBuffers_[outOfLine ? locator.outOfLineIndex : 0];
  if (!out.Allocate(static_cast<int32_t>(need), AllocateKeep)) return E_OUTOFMEMORY;
  prefixWidth = newWidth;
  if (!outOfLine) AdjustFieldLocators(field, static_cast<int32_t>(delta));
  return S_OK;
}

int64_t StandardDatafile::RowRemainder(LONG field) {
  // The room the later in-line fields were given when the row was laid out.
  int64_t rest = 0;
  for (int32_t f = field + 1; f < fieldLocators_.Count(); ++f) {
    const FieldLocator& locator = fieldLocators_[f];
    if (locator.storage == FieldOutOfLine) continue;
    rest += locator.updateState == FieldInserted
                ? int64_t{locator.prefixWidth} + locator.length
                : int64_t{locator.newPrefixWidth} + locator.newLength;
  }
  return rest;
}

HRESULT StandardDatafile::PutValue(LONG field, VARIANT& value, int32_t& endOffset) {
  if (field < 0 || field >= fieldLocators_.Count()) return E_INVALIDARG;
  FieldLocator& locator = fieldLocators_[field];
  const bool outOfLine = locator.storage == FieldOutOfLine;
  const int32_t file = outOfLine ? locator.outOfLineIndex : 0;
  if (file >= outputBuffers_.Count() || !outputBuffers_[0].data) return E_UNEXPECTED;
  const bool inserted = locator.updateState == FieldInserted;
  int32_t offset = outOfLine ? 0 : (inserted ? locator.offset : locator.newOffset);
  int32_t prefixWidth = inserted ? locator.prefixWidth : locator.newPrefixWidth;
  const int32_t reserved = inserted ? locator.length : locator.newLength;
  const NullFieldMap& nullMap = fieldLocators_.NullMap();

  if (IsNullValue(value)) {
    if (nullMap[field].mask == 0) return ChainFieldError(fields_, field, GDB_E_FIELD_NOT_NULLABLE);
    SetNullBit(nullMap, outputBuffers_[0].data, field, true);
    return S_OK;
  }
  SetNullBit(nullMap, outputBuffers_[0].data, field, false);

  // The room the layout reserved must be there: a value changed between the layout and the
  // write must not run past the buffer.
  auto fits = [&](int32_t bytes) {
    return int64_t{offset} + prefixWidth + bytes <= outputBuffers_[file].capacity;
  };
  auto writePrefix = [&](int32_t bytes) {
    VLUInt::Compress(static_cast<uint32_t>(bytes), outputBuffers_[file].data + offset);
  };
  int32_t written = 0;  // the value's bytes after the prefix
  switch (locator.type) {
    case ovixFieldTypeSmallInteger:
    case ovixFieldTypeInteger:
    case ovixFieldTypeSingle:
    case ovixFieldTypeDouble:
    case ovixFieldTypeDate: {
      VARIANT converted;
      VariantInit(&converted);
      const VARIANT* use = nullptr;
      HRESULT hr = AsType(value, FixedVarType(locator.type), converted, &use);
      if (FAILED(hr)) return ChainFieldError(fields_, field, hr);
      const int32_t width = reserved;
      if (!fits(width) || width > 8) return E_UNEXPECTED;
      std::memcpy(outputBuffers_[0].data + offset, &use->llVal, static_cast<size_t>(width));
      VariantClear(&converted);
      prefixWidth = 0;
      written = width;
      break;
    }
    case ovixFieldTypeString: {
      VARIANT converted;
      VariantInit(&converted);
      const VARIANT* use = nullptr;
      HRESULT hr = AsType(value, VT_BSTR, converted, &use);
      if (FAILED(hr)) return ChainFieldError(fields_, field, hr);
      const BSTR text = use->bstrVal;
      const size_t characters = text ? SysStringLen(text) : 0;
      if (locator.maxLength > 0 && characters > static_cast<size_t>(locator.maxLength)) {
        VariantClear(&converted);
        return ChainFieldError(fields_, field, GDB_E_BAD_FIELD_VALUE);
      }
      const size_t bytes = characterFormat_ == CharacterFormatUTF8
                               ? pagestore::unicode::Utf8Length(text, characters)
                               : 2 * pagestore::unicode::Utf16Length(text, characters);
      if (bytes != static_cast<size_t>(reserved) || !fits(reserved)) {
        VariantClear(&converted);
        return E_UNEXPECTED;
      }
      writePrefix(reserved);
      uint8_t* target = outputBuffers_[file].data + offset + prefixWidth;
      if (characterFormat_ == CharacterFormatUTF8)
        pagestore::unicode::ToUtf8(text, characters, target);
      else
        BufferWrite(target, text, static_cast<int32_t>(characters));
      VariantClear(&converted);
      written = reserved;
      break;
    }
    case ovixFieldTypeOID:
      prefixWidth = 0;
      written = 0;
      break;
    case ovixFieldTypeGeometry: {
      HRESULT hr = PutShapeValue(field, offset, prefixWidth, reserved, written);
      if (FAILED(hr)) return hr;
      break;
    }
    case ovixFieldTypeBlob: {
      if (!locator.blob) return ChainFieldError(fields_, field, GDB_E_BAD_FIELD_VALUE);
      BYTE* memory = nullptr;
      ULONG size = 0;
      HRESULT hr = locator.blob->get_Memory(&memory, &size);
      if (FAILED(hr)) return hr;
      if (size != static_cast<ULONG>(reserved) || !fits(reserved)) return E_UNEXPECTED;
      writePrefix(reserved);
      if (size > 0) std::memcpy(outputBuffers_[file].data + offset + prefixWidth, memory, size);
      written = reserved;
      break;
    }
    case ovixFieldTypeRaster: {
      HRESULT hr = PutRasterValue(field, value, offset, prefixWidth, reserved, written);
      if (FAILED(hr)) return hr;
      break;
    }
    case ovixFieldTypeGUID:
    case ovixFieldTypeGlobalID: {
      VARIANT converted;
      VariantInit(&converted);
      const VARIANT* use = nullptr;
      HRESULT hr = AsType(value, VT_BSTR, converted, &use);
      if (FAILED(hr)) return ChainFieldError(fields_, field, hr);
      GUID guid;
      hr = use->bstrVal ? CLSIDFromString(use->bstrVal, &guid) : CO_E_CLASSSTRING;
      VariantClear(&converted);
      if (FAILED(hr)) return ChainFieldError(fields_, field, hr);
      if (!fits(16)) return E_UNEXPECTED;
      std::memcpy(outputBuffers_[0].data + offset, &guid, 16);
      prefixWidth = 0;
      written = 16;
      break;
    }
    case ovixFieldTypeXML: {
      if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray) return E_FAIL;
      int64_t count = 0;
      HRESULT hr = ByteArrayLength(value, &count);
      if (FAILED(hr)) return ChainFieldError(fields_, field, hr);
      if (count < 0 || count > INT32_MAX - VLUInt::kMaxBytes) return E_FAIL;
      const int32_t length = static_cast<int32_t>(count);
      if (length != reserved) {
        hr = ResizeField(field, reserved, length, offset, prefixWidth);
        if (FAILED(hr)) return hr;
      }
      if (!fits(length)) return E_UNEXPECTED;
      void* data = nullptr;
      hr = SafeArrayAccessData(value.parray, &data);
      if (FAILED(hr)) return hr;
      writePrefix(length);
      if (length > 0)
        std::memcpy(outputBuffers_[file].data + offset + prefixWidth, data,
                    static_cast<size_t>(length));
      SafeArrayUnaccessData(value.parray);
      written = length;
      break;
    }
    default: return E_FAIL;
  }
  const int32_t after = offset + prefixWidth + written;
  outputBuffers_[file].used = after;
  if (!outOfLine) endOffset = after;
  return S_OK;
}

HRESULT StandardDatafile::PopulateBufferForUpdate(ScanContext& context, tagFieldValue* values,
                                                  LONG* valueIndexes, int32_t& rowSize,
                                                  bool maintain) {
  auto* part = StandardPart(context);
  if (!part || !part->oldRecords || part->fileCount <= 0 || !part->oldRecords[0])
    return E_UNEXPECTED;
  int32_t size = 0;
  HRESULT hr = SetFieldLocatorsForUpdate(context, values, valueIndexes, &size);
  if (FAILED(hr)) return hr;
  hr = SetupOutputBuffers(size);
  if (FAILED(hr)) return hr;

  SetupIndexes();
  IndexManagerSeam* indexes = indexManager_.get();
  const IOBuffer& old = *part->oldRecords[0];
  const int32_t bitmap = fieldLocators_.NullMap().Size();
  if (old.used < bitmap) return E_UNEXPECTED;
  if (bitmap > 0) std::memcpy(outputBuffers_[0].data, old.data, static_cast<size_t>(bitmap));
  outputBuffers_[0].used = bitmap;
  if (rasterType_ == RasterManaged && rasterFieldIndex_ >= 0 &&
      rasterFieldIndex_ < fieldLocators_.Count())
    fieldLocators_[rasterFieldIndex_].rasterId = context.currentObjectId;

  int32_t end = bitmap;
  for (int32_t f = 0; f < fieldLocators_.Count(); ++f) {
    FieldLocator& locator = fieldLocators_[f];
    const bool outOfLine = locator.storage == FieldOutOfLine;
    // An indexed field hands its stored value over as its old value when it gets a new one, and
    // a null as both values when it keeps its own.
    const bool indexed = indexes && indexes->HasIndex(f);
    if (indexed && locator.updateState == FieldNewValue) {
      if (FAILED(hr = HandOverStoredValue(context, f, false))) return hr;
    } else if (indexed) {
      VARIANT none;
      VariantInit(&none);
      none.vt = VT_NULL;
      indexes->SetInputValue(f, none);
      indexes->SetOutputValue(f, none);
    }
    if (locator.updateState == FieldNewValue) {
      VARIANT& value = values[valueIndexes[f]].value;
      hr = PutValue(f, value, end);
      if (FAILED(hr)) return hr;
      if (indexed) indexes->SetOutputValue(f, value);
      continue;  // a new shape reached the extent through PutValue
    }
    const int32_t bytes = locator.prefixWidth + locator.length;
    if (locator.updateState == FieldKeepOld && !outOfLine) {
      if (int64_t{locator.offset} + bytes > old.used ||
          int64_t{locator.newOffset} + bytes > outputBuffers_[0].capacity)
        return E_UNEXPECTED;
      if (bytes > 0)
        std::memcpy(outputBuffers_[0].data + locator.newOffset, old.data + locator.offset,
                    static_cast<size_t>(bytes));
      end = locator.newOffset + bytes;
      outputBuffers_[0].used = end;
    } else if (outOfLine && locator.newLength > 0 && locator.outOfLineIndex < part->fileCount) {
      // A kept out-of-line value: its old record is copied into its own buffer.
      const IOBuffer* record = part->oldRecords[locator.outOfLineIndex];
      IOBuffer& out = outputBuffers_[locator.outOfLineIndex];
      if (!record || bytes > record->used || bytes > out.capacity) return E_UNEXPECTED;
      std::memcpy(out.data, record->data, static_cast<size_t>(bytes));
      out.used = bytes;
    }
    if (maintain && f == shapeFieldIndex_ && locator.newLength > 0) {
      // A kept shape's stored extent grows the table's extent and is the shape's new index value.
      ComPtr<IEnvelope> envelope;
      if (SUCCEEDED(CoCreateInstance(CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER, IID_IEnvelope,
                                     envelope.put_void())) &&
          GetFeatureExtent(context, envelope.get()) == S_OK) {
        ComPtr<IGeometry> geometry;
        envelope.As(&geometry);
        UnionExtent(geometry.get());
        if (indexed) {
          VARIANT extent;
          VariantInit(&extent);
          SetObjectValue(extent, envelope.get());
          indexes->SetOutputValue(f, extent);
          VariantClear(&extent);
        }
      }
    } else if (maintain && indexed && f != shapeFieldIndex_) {
      // A kept value of any other indexed field is its new index value.
      if (FAILED(hr = HandOverStoredValue(context, f, true))) return hr;
    }
  }
  rowSize = outputBuffers_[0].used;
  return S_OK;
}

}  // namespace folderstore
