// The file geodatabase library's component table. Its classes join as they are built (the
// workspace factory, the workspace and their companions).
#include <framework/component_table.h>

using namespace framework;

ComponentRecord g_components[] = {
    {},
};
