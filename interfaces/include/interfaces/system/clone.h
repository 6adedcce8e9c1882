// Value objects that can be copied and compared by value.
#pragma once
#include <ids/system/clone.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IClone : IUnknown {
  OVIX_IID(IID_IClone);
  // A new object of the same class holding the same value.
  virtual HRESULT Clone(IClone * *clone) = 0;
  // Takes over the value of another object of the same class.
  virtual HRESULT Assign(IClone * source) = 0;
  // VARIANT_TRUE when the other object holds the same value.
  virtual HRESULT IsEqual(IClone * other, VARIANT_BOOL * equal) = 0;
  // VARIANT_TRUE when the other object is this very object.
  virtual HRESULT IsIdentical(IClone * other, VARIANT_BOOL * identical) = 0;
};
