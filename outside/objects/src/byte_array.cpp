#include "byte_array.h"

#include <cstring>

namespace objects {

HRESULT ReadByteArray(const VARIANT& value, std::vector<BYTE>* bytes) {
  bytes->clear();
  SAFEARRAY* array = nullptr;
  if (value.vt == (VT_ARRAY | VT_UI1)) {
    array = value.parray;
  } else if (value.vt == (VT_BYREF | VT_ARRAY | VT_UI1) && value.pparray) {
    array = *value.pparray;
  } else {
    return E_INVALIDARG;
  }
  if (!array) return S_OK;
  if (SafeArrayGetDim(array) != 1) return E_INVALIDARG;
  LONG lower = 0, upper = -1;
  HRESULT hr = SafeArrayGetLBound(array, 1, &lower);
  if (SUCCEEDED(hr)) hr = SafeArrayGetUBound(array, 1, &upper);
  if (FAILED(hr)) return hr;
  const LONGLONG count = static_cast<LONGLONG>(upper) - lower + 1;
  if (count < 0 || count > 0xFFFFFFFFll) return E_INVALIDARG;
  void* data = nullptr;
  hr = SafeArrayAccessData(array, &data);
  if (FAILED(hr)) return hr;
  try {
    bytes->assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + count);
  } catch (...) {
    hr = E_OUTOFMEMORY;
  }
  SafeArrayUnaccessData(array);
  return hr;
}

HRESULT MakeByteArray(const BYTE* bytes, ULONG size, VARIANT* value) {
  if (!value || (!bytes && size)) return E_POINTER;
  HRESULT hr = VariantClear(value);
  if (FAILED(hr)) return hr;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, size);
  if (!array) return E_OUTOFMEMORY;
  if (size) {
    void* data = nullptr;
    hr = SafeArrayAccessData(array, &data);
    if (FAILED(hr)) {
      SafeArrayDestroy(array);
      return hr;
    }
    std::memcpy(data, bytes, size);
    SafeArrayUnaccessData(array);
  }
  value->vt = VT_ARRAY | VT_UI1;
  value->parray = array;
  return S_OK;
}

}  // namespace objects
