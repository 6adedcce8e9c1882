// Encrypt: the reversible transform in which geodatabases of catalog formats 3 and below keep GUID
// texts (the marker file's database GUID, a table header's table GUID). It hides the text from a
// casual look only: it has no key and gives no secrecy.
//
// Form: the text as UTF-16 little-endian units (characters above U+FFFF as surrogate pairs); byte i
// of those 2n bytes is stored as (byte XOR (0x5A + 29 * i) mod 256), rotated left by 3 bits.
#pragma once
#include <platform/oleauto.h>
#include <zyqcore/api.h>
#include <zyqcore/string.h>

class ZYQ_API Encrypt {
 public:
  // The enciphered bytes of the text as a VT_ARRAY | VT_UI1 VARIANT (lower bound 0); `out` is
  // cleared first. E_POINTER for a null `out`, E_OUTOFMEMORY when the array cannot be made.
  static HRESULT EncryptString(const wchar_t* text, VARIANT* out);
  // The text back from such bytes. E_INVALIDARG (and `text` untouched) for anything but a
  // one-dimensional byte array of an even number of bytes.
  static HRESULT DecryptString(const VARIANT& bytes, String& text);
};
