// The generic entry points of a component library: the runtime loads the library, asks it for
// class factories and whether it may unload, and registration tools call its registration entry
// points. What a library serves or registers beyond its component table it adds through the
// registration hooks (framework/registration_hooks.h).
#include <platform/api.h>
#include <platform/module.h>
#include <zyqcore/locale.h>

#include <framework/component_table.h>
#include <framework/module.h>
#include <framework/registration.h>
#include <framework/registration_hooks.h>

extern "C" {

OVIX_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(module);
    // The message texts come from the library's localized resource module, else from the library.
    HINSTANCE resources = OVIXLocale::LoadLocalizedRes(module);
    framework::g_hResInstance = resources ? resources : module;
  } else if (reason == DLL_PROCESS_DETACH) {
    if (framework::g_hResInstance && framework::g_hResInstance != module)
      FreeLibrary(framework::g_hResInstance);
    framework::ReportLeaks();
  }
  return TRUE;
}

OVIX_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (ClassObjectBeforeTable && ClassObjectBeforeTable(clsid, riid, object) == S_OK) return S_OK;
  return framework::ZyqGetClassObject(clsid, riid, object);
}

OVIX_EXPORT HRESULT DllCanUnloadNow() { return framework::ZyqCanUnloadNow(); }

// Registration goes through ovixDllRegisterServer and ovixDllUnregisterServer.
OVIX_EXPORT HRESULT DllRegisterServer() { return S_OK; }
OVIX_EXPORT HRESULT DllUnregisterServer() { return S_OK; }

OVIX_EXPORT HRESULT ovixDllRegisterServer() {
  HRESULT hr = framework::ZyqRegisterServer(g_typeLibraryId, g_typeLibraryName);
  return RegisterMore ? RegisterMore(hr) : hr;
}

OVIX_EXPORT HRESULT ovixDllUnregisterServer() {
  HRESULT hr = framework::ZyqUnregisterServer();
  return UnregisterMore ? UnregisterMore(hr) : hr;
}

}  // extern "C"
