// An enumeration of strings, one at a time.
#pragma once
#include <ids/framework/enum_bstr.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IEnumBSTR : IUnknown {
  OVIX_IID(IID_IEnumBSTR);
  // A copy of the next string (the caller frees it); S_FALSE with null at the end.
  virtual HRESULT Next(BSTR * item) = 0;
  virtual HRESULT Reset() = 0;
};
