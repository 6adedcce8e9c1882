#include "storage/data_type_from_field.h"

#include <recordkitlib/sql_node.h>

namespace folderstore {

int32_t DataTypeFromField(IField* field) {
  using namespace recordkitlib;
  ovixFieldType type;
  if (!field || FAILED(field->get_Type(&type))) return DataTypeNone;
  switch (type) {
    case ovixFieldTypeSmallInteger:
    case ovixFieldTypeInteger:
    case ovixFieldTypeSingle:
    case ovixFieldTypeDouble:
    case ovixFieldTypeOID: return DataTypeNumber;
    case ovixFieldTypeDate: return DataTypeDate;
    case ovixFieldTypeString:
    case ovixFieldTypeGUID:
    case ovixFieldTypeGlobalID: return DataTypeText;
    default: return DataTypeOpaque;
  }
}

}  // namespace folderstore
