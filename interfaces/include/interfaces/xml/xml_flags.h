// Named boolean switches that the objects of one serialisation pass see.
#pragma once
#include <ids/xml/xml_flags.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IXMLFlags : IUnknown {
  OVIX_IID(IID_IXMLFlags);
  virtual HRESULT SetFlag(BSTR name, VARIANT_BOOL value) = 0;
  // The flag's value; S_FALSE and false for a flag never set.
  virtual HRESULT GetFlag(BSTR name, VARIANT_BOOL * value) = 0;
};
