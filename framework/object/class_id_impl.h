// The IClassID tear-off: the owner's class identifier and registered ProgID.
#pragma once
#include <interfaces/framework/class_id.h>

#include "object/tear_off.h"

namespace framework {

class ClassIDImpl final : public TearOff<IClassID> {
 public:
  explicit ClassIDImpl(Unknown* owner) : TearOff(owner) {}
  HRESULT GetCLSID(CLSID* clsid) override;
  HRESULT GetProgID(BSTR* progId) override;
};

}  // namespace framework
