// FieldValues: a row buffer over a field set: one value slot per field (a VARIANT with a status
// word that marks the slots an update sets) and the identity field map (0, 1, 2 ...) that scans
// take as the map from field positions to value slots.
#pragma once
#include <memory>

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/row_buffer.h>
#include <platform/types.h>

namespace folderstore {

class FieldValues {
 public:
  // A buffer of `count` empty slots.
  explicit FieldValues(LONG count);
  ~FieldValues();
  FieldValues(const FieldValues&) = delete;
  FieldValues& operator=(const FieldValues&) = delete;

  // A buffer over the fields of the set; null when the set cannot be read.
  static std::unique_ptr<FieldValues> ForFields(IFields* fields);

  // Empties every slot whose map entry is not -1 and clears its status.
  void Release();

  LONG Count() const { return count_; }
  LONG* FieldMap() { return fieldMap_.get(); }
  tagFieldValue* Values() { return values_.get(); }
  tagFieldValue& operator[](LONG index) { return values_[index]; }

 private:
  LONG count_;
  std::unique_ptr<LONG[]> fieldMap_;
  std::unique_ptr<tagFieldValue[]> values_;
};

}  // namespace folderstore
