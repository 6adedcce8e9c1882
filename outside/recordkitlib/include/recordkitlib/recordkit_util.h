// Helpers of the data-access core that the schema objects call: chaining geodatabase errors onto
// the thread's error information and the variant type that holds a field type's values; and the
// field maps and row buffers through which record sets and memory tables copy rows.
#pragma once
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/rows.h>
#include <platform/api.h>
#include <platform/oleauto.h>

#include <vector>

struct ITable;
struct IWorkspace;

namespace recordkitlib {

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

// Field maps. A field map has one entry per field of a target field set: the position in a source
// field set of the field whose value the target field receives, or -1 when none does. The map is a
// std::vector<LONG> owned by the caller; the functions that build it replace its contents and leave
// it empty when they fail.

// For each target field, the position of the first source field of the same name, without regard
// to case, or -1. With a syntax given on either side, only the column parts of the names are
// compared: each side's names are split by its own syntax, or by the other side's when it has none.
// A name whose syntax finds no column part is compared whole. Failures of the field sets and of the
// syntax are passed on.
OVIX_EXPORT HRESULT SetupFieldMap(IFields* source, ISQLSyntax* sourceSyntax, IFields* target,
                                  ISQLSyntax* targetSyntax, std::vector<LONG>* map);

// The map of a field set onto itself: 0 to n - 1.
OVIX_EXPORT HRESULT SetupIdentityFieldMap(IFields* fields, std::vector<LONG>* map);

// Copies into `target`, for each target field whose map entry is not -1, the source's value at that
// entry. Editable fields are written through put_Value; the object ID, global ID and fields that
// are not editable go through the target's IRowBufferImpl setters when it has them (a source
// without an object ID leaves the target's alone), since put_Value refuses them. A geometry is
// cloned, so that the two rows never share one shape object. The first failure stops the copy and
// is passed on; the fields copied before it keep their new values.
OVIX_EXPORT HRESULT CopyRowBuffer(IRowBuffer* source, IRowBuffer* target,
                                  const std::vector<LONG>& map);

// A zero-filled value buffer with one slot per fetched field of the set, each slot's variant type
// preset from the field types, allocated with the task allocator as rows expect (a row given the
// block by SetupRow frees it); null with 0 bytes when no field has a slot.
OVIX_EXPORT HRESULT NewValueBuffer(IFields* fields, tagFieldValue** buffer, ULONG* bytes);

// A new, empty row of the class `rowClass` (CLSID_Row, CLSID_Object or CLSID_Feature), created by
// class identifier and bound through IRowSetup to `table` and `fields`, with a zero-filled value
// buffer of one slot per fetched field, each slot's variant type preset from the field set.
// `oidFieldIndex` -1 lets the row find the object-ID field through the table. With `hasShape` set
// the row is made a feature whose shape is the field at `shapeFieldIndex`. The last two positions
// are kept for callers that pass further field positions; they must be -1 (E_INVALIDARG else). The
// row is neither new nor given an object ID: it is a buffer to fill and hand to an insert.
OVIX_EXPORT HRESULT CreateRowBuffer(ITable* table, IFields* fields, REFCLSID rowClass,
                                    VARIANT_BOOL hasShape, LONG oidFieldIndex, LONG shapeFieldIndex,
                                    LONG reservedIndex1, LONG reservedIndex2, IRowBuffer** row);

// Whether the workspace's connected user owns the named dataset: S_OK yes, S_FALSE no, a failure
// when it cannot be told. The owner of a qualified name ("owner.table") is its part before the last
// dot; an unqualified name, and every name of a workspace connected without a "USER" connection
// property (a file store), belongs to the connected user. Owners compare without case.
OVIX_EXPORT HRESULT UserIsOwner(IWorkspace* workspace, const wchar_t* datasetName);

}  // namespace RecordkitUtil

}  // namespace recordkitlib
