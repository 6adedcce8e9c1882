// Placeholders of the row layout, field values, shapes and rasters of a table file until their
// own files land (io_buffer.cpp, field_locators.cpp, standard_datafile_values.cpp,
// standard_datafile_shapes.cpp), which replace this file whole. The buffers already behave as
// they must; the field locators hold nothing and the value operations answer E_NOTIMPL.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "storage/field_locators.h"
#include "storage/io_buffer.h"
#include "storage/standard_datafile.h"

namespace folderstore {

IOBuffer::~IOBuffer() { Free(); }

bool IOBuffer::Allocate(int32_t size, AllocationType type) {
  if (size <= capacity) return true;
  int64_t rounded = (int64_t{size} + 1023) / 1024 * 1024;
  if (rounded > INT32_MAX) return false;
  uint8_t* fresh = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(rounded)));
  if (!fresh) return false;
  if (type != AllocateFresh && data && capacity > 0)
    std::memcpy(fresh, data, static_cast<size_t>(capacity));
  Free();
  data = fresh;
  capacity = static_cast<int32_t>(rounded);
  owned = true;
  return true;
}

void IOBuffer::Free() {
  if (owned) std::free(data);
  data = nullptr;
  capacity = 0;
  owned = false;
  used = 0;
}

void IOBuffers::Initialize(int32_t count) {
  buffers_.reset();
  flags_.reset();
  count_ = 0;
  if (count <= 0) return;
  buffers_ = std::make_unique<IOBuffer[]>(static_cast<size_t>(count));
  flags_ = std::make_unique<uint8_t[]>(static_cast<size_t>(count));
  count_ = count;
}

void NullFieldMap::Initialize(IFields* fields) {
  bits_.clear();
  nullable_ = 0;
  LONG count = 0;
  if (fields && SUCCEEDED(fields->get_FieldCount(&count))) {
    for (LONG i = 0; i < count; ++i) {
      Bit bit;
      IField* field = nullptr;
      VARIANT_BOOL nullable = VARIANT_FALSE;
      if (SUCCEEDED(fields->get_Field(i, &field)) && field) {
        field->get_IsNullable(&nullable);
        field->Release();
      }
      if (nullable) {
        bit.byteIndex = nullable_ / 8;
        bit.mask = static_cast<uint8_t>(1u << (nullable_ % 8));
        ++nullable_;
      }
      bits_.push_back(bit);
    }
  }
  size_ = (nullable_ + 7) / 8;
}

void FieldLocators::Free() { locators_.clear(); }

HRESULT FieldLocators::SetFieldLocatorsForRead(const uint8_t*, int32_t, int32_t*) {
  return E_NOTIMPL;
}

void StandardDatafile::InitializeFieldLocators() {}

HRESULT StandardDatafile::SetupRasterColumn(const wchar_t*) { return S_FALSE; }

HRESULT StandardDatafile::PutRasterSpatialReference(ISpatialReference*) { return E_NOTIMPL; }

}  // namespace folderstore
