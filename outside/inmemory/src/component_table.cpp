// The in-memory workspace library's component table: the factory is one per process, so that the
// workspaces it caches are found again by name.
#include <ids/geodatabase/in_memory.h>

#include <framework/component_table.h>

#include "in_memory_workspace_factory.h"

using namespace framework;

ComponentRecord g_components[] = {
    SingletonRecord<inmemory::InMemoryWorkspaceFactory>(&CLSID_InMemoryWorkspaceFactory,
                                                        L"InMemoryWorkspaceFactory"),
    {},
};
