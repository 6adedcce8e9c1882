#include <zyqcore/create_instance.h>

#include <memory>

#include <platform/debug.h>
#include <platform/guarded.h>
#include <platform/guid.h>
#include <zyqcore/string.h>

HRESULT ZyqCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                          void** object) {
  HRESULT hr = CoCreateInstance(clsid, outer, context, iid, object);
  if (FAILED(hr)) {
    // The report is left out when memory for its text runs out; the answer stays the same.
    Guarded([&] {
      // Name the class by its ProgID where it has one, else by its braced identifier.
      String name;
      LPOLESTR progId = nullptr;
      if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId) {
        std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(progId, &CoTaskMemFree);
        name = progId;
      } else {
        wchar_t braced[GUID_STRING_CHARS];
        if (StringFromGUID2(clsid, braced, GUID_STRING_CHARS) > 0) name = braced;
      }
      String message;
      message.Format(L"CreateInstance of %lS failed: %X\n", name.c_str(),
                     static_cast<unsigned>(hr));
      OutputDebugStringW(message);
    });
  }
  return hr;
}
