// GUID text forms "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and random identifiers.
#include <sys/random.h>

#include <cerrno>
#include <cwchar>

#include <platform/com.h>
#include <platform/guid.h>

namespace {

constexpr wchar_t kHex[] = L"0123456789ABCDEF";

int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// Reads `digits` hex digits at text[*pos], moving *pos past them.
bool ReadHex(LPCOLESTR text, size_t* pos, int digits, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    int d = HexValue(text[*pos]);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
    ++*pos;
  }
  *value = v;
  return true;
}

bool Expect(LPCOLESTR text, size_t* pos, wchar_t c) {
  if (text[*pos] != c) return false;
  ++*pos;
  return true;
}

// The braced form, nothing before or after it.
bool ParseBraced(LPCOLESTR text, GUID* guid) {
  size_t pos = 0;
  uint32_t v = 0;
  GUID g{};
  if (!Expect(text, &pos, L'{') || !ReadHex(text, &pos, 8, &g.Data1) || !Expect(text, &pos, L'-')) {
    return false;
  }
  if (!ReadHex(text, &pos, 4, &v)) return false;
  g.Data2 = static_cast<uint16_t>(v);
  if (!Expect(text, &pos, L'-') || !ReadHex(text, &pos, 4, &v)) return false;
  g.Data3 = static_cast<uint16_t>(v);
  if (!Expect(text, &pos, L'-')) return false;
  for (int i = 0; i < 8; ++i) {
    if (i == 2 && !Expect(text, &pos, L'-')) return false;
    if (!ReadHex(text, &pos, 2, &v)) return false;
    g.Data4[i] = static_cast<uint8_t>(v);
  }
  if (!Expect(text, &pos, L'}') || text[pos] != L'\0') return false;
  *guid = g;
  return true;
}

void WriteHex(wchar_t* out, uint32_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = kHex[value & 0xF];
    value >>= 4;
  }
}

HRESULT AllocatedText(REFGUID guid, LPOLESTR* text) {
  if (!text) return E_INVALIDARG;
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc(GUID_STRING_CHARS * sizeof(wchar_t)));
  if (!*text) return E_OUTOFMEMORY;
  StringFromGUID2(guid, *text, GUID_STRING_CHARS);
  return S_OK;
}

}  // namespace

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax) {
  if (!buffer || cchMax < GUID_STRING_CHARS) return 0;
  wchar_t* p = buffer;
  *p++ = L'{';
  WriteHex(p, guid.Data1, 8);
  p += 8;
  *p++ = L'-';
  WriteHex(p, guid.Data2, 4);
  p += 4;
  *p++ = L'-';
  WriteHex(p, guid.Data3, 4);
  p += 4;
  *p++ = L'-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) *p++ = L'-';
    WriteHex(p, guid.Data4[i], 2);
    p += 2;
  }
  *p++ = L'}';
  *p = L'\0';
  return GUID_STRING_CHARS;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) { return AllocatedText(clsid, text); }

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return AllocatedText(iid, text); }

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = GUID_NULL;
  if (!text) return S_OK;
  if (text[0] == L'{') return ParseBraced(text, clsid) ? S_OK : CO_E_CLASSSTRING;
  // Not braced: a ProgID.
  CLSID found{};
  HRESULT hr = text[0] == L'\0' ? CO_E_CLASSSTRING : CLSIDFromProgID(text, &found);
  if (FAILED(hr)) return hr == E_OUTOFMEMORY ? hr : CO_E_CLASSSTRING;
  *clsid = found;
  return S_OK;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
  if (!iid) return E_INVALIDARG;
  *iid = GUID_NULL;
  if (!text) return S_OK;
  return ParseBraced(text, iid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_INVALIDARG;
  GUID g{};
  auto* bytes = reinterpret_cast<unsigned char*>(&g);
  size_t filled = 0;
  while (filled < sizeof(GUID)) {
    ssize_t n = getrandom(bytes + filled, sizeof(GUID) - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return E_FAIL;
    }
    filled += static_cast<size_t>(n);
  }
  // Version 4 (random), variant 10 as RFC 4122 marks them.
  g.Data3 = static_cast<uint16_t>((g.Data3 & 0x0FFF) | 0x4000);
  g.Data4[0] = static_cast<uint8_t>((g.Data4[0] & 0x3F) | 0x80);
  *guid = g;
  return S_OK;
}
