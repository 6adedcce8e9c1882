// Byte arrays in VARIANTs (a one-dimensional VT_ARRAY | VT_UI1), the form in which byte blocks
// cross interfaces.
#pragma once
#include <vector>

#include <platform/oleauto.h>

namespace objects {

// Copies the bytes of a byte array VARIANT (a VT_BYREF to one is read through; a null array gives
// no bytes); anything else fails with E_INVALIDARG.
HRESULT ReadByteArray(const VARIANT& value, std::vector<BYTE>* bytes);
// A new zero-based byte array VARIANT holding a copy of the bytes; the target is cleared first.
HRESULT MakeByteArray(const BYTE* bytes, ULONG size, VARIANT* value);

}  // namespace objects
