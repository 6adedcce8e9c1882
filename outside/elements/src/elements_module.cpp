// The library's component table; the build generates its type library and string table.
#include <framework/component_table.h>
#include <ids/elements.h>

#include "de_relationship_class.h"

using namespace framework;

ComponentRecord g_components[] = {
    ClassRecord<elements::DERelationshipClass>(&CLSID_DERelationshipClass, L"DERelationshipClass"),
    {},
};
