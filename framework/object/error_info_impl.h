// The ISupportErrorInfo tear-off of an object whose class has a ProgID: every interface of the
// object reports rich errors.
#pragma once
#include <platform/errorinfo.h>

#include "object/tear_off.h"

namespace framework {

class ErrorInfoImpl final : public TearOff<ISupportErrorInfo> {
 public:
  explicit ErrorInfoImpl(Unknown* owner) : TearOff(owner) {}
  HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }
};

}  // namespace framework
