// The codes of a coded-value domain that a choice list builds: each code with the name shown for
// it, in the order of the values they were made from.
#pragma once
#include <ids/objects/gp_coded_values.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IGPCodedValues : IUnknown {
  OVIX_IID(IID_IGPCodedValues);
  virtual HRESULT get_CodeCount(LONG * count) = 0;
  // The code at a zero-based position (E_INVALIDARG outside the codes).
  virtual HRESULT get_Code(LONG index, VARIANT * code) = 0;
  virtual HRESULT get_CodeName(LONG index, BSTR * name) = 0;
};
