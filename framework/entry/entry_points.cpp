// The generic entry points of a component library: the runtime loads the library, asks it for
// class factories and whether it may unload, and registration tools call its registration entry
// points. A library that needs other behaviour writes its own instead of linking these.
#include <platform/api.h>
#include <platform/module.h>

#include <framework/component_table.h>
#include <framework/module.h>
#include <framework/registration.h>

extern "C" {

OVIX_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    // The message texts are compiled into the library itself.
    g_hResInstance = module;
    DisableThreadLibraryCalls(module);
  } else if (reason == DLL_PROCESS_DETACH) {
    ReportLeaks();
  }
  return TRUE;
}

OVIX_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return ZyqGetClassObject(clsid, riid, object);
}

OVIX_EXPORT HRESULT DllCanUnloadNow() { return ZyqCanUnloadNow(); }

// Registration goes through ovixDllRegisterServer and ovixDllUnregisterServer.
OVIX_EXPORT HRESULT DllRegisterServer() { return S_OK; }
OVIX_EXPORT HRESULT DllUnregisterServer() { return S_OK; }

OVIX_EXPORT HRESULT ovixDllRegisterServer() {
  return ZyqRegisterServer(g_typeLibraryId, g_typeLibraryName);
}

OVIX_EXPORT HRESULT ovixDllUnregisterServer() { return ZyqUnregisterServer(); }

}  // extern "C"
