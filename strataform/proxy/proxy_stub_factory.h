// The proxy/stub factory. Nothing marshals here (every object is in-process), so the library
// proxies no interface: it has a proxy/stub factory class of its own, registered with the library,
// that creates nothing.
#pragma once
#include <platform/unknown.h>

namespace strataform {

// The factory object, served under CLSID_strataFormPSFactory: S_OK when the class is that one and
// the factory answers `riid`. Every reference it hands out keeps the library loaded.
HRESULT PrxDllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
// Registers and unregisters the factory's class under the plain ProgID "PSFactoryBuffer".
HRESULT PrxDllRegisterServer();
HRESULT PrxDllUnregisterServer();

}  // namespace strataform
