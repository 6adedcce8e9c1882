// Tells the class identifier and ProgID of the object that answers it.
#pragma once
#include <ids/framework/class_id.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IClassID : IUnknown {
  OVIX_IID(IID_IClassID);
  virtual HRESULT GetCLSID(CLSID * clsid) = 0;
  // The registered ProgID of the object's class; the caller frees it.
  virtual HRESULT GetProgID(BSTR * progId) = 0;
};
