// DataTypeFromField: the SQL parser's data type code (recordkitlib::DataType) of a field's type,
// which a scan gives the where clause's columns once they are bound to the table's fields, so that
// the parser's type check compares the clause's operands with what the rows hold.
#pragma once
#include <cstdint>

#include <interfaces/geodatabase/fields.h>

namespace folderstore {

// Numbers for the integer, floating-point and object-ID types; dates; texts for strings and the
// GUID types (read as braced texts); opaque for geometries, blobs, rasters and XML documents,
// whose values a where clause may only test for null. DataTypeNone for a null field.
int32_t DataTypeFromField(IField* field);

}  // namespace folderstore
