// The library's component table, type library and (empty) string table.
#include <framework/component_table.h>
#include <framework/module.h>
#include <platform/api.h>

#include "de_gdb_utilities.h"
#include "field_choice_list.h"
#include "gp_message.h"
#include "long_array.h"
#include "memory_blob_stream.h"
#include "object_array.h"
#include "object_set.h"
#include "property_set.h"
#include "query_def.h"
#include "string_array.h"
#include "uid.h"

const GUID* const g_typeLibraryId = &LIBID_ovixObjects;
const wchar_t* const g_typeLibraryName = L"ovixObjects";

ComponentRecord g_components[] = {
    ClassRecord<objects::UID>(&CLSID_UID, L"UID"),
    ClassRecord<objects::PropertySet>(&CLSID_PropertySet, L"PropertySet"),
    ClassRecord<objects::Set>(&CLSID_Set, L"Set"),
    ClassRecord<objects::Array>(&CLSID_Array, L"Array"),
    ClassRecord<objects::LongArray>(&CLSID_LongArray, L"LongArray"),
    ClassRecord<objects::StringArray>(&CLSID_StringArray, L"StringArray"),
    ClassRecord<objects::MemoryBlobStream>(&CLSID_MemoryBlobStream, L"MemoryBlobStream"),
    ClassRecord<objects::GPMessage>(&CLSID_GPMessage, L"GPMessage"),
    ClassRecord<objects::DEGdbUtilities>(&CLSID_DEGdbUtilities, L"DEGdbUtilities"),
    ClassRecord<objects::FieldChoiceList>(&CLSID_FieldChoiceList, L"FieldChoiceList"),
    ClassRecord<objects::QueryDef>(&CLSID_QueryDef, L"QueryDef"),
    {},
};

extern "C" {

OVIX_EXPORT extern const OvixStringEntry ovixStringTable[];
OVIX_EXPORT extern const char ovixTypeLibrary[];

const OvixStringEntry ovixStringTable[] = {
    {0, nullptr},
};

// The type library's description; OVIX_OBJECTS_LIBID is given by the build.
const char ovixTypeLibrary[] =
    "OVIX-TYPELIB 1\nname=ovixObjects\nguid=" OVIX_OBJECTS_LIBID "\nversion=1.0\nlcid=0\n";

}  // extern "C"
