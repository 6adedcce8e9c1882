// ProgIDs: "CLSID\{...}\ProgID" names a class's ProgID and "<ProgID>\CLSID" its class identifier,
// both under HKEY_CLASSES_ROOT.
#include <cstring>
#include <cwchar>
#include <string>

#include <platform/com.h>
#include <platform/guarded.h>

#include "com/registry_values.h"

PLATFORM_API HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
  if (!progId) return E_POINTER;
  *progId = nullptr;
  return Guarded([&] {
    std::wstring text;
    if (platform::ReadDefaultText(HKEY_CLASSES_ROOT,
                                  L"CLSID\\" + platform::GuidText(clsid) + L"\\ProgID",
                                  &text) != ERROR_SUCCESS ||
        text.empty()) {
      return REGDB_E_CLASSNOTREG;
    }
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, text.c_str(), bytes);
    *progId = copy;
    return S_OK;
  });
}

PLATFORM_API HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = GUID_NULL;
  if (!progId) return E_INVALIDARG;
  // A ProgID is one key name: an empty one, or one with a separator, would name another key.
  if (!*progId || std::wcschr(progId, L'\\')) return CO_E_CLASSSTRING;
  return Guarded([&] {
    std::wstring text;
    if (platform::ReadDefaultText(HKEY_CLASSES_ROOT, std::wstring(progId) + L"\\CLSID", &text) !=
        ERROR_SUCCESS) {
      return CO_E_CLASSSTRING;
    }
    CLSID value;
    if (FAILED(IIDFromString(text.c_str(), &value))) return CO_E_CLASSSTRING;
    *clsid = value;
    return S_OK;
  });
}
