// The sample library's component table.
#include <framework/component_table.h>

#include "counter.h"

using namespace framework;

ComponentRecord g_components[] = {
    ClassRecord<recipe_sample::Counter>(&CLSID_RecipeCounter, L"Counter"),
    {},
};
