// Property sets: named values, the names compared ignoring case.
#pragma once
#include <ids/objects/property_set.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IPropertySet : IUnknown {
  OVIX_IID(IID_IPropertySet);
  virtual HRESULT get_Count(LONG * count) = 0;
  // A copy of the named value; a name the set does not hold fails with E_INVALIDARG and gives
  // VT_EMPTY.
  virtual HRESULT GetProperty(BSTR name, VARIANT * value) = 0;
  // Adds the property or replaces the value of the one with that name (which keeps the spelling it
  // was first given). The value is copied; objects are shared by reference. A null or empty name
  // fails with E_INVALIDARG.
  virtual HRESULT SetProperty(BSTR name, VARIANT value) = 0;
  // Every property in the order added: the names as a VT_ARRAY | VT_BSTR and the values as a
  // VT_ARRAY | VT_VARIANT, both zero-based.
  virtual HRESULT GetAllProperties(VARIANT * names, VARIANT * values) = 0;
  // Removes the named property; S_FALSE when the set does not hold it.
  virtual HRESULT RemoveProperty(BSTR name) = 0;
  // VARIANT_TRUE when the other set holds the same names (ignoring case and order) with equal
  // values.
  virtual HRESULT IsEqual(IPropertySet * other, VARIANT_BOOL * equal) = 0;
};
