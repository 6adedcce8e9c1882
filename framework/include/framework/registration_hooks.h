// What a component library serves and registers beyond its component table. The generic entry
// points call these when the library defines them (they are weak: a library without them serves
// and registers its table only).
#pragma once
#include <platform/guid.h>
#include <platform/types.h>

// Tried by DllGetClassObject before the component table: S_OK is the entry point's answer, any
// other answer passes the request on to the table.
__attribute__((weak)) HRESULT ClassObjectBeforeTable(REFCLSID clsid, REFIID riid, void** object);

// Called by ovixDllRegisterServer after the component table is registered, with the table's
// result; its answer is the entry point's.
__attribute__((weak)) HRESULT RegisterMore(HRESULT tableResult);
// Called by ovixDllUnregisterServer after the component table is unregistered, with the table's
// result; its answer is the entry point's.
__attribute__((weak)) HRESULT UnregisterMore(HRESULT tableResult);
