// recordkit's own module state beyond the framework's: the library's module handle, kept at
// process attach; registration writes this module's path as the classes' server.
#pragma once
#include <platform/module.h>

extern HINSTANCE g_hInstance;
