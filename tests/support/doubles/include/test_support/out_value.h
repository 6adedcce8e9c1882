// How a double's getters answer through their out-parameter: E_POINTER for a null one, else the
// value written and S_OK. OutValue's value is worked out before the check, so it must be a plain
// value (nothing that allocates or takes a reference); texts go through OutText.
#pragma once
#include <platform/oleauto.h>
#include <platform/windows.h>

#include <string>

namespace test_support {

template <class T, class V>
HRESULT OutValue(T* out, const V& value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

// A flag answered as VARIANT_TRUE or VARIANT_FALSE.
inline HRESULT OutFlag(VARIANT_BOOL* out, bool flag) {
  return OutValue(out, flag ? VARIANT_TRUE : VARIANT_FALSE);
}

// A text answered as a new BSTR: E_POINTER for a null out-parameter, E_OUTOFMEMORY when the string
// cannot be made.
inline HRESULT OutText(BSTR* out, const std::wstring& text) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace test_support
