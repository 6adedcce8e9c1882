// What a component library registers beyond its component table. The generic entry points call
// these when the library defines them (they are weak: a library without them registers its table
// only).
#pragma once
#include <platform/types.h>

// Called by ovixDllRegisterServer after the component table is registered, with the table's
// result; its answer is the entry point's.
__attribute__((weak)) HRESULT RegisterMore(HRESULT tableResult);
// Called by ovixDllUnregisterServer after the component table is unregistered, with the table's
// result; its answer is the entry point's.
__attribute__((weak)) HRESULT UnregisterMore(HRESULT tableResult);
