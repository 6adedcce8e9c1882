// The sample library's component table.
#include <framework/component_table.h>

#include "counter.h"

using namespace framework;

ComponentRecord g_components[] = {
    ClassRecord<Counter>(&CLSID_RecipeCounter, L"Counter"),
    {},
};
