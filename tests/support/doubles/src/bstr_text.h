// The text of a BSTR as a wide string, its length taken from the BSTR; "" for a null one.
#pragma once
#include <platform/oleauto.h>

#include <string>

namespace test_support {

inline std::wstring TextOf(BSTR text) {
  return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

}  // namespace test_support
