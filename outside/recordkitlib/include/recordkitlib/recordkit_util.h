// Helpers of the data-access core that the schema objects call: chaining geodatabase errors onto
// the thread's error information and the variant type that holds a field type's values.
#pragma once
#include <interfaces/geodatabase/fields.h>
#include <platform/api.h>
#include <platform/oleauto.h>

namespace RecordkitUtil {

// Chains `code` onto the thread's geodatabase error through recordkit's error manager, with the
// failing interface and an optional detail text, and answers the code. When the error manager
// cannot be created the code is answered all the same, without error information.
OVIX_EXPORT HRESULT ChainError(HRESULT code, const IID& iid, const wchar_t* detail = nullptr);

// The variant type of a field type's values; E_INVALIDARG for a type outside the enumeration.
OVIX_EXPORT HRESULT FieldTypeToVarType(ovixFieldType type, VARTYPE* varType);

// The built-in SQL reserved words (the SQL-92 list, in upper case) and their
// count.
OVIX_EXPORT void GetSqlKeywords(const wchar_t* const** words, int32_t* count);

// A new object-ID field named "OBJECTID": not nullable, required, domain fixed, not editable.
OVIX_EXPORT HRESULT CreateObjectIdField(IField** field);

// A new field set with the fields every feature class of a geometry type has: the object-ID field
// and a required shape field "SHAPE" whose geometry definition has that type.
OVIX_EXPORT HRESULT GetRequiredFields(ovixGeometryType geometryType, IFields** fields);

}  // namespace RecordkitUtil
