#include <framework/debug_report.h>

#include <cwchar>

#include <platform/com.h>
#include <platform/debug.h>

void ReportFailedQuery(REFIID riid, HRESULT hr) {
  if (hr == E_NOINTERFACE) return;
  wchar_t iid[GUID_STRING_CHARS];
  if (!StringFromGUID2(riid, iid, GUID_STRING_CHARS)) iid[0] = L'\0';
  wchar_t line[128];
  swprintf(line, sizeof line / sizeof line[0], L"QueryInterface on %ls failed: %X\n", iid,
           static_cast<unsigned>(hr));
  OutputDebugStringW(line);
}

void ReportFailedCreate(REFCLSID clsid, HRESULT hr) {
  LPOLESTR progId = nullptr;
  wchar_t braced[GUID_STRING_CHARS];
  const wchar_t* name = braced;
  if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId) {
    name = progId;
  } else if (!StringFromGUID2(clsid, braced, GUID_STRING_CHARS)) {
    braced[0] = L'\0';
  }
  // A ProgID is at most 39 characters in the registry's rules, but nothing enforces that here.
  size_t chars = std::wcslen(name) + 64;
  wchar_t* line = static_cast<wchar_t*>(CoTaskMemAlloc(chars * sizeof(wchar_t)));
  if (line) {
    swprintf(line, chars, L"CreateInstance of %ls failed: %X\n", name, static_cast<unsigned>(hr));
    OutputDebugStringW(line);
    CoTaskMemFree(line);
  }
  CoTaskMemFree(progId);
}
