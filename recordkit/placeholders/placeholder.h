// Stand-in classes for the records of the component table whose classes later subsystems build.
// Each answers only what the factories rely on: construction from the outer unknown (count 1,
// module lock taken), QueryInterface through the controlling unknown, and its class identifier.
#pragma once
#include <platform/guid.h>

#include <framework/unknown.h>

namespace recordkit {

template <const GUID* Clsid>
class Placeholder final : public framework::Unknown {
 public:
  explicit Placeholder(IUnknown* outer) : framework::Unknown(outer) {}
  HRESULT GetCLSID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = *Clsid;
    return S_OK;
  }
};

}  // namespace recordkit
