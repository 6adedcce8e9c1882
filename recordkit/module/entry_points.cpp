// recordkit's entry points. They differ from the framework's generic ones in two ways: the message
// texts may come from a localized resource module, and registration also files the geodatabase
// error lookup service under the identifier that clients look it up by.
#include <ids/geodatabase.h>
#include <ids/strataform.h>
#include <platform/api.h>
#include <platform/module.h>
#include <zyqcore/locale.h>

#include <framework/component_table.h>
#include <framework/module.h>
#include <framework/registration.h>

#include "module/recordkit_module.h"

extern "C" {

OVIX_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(module);
    g_hInstance = module;
    HINSTANCE resources = OVIXLocale::LoadLocalizedRes(module);
    g_hResInstance = resources ? resources : g_hInstance;
  } else if (reason == DLL_PROCESS_DETACH) {
    if (g_hResInstance && g_hResInstance != g_hInstance) FreeLibrary(g_hResInstance);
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
  HRESULT hr = ZyqRegisterServer(&LIBID_strataForm, L"strataForm");
  // The lookup service is filed even when a class failed; its own failure is not reported.
  RegisterELSWithCLSID(CLSID_GeoDatabase, CLSID_GeoDatabaseELS, L"GeoDatabase Error Lookup Service");
  return hr;
}

OVIX_EXPORT HRESULT ovixDllUnregisterServer() { return ZyqUnregisterServer(); }

}  // extern "C"
