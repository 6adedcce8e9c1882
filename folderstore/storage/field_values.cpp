// A row buffer over a field set.
#include "storage/field_values.h"

namespace folderstore {

FieldValues::FieldValues(LONG count)
    : count_(count < 0 ? 0 : count),
      fieldMap_(new LONG[static_cast<size_t>(count_)]),
      values_(new tagFieldValue[static_cast<size_t>(count_)]) {
  for (LONG i = 0; i < count_; ++i) {
    fieldMap_[i] = i;
    VariantInit(&values_[i].value);
    values_[i].length = 0;
    values_[i].status = ovixFieldValueStatusNotSet;
  }
}

FieldValues::~FieldValues() {
  for (LONG i = 0; i < count_; ++i) VariantClear(&values_[i].value);
}

std::unique_ptr<FieldValues> FieldValues::ForFields(IFields* fields) {
  LONG count = 0;
  if (!fields || FAILED(fields->get_FieldCount(&count)) || count < 0) return nullptr;
  return std::make_unique<FieldValues>(count);
}

void FieldValues::Release() {
  for (LONG i = 0; i < count_; ++i) {
    if (fieldMap_[i] == -1) continue;
    VariantClear(&values_[i].value);
    values_[i].status = ovixFieldValueStatusNotSet;
  }
}

}  // namespace folderstore
