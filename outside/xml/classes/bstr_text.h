// The XML classes' text helpers: new BSTRs from wide strings and the characters of a BSTR.
#pragma once
#include <string>

#include <platform/oleauto.h>

namespace xml {

// A copy of a wide string as a new BSTR; null for a null text. Throws std::bad_alloc.
BSTR NewBstr(const std::wstring& text);
// The characters of a BSTR (null gives the empty text).
inline std::wstring Text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

}  // namespace xml
