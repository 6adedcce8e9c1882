// The bit of each nullable field in a row's null bitmap: the n-th field that allows nulls (n from
// 0, in field order) owns bit n mod 8 of byte n div 8, the least significant bit first.
#include <platform/com_ptr.h>

#include "storage/field_locators.h"

namespace folderstore {

void NullFieldMap::Initialize(IFields* fields) {
  bits_.clear();
  nullable_ = 0;
  size_ = 0;
  LONG count = 0;
  if (!fields || FAILED(fields->get_FieldCount(&count)) || count <= 0) return;
  bits_.assign(static_cast<size_t>(count), Bit{});
  for (LONG f = 0; f < count; ++f) {
    ComPtr<IField> field;
    VARIANT_BOOL nullable = VARIANT_FALSE;
    if (FAILED(fields->get_Field(f, field.put())) || !field ||
        FAILED(field->get_IsNullable(&nullable)) || nullable == VARIANT_FALSE) {
      continue;
    }
    bits_[static_cast<size_t>(f)].byteIndex = nullable_ / 8;
    bits_[static_cast<size_t>(f)].mask = static_cast<uint8_t>(1u << (nullable_ % 8));
    ++nullable_;
  }
  size_ = (nullable_ + 7) / 8;
}

}  // namespace folderstore
