// Attribute domains as a field holds them. The domain subsystem adds the rest of IDomain after its
// name.
#pragma once
#include <ids/geodatabase.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IDomain : IUnknown {
  OVIX_IID(IID_IDomain);
  // A copy of the domain's name.
  virtual HRESULT get_Name(BSTR* name) = 0;
};
