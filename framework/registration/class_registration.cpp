#include <framework/registration.h>

#include <cwchar>
#include <string>

#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>

#include <framework/module.h>
#include <framework/registry_path.h>
#include "registration/reg_key.h"

namespace framework {

namespace {

// Module paths are read into a buffer of this many characters.
constexpr DWORD kModulePathChars = 4096;

std::wstring ClassKeyPath(REFCLSID clsid) { return L"CLSID\\" + Braced(clsid); }

std::wstring VersionedProgId(const wchar_t* typeLibraryName, const wchar_t* className,
                             LONG version) {
  wchar_t number[16];
  swprintf(number, sizeof number / sizeof number[0], L"%d", static_cast<int>(version));
  return std::wstring(typeLibraryName) + L"." + className + L"." + number;
}

const wchar_t* ServerKeyName(tagCLSCTX context) {
  switch (context) {
    case CLSCTX_INPROC_SERVER: return L"InprocServer32";
    case CLSCTX_INPROC_HANDLER: return L"InprocHandler32";
    case CLSCTX_LOCAL_SERVER: return L"LocalServer32";
    default: return nullptr;
  }
}

const wchar_t* ThreadingModelName(ThreadingModel model) {
  switch (model) {
    case ThreadingApartment: return L"Apartment";
    case ThreadingFree: return L"Free";
    case ThreadingBoth: return L"Both";
  }
  return nullptr;
}

// The ProgID registered for a class, or an empty text.
std::wstring RegisteredProgId(REFCLSID clsid) {
  LPOLESTR progId = nullptr;
  std::wstring text;
  if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId) text = progId;
  CoTaskMemFree(progId);
  return text;
}

}  // namespace

BOOL RegisterUnknown(const wchar_t* typeLibraryName, const GUID* typeLibraryId,
                     const wchar_t* className, REFCLSID clsid, ThreadingModel model,
                     tagCLSCTX context) {
  return RegisterDispatch(typeLibraryName, className, 1, typeLibraryId, clsid, model, context);
}

BOOL RegisterDispatch(const wchar_t* typeLibraryName, const wchar_t* className, LONG version,
                      const GUID* typeLibraryId, REFCLSID clsid, ThreadingModel model,
                      tagCLSCTX context) {
  if (!typeLibraryName || !className) return FALSE;
  return Guarded(
      [&] {
        std::wstring independent = std::wstring(typeLibraryName) + L"." + className;
        std::wstring versioned = VersionedProgId(typeLibraryName, className, version);
        std::wstring braced = Braced(clsid);
        if (!SimpleRegister(independent.c_str(), clsid, model, context)) return false;

        if (!SetKeyValue(HKEY_CLASSES_ROOT, independent, independent) ||
            !SetKeyValue(HKEY_CLASSES_ROOT, independent + L"\\CLSID", braced) ||
            !SetKeyValue(HKEY_CLASSES_ROOT, independent + L"\\CurVer", versioned)) {
          return false;
        }
        if (!SetKeyValue(HKEY_CLASSES_ROOT, versioned, independent) ||
            !SetKeyValue(HKEY_CLASSES_ROOT, versioned + L"\\CLSID", braced)) {
          return false;
        }
        RegKey classKey;
        if (!classKey.Create(HKEY_CLASSES_ROOT, ClassKeyPath(clsid))) return false;
        if (!SetKeyValue(classKey.get(), L"VersionIndependentProgID", independent) ||
            !SetKeyValue(classKey.get(), L"ProgID", versioned)) {
          return false;
        }
        if (typeLibraryId && !SetKeyValue(classKey.get(), L"TypeLib", Braced(*typeLibraryId)))
          return false;
        classKey.Close();
        return SUCCEEDED(RegisterCLSIDInCategory(clsid, CATID_Programmable));
      },
      OnException<BOOL>{FALSE});
}

BOOL SimpleRegister(const wchar_t* progId, REFCLSID clsid, ThreadingModel model,
                    tagCLSCTX context) {
  if (!progId) return FALSE;
  return Guarded(
      [&] {
        // An earlier registration of the class, also under another type-library name, goes first.
        UnregisterUnknown(progId, clsid);

        const wchar_t* serverKey = ServerKeyName(context);
        const wchar_t* threading = ThreadingModelName(model);
        if (!serverKey || !threading) return false;
        wchar_t path[kModulePathChars];
        DWORD chars = GetModuleFileNameW(ThisModule(), path, kModulePathChars);
        if (chars == 0 || chars >= kModulePathChars) return false;

        RegKey classKey;
        if (!classKey.Create(HKEY_CLASSES_ROOT, ClassKeyPath(clsid)) ||
            !classKey.SetString(nullptr, progId)) {
          return false;
        }
        RegKey server;
        return server.Create(classKey.get(), serverKey) &&
               server.SetString(nullptr, std::wstring(path, chars)) &&
               server.SetString(L"ThreadingModel", threading);
      },
      OnException<BOOL>{FALSE});
}

BOOL UnregisterUnknown(const wchar_t* name, REFCLSID clsid) {
  if (!name) return FALSE;
  return Guarded(
      [&] {
        const wchar_t* dot = std::wcschr(name, L'.');
        std::wstring className = dot ? dot + 1 : name;
        std::wstring registered = RegisteredProgId(clsid);
        if (registered.empty()) return true;  // nothing is registered
        size_t libraryEnd = registered.find(L'.');
        if (libraryEnd == std::wstring::npos) return true;
        std::wstring typeLibraryName = registered.substr(0, libraryEnd);
        return UnregisterDispatch(typeLibraryName.c_str(), className.c_str(), 1, clsid) != FALSE;
      },
      OnException<BOOL>{FALSE});
}

BOOL UnregisterDispatch(const wchar_t* typeLibraryName, const wchar_t* className, LONG version,
                        REFCLSID clsid) {
  if (!typeLibraryName || !className) return FALSE;
  return Guarded(
      [&] {
        if (!SimpleUnregister(clsid)) return false;
        std::wstring independent = std::wstring(typeLibraryName) + L"." + className;
        if (!DeleteKeyAndSubKeys(HKEY_CLASSES_ROOT, independent.c_str())) return false;
        return DeleteKeyAndSubKeys(HKEY_CLASSES_ROOT,
                                   VersionedProgId(typeLibraryName, className, version).c_str()) !=
               FALSE;
      },
      OnException<BOOL>{FALSE});
}

BOOL SimpleUnregister(REFCLSID clsid) {
  return Guarded(
      [&] {
        RegKey classes;
        if (!classes.Open(HKEY_CLASSES_ROOT, L"CLSID", KEY_ALL_ACCESS)) return false;
        return DeleteKeyAndSubKeys(classes.get(), Braced(clsid).c_str()) != FALSE;
      },
      OnException<BOOL>{FALSE});
}

BOOL RegisterELSWithCLSID(REFCLSID clsid, REFCLSID lookupService, const wchar_t* name) {
  return Guarded(
      [&] {
        RegKey errors;
        if (!errors.Create(HKEY_CLASSES_ROOT, ClassKeyPath(clsid) + L"\\ExtendedErrors"))
          return false;
        std::wstring value;
        if (name) {
          value = name;
        } else {
          value = RegisteredProgId(lookupService);
          if (value.empty()) value = L"Error Lookup Service";
        }
        return SetKeyValue(errors.get(), Braced(lookupService), value);
      },
      OnException<BOOL>{FALSE});
}

}  // namespace framework
