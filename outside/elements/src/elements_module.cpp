// The library's component table, type library and (empty) string table.
#include <framework/component_table.h>
#include <framework/module.h>
#include <platform/api.h>

#include "de_relationship_class.h"

const GUID* const g_typeLibraryId = &LIBID_ovixElements;
const wchar_t* const g_typeLibraryName = L"ovixElements";

ComponentRecord g_components[] = {
    ClassRecord<elements::DERelationshipClass>(&CLSID_DERelationshipClass, L"DERelationshipClass"),
    {},
};

extern "C" {

OVIX_EXPORT extern const OvixStringEntry ovixStringTable[];
OVIX_EXPORT extern const char ovixTypeLibrary[];

const OvixStringEntry ovixStringTable[] = {
    {0, nullptr},
};

// The type library's description; OVIX_ELEMENTS_LIBID is given by the build.
const char ovixTypeLibrary[] =
    "OVIX-TYPELIB 1\nname=ovixElements\nguid=" OVIX_ELEMENTS_LIBID "\nversion=1.0\nlcid=0\n";

}  // extern "C"
