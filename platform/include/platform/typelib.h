// Type libraries. Nothing marshals here: every object is in-process, so a type library is a small
// sidecar description (identifier, name, version, locale) rather than compiled interface
// information. LoadTypeLib reads it from a type-library text file, or from the exported
// "ovixTypeLibrary" text of a shared library. RegisterTypeLib writes the standard keys under
// "TypeLib\{libid}\<major>.<minor>" in HKEY_CLASSES_ROOT.
#pragma once
#include <platform/oleauto.h>

enum SYSKIND : DWORD {
  SYS_WIN16 = 0,
  SYS_WIN32 = 1,
  SYS_MAC = 2,
  SYS_WIN64 = 3,
};

struct TLIBATTR {
  GUID guid;
  LCID lcid;
  SYSKIND syskind;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  WORD wLibFlags;
};

OVIX_INTERFACE_TYPE ITypeLib : IUnknown {
  OVIX_IID(IID_ITypeLib);
  virtual HRESULT GetLibAttr(TLIBATTR * *attributes) = 0;
  virtual void ReleaseTLibAttr(TLIBATTR * attributes) = 0;
  // The library's name (its first line's name).
  virtual HRESULT GetName(BSTR * name) = 0;
};

// The exported symbol of a shared library that carries its type-library text: a terminated UTF-8
// text, `extern "C" const char ovixTypeLibrary[]`, in the same form as a type-library file:
//   OVIX-TYPELIB 1
//   name=<name>
//   guid={XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
//   version=<major>.<minor>
//   lcid=<locale, decimal or 0x hexadecimal; 0 when absent>
#define OVIX_TYPE_LIBRARY_SYMBOL "ovixTypeLibrary"

// TYPE_E_CANTLOADLIBRARY for a file that is neither a type-library text nor a library exporting
// one; TYPE_E_INVDATAREAD for a text that is incomplete or malformed.
PLATFORM_API HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** library);
// Writes "TypeLib\{libid}\<major>.<minor>" (versions in hexadecimal) = name, with its subkeys
// "<lcid in hexadecimal>\win64" = full path, "FLAGS" and "HELPDIR" (empty without a help folder);
// TYPE_E_REGISTRYACCESS when the registry refuses a write.
PLATFORM_API HRESULT RegisterTypeLib(ITypeLib* library, LPCOLESTR fullPath, LPCOLESTR helpDir);
// Deletes the version's key with everything under it, and the library's key when no version is
// left; TYPE_E_LIBNOTREGISTERED when the version is not registered.
PLATFORM_API HRESULT UnRegisterTypeLib(REFGUID libId, WORD major, WORD minor, LCID locale,
                                       SYSKIND kind);
