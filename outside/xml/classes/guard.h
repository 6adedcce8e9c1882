// The guard of the XML classes' interface methods and their text helpers.
#pragma once
#include <string>
#include <utility>

#include <platform/guarded.h>
#include <platform/oleauto.h>

namespace xml_classes {

// Anything but an allocation failure or a thrown code answers E_UNEXPECTED here.
template <class F>
HRESULT Guarded(F&& body) noexcept {
  return ::Guarded(std::forward<F>(body), E_UNEXPECTED);
}

// A copy of a wide string as a new BSTR; null for a null text. Throws std::bad_alloc.
BSTR NewBstr(const std::wstring& text);
// The characters of a BSTR (null gives the empty text).
inline std::wstring Text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

}  // namespace xml_classes
