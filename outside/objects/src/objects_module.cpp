// The library's component table; the build generates its type library and string table.
#include <framework/component_table.h>
#include <ids/objects/gp_coded_values.h>
#include <ids/objects/query_def.h>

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

using namespace framework;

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
