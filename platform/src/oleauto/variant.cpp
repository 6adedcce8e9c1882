// VARIANT life cycle: clearing frees what the variant owns (a string, an array, an interface
// reference); copying duplicates it. A VT_BYREF variant points at a value that someone else owns.
#include <cstring>

#include <platform/oleauto.h>

#include "oleauto/vartype_info.h"

void VariantInit(VARIANT* v) {
  if (v) std::memset(v, 0, sizeof(VARIANT));
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  if (!platform::IsValidVariantType(v->vt)) return DISP_E_BADVARTYPE;
  if (v->vt & VT_ARRAY) {
    if (!(v->vt & VT_BYREF)) {
      HRESULT hr = SafeArrayDestroy(v->parray);
      if (FAILED(hr)) return hr;  // a locked array stays where it is
    }
  } else if (!(v->vt & VT_BYREF)) {
    switch (v->vt) {
      case VT_BSTR: SysFreeString(v->bstrVal); break;
      case VT_UNKNOWN:
      case VT_DISPATCH:
        if (v->punkVal) v->punkVal->Release();
        break;
      default: break;
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (!platform::IsValidVariantType(src->vt)) return DISP_E_BADVARTYPE;
  if (dest == src) return S_OK;
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  VARIANT copy = *src;
  if (!(src->vt & VT_BYREF)) {
    if (src->vt & VT_ARRAY) {
      hr = SafeArrayCopy(src->parray, &copy.parray);
    } else if (src->vt == VT_BSTR && src->bstrVal) {
      copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(src->bstrVal),
                                           SysStringByteLen(src->bstrVal));
      if (!copy.bstrVal) hr = E_OUTOFMEMORY;
    } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
      src->punkVal->AddRef();
    }
  }
  if (FAILED(hr)) return hr;
  *dest = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (!platform::IsValidVariantType(src->vt)) return DISP_E_BADVARTYPE;
  if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
  if (!src->byref) return E_INVALIDARG;
  // What src points at is read into a borrowed variant (or, for a reference to a variant, that
  // variant itself) and copied from there; dest is cleared last because it may be src.
  VARIANT borrowed;
  VariantInit(&borrowed);
  const VARIANT* from = &borrowed;
  VARTYPE vt = src->vt & ~VT_BYREF;
  if (vt == VT_VARIANT) {
    from = src->pvarVal;
    if (from->vt & VT_BYREF) return E_INVALIDARG;
  } else {
    borrowed.vt = vt;
    if (vt & VT_ARRAY) {
      borrowed.parray = *src->pparray;
    } else {
      std::memcpy(&borrowed.llVal, src->byref, platform::ArrayElementSize(vt));
    }
  }
  VARIANT copy;
  VariantInit(&copy);
  HRESULT hr = VariantCopy(&copy, from);
  if (FAILED(hr)) return hr;
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}
