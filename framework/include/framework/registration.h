// Registration of a library's classes: class keys with their server path and threading model,
// versioned and version-independent ProgIDs, the type library, component categories, error lookup
// services and extended attributes.
#pragma once
#include <platform/com.h>

#include <framework/component_table.h>

namespace framework {

// Table level: walks g_components; S_OK, SELFREG_E_CLASS (a class could not be registered or
// unregistered), E_FAIL (a category link or an error lookup service failed), or the category
// manager's own code for a category record.
HRESULT ZyqRegisterServer(const GUID* typeLibraryId, const wchar_t* typeLibraryName);
HRESULT ZyqUnregisterServer();

// Class level; each answers nonzero on success.
BOOL RegisterUnknown(const wchar_t* typeLibraryName, const GUID* typeLibraryId,
                     const wchar_t* className, REFCLSID clsid, ThreadingModel model,
                     tagCLSCTX context);
BOOL RegisterDispatch(const wchar_t* typeLibraryName, const wchar_t* className, LONG version,
                      const GUID* typeLibraryId, REFCLSID clsid, ThreadingModel model,
                      tagCLSCTX context);
BOOL SimpleRegister(const wchar_t* progId, REFCLSID clsid, ThreadingModel model, tagCLSCTX context);
// `name` is a ProgID or a bare class name.
BOOL UnregisterUnknown(const wchar_t* name, REFCLSID clsid);
BOOL UnregisterDispatch(const wchar_t* typeLibraryName, const wchar_t* className, LONG version,
                        REFCLSID clsid);
BOOL SimpleUnregister(REFCLSID clsid);
// `name` may be null: the service's ProgID is used, else "Error Lookup Service".
BOOL RegisterELSWithCLSID(REFCLSID clsid, REFCLSID lookupService, const wchar_t* name);

// Component categories through the standard category manager; each answers the manager's code.
HRESULT CreateComponentCategory(REFCATID catid, const wchar_t* description);
HRESULT RegisterCLSIDInCategory(REFCLSID clsid, REFCATID catid);
HRESULT UnRegisterCLSIDInCategory(REFCLSID clsid, REFCATID catid);
HRESULT DeleteComponentCategories(ULONG count, const CATID* catids);

// The type library carried by this library's module file; nonzero on success.
BOOL RegisterTypeLibrary();
BOOL UnregisterTypeLibrary(const GUID* typeLibraryId);

// Extended attributes: "subkey:value name" under the class key; nonzero on success.
BOOL RegisterExtendedAttribute(REFCLSID clsid, const wchar_t* attribute, const wchar_t* value);
// Reads the value into `buffer`; `bytes` holds the buffer's size in bytes and receives the size
// read.
BOOL ReadExtendedAttribute(REFCLSID clsid, const wchar_t* attribute, wchar_t* buffer, DWORD* bytes);
BOOL UnregisterExtendedAttribute(REFCLSID clsid, const wchar_t* attribute);
// Points "<ProgID>\CLSID" and "<ProgID>.1\CLSID" (where they exist) at the class; always nonzero.
BOOL RegisterSxSLocalServerProgID(REFCLSID clsid, const wchar_t* progId);

}  // namespace framework
