// The proxy/stub entry points. Nothing marshals here (every object is in-process), so the library
// proxies no interface: it has a proxy/stub factory class of its own, registered with the library,
// that creates nothing.
#pragma once
#include <platform/guid.h>
#include <platform/module.h>

BOOL PrxDllMain(HINSTANCE module, DWORD reason, void* reserved);
HRESULT PrxDllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
HRESULT PrxDllCanUnloadNow();
HRESULT PrxDllRegisterServer();
HRESULT PrxDllUnregisterServer();
