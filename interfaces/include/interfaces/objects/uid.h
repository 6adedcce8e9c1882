// Identifier objects: a class or interface identifier carried across interfaces as an object.
#pragma once
#include <ids/objects/uid.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IUID : IUnknown {
  OVIX_IID(IID_IUID);
  // The identifier as its braced upper-case text in a VT_BSTR.
  virtual HRESULT get_Value(VARIANT * value) = 0;
  // Sets the identifier from its braced text or from a ProgID registered in the registry (a
  // VT_BSTR, or any value that converts to text). A text that is neither fails with
  // CO_E_CLASSSTRING and leaves the value as it was.
  virtual HRESULT put_Value(VARIANT value) = 0;
};

OVIX_INTERFACE_TYPE IUIDAdmin : IUnknown {
  OVIX_IID(IID_IUIDAdmin);
  // The identifier as a GUID (GUID_NULL for a new object).
  virtual HRESULT get_GUID(GUID * value) = 0;
  virtual HRESULT put_GUID(const GUID* value) = 0;
};
