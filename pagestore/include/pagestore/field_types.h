// The types of the fields that indexes are built for, numbered as the field definitions number
// them.
#pragma once
#include <cstdint>

namespace pagestore {

enum FieldType : int32_t {
  FieldSmallInteger = 0,
  FieldInteger = 1,
  FieldSingle = 2,
  FieldDouble = 3,
  FieldString = 4,
  FieldDate = 5,
  FieldOID = 6,
  FieldGeometry = 7,
  FieldBlob = 8,
  FieldRaster = 9,
  FieldGUID = 10,
  FieldGlobalID = 11,
  FieldXML = 12,
};

}  // namespace pagestore
