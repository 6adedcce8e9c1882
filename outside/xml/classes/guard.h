// Runs the body of an interface method so that no exception leaves it: running out of memory
// gives E_OUTOFMEMORY, a thrown HRESULT is answered, anything else gives E_UNEXPECTED.
#pragma once
#include <new>

#include <string>

#include <platform/oleauto.h>

namespace xml_classes {

template <class F>
HRESULT Guarded(F&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (HRESULT hr) {
    return hr;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// A copy of a wide string as a new BSTR; null for a null text. Throws std::bad_alloc.
BSTR NewBstr(const std::wstring& text);
// The characters of a BSTR (null gives the empty text).
inline std::wstring Text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

}  // namespace xml_classes
