#include <framework/debug_report.h>

#include <cwchar>

#include <platform/debug.h>

namespace framework {

void ReportFailedQuery(REFIID riid, HRESULT hr) {
  if (hr == E_NOINTERFACE) return;
  wchar_t iid[GUID_STRING_CHARS];
  if (!StringFromGUID2(riid, iid, GUID_STRING_CHARS)) iid[0] = L'\0';
  wchar_t line[128];
  swprintf(line, sizeof line / sizeof line[0], L"QueryInterface on %ls failed: %X\n", iid,
           static_cast<unsigned>(hr));
  OutputDebugStringW(line);
}

}  // namespace framework
