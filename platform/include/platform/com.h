// The COM runtime: creation by class identifier, class registration, ProgIDs and task memory.
//
// CoGetClassObject finds a class in this order: class objects registered in the process
// (CoRegisterClassObject, also how tests put in doubles); classes built into the runtime (the
// component-category manager, the error-records store); the registry's
// "CLSID\{...}\InprocServer32" path under HKEY_CLASSES_ROOT, loaded with LoadLibraryW, whose
// DllGetClassObject gives the factory. Libraries loaded for classes stay loaded until
// CoFreeUnusedLibraries finds that their DllCanUnloadNow answers S_OK.
#pragma once
#include <platform/unknown.h>

enum CLSCTX : DWORD {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
  CLSCTX_ALL = 0x17,
  CLSCTX_INPROC = 0x3,
  CLSCTX_SERVER = 0x15,
};
using tagCLSCTX = CLSCTX;

enum REGCLS : DWORD {
  REGCLS_SINGLEUSE = 0,
  REGCLS_MULTIPLEUSE = 1,
};

PLATFORM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid,
                                      void** object);
PLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                                      void** object);
// Registers a class object for this process; it is found before anything in the registry.
PLATFORM_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context,
                                           DWORD flags, DWORD* cookie);
PLATFORM_API HRESULT CoRevokeClassObject(DWORD cookie);
// Unloads each library loaded for a class whose DllCanUnloadNow answers S_OK.
PLATFORM_API void CoFreeUnusedLibraries();

// ProgIDs live in the registry: "<ProgID>\CLSID" and "CLSID\{...}\ProgID".
PLATFORM_API HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);
PLATFORM_API HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);

PLATFORM_API void* CoTaskMemAlloc(size_t bytes);
PLATFORM_API void* CoTaskMemRealloc(void* block, size_t bytes);
PLATFORM_API void CoTaskMemFree(void* block);

// A component library's entry points, looked up by name in a loaded library.
using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
