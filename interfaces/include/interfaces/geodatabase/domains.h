// Attribute domains as a field holds them. The domain subsystem adds the rest of IDomain after its
// name.
#pragma once
#include <ids/geodatabase/domains.h>
#include <platform/oleauto.h>

// How a value of a domain's field is carried to the pieces of a split feature.
enum ovixSplitPolicyType : int32_t {
  ovixSPTGeometryRatio = 1,
  ovixSPTDuplicate = 2,
  ovixSPTDefaultValue = 3,
};

OVIX_INTERFACE_TYPE IDomain : IUnknown {
  OVIX_IID(IID_IDomain);
  // A copy of the domain's name.
  virtual HRESULT get_Name(BSTR * name) = 0;
  virtual HRESULT get_SplitPolicy(ovixSplitPolicyType * policy) = 0;
};
