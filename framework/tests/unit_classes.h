// Classes of the white-box tests' own component table.
#pragma once
#include <framework/unknown.h>

#include "testlib/testlib_interfaces.h"

namespace framework {

// Counts what happens to its instances, in order.
struct UnitEvents {
  int constructed = 0;
  int finalReleased = 0;
  int destroyed = 0;
  bool finalReleaseBeforeDestructor = true;
};
extern UnitEvents g_unitEvents;

class UnitPlain : public Unknown, public IFrameworkTestValue {
 public:
  explicit UnitPlain(IUnknown* outer);
  ~UnitPlain() override;
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  void FinalRelease() override;
  HRESULT get_Value(LONG* value) override;
  HRESULT put_Value(LONG value) override;

 private:
  LONG value_ = 0;
};

// A class with a ProgID and a class identifier.
class UnitNamed : public UnitPlain {
 public:
  explicit UnitNamed(IUnknown* outer) : UnitPlain(outer) {}
  HRESULT GetCLSID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_FrameworkUnitPlain;
    return S_OK;
  }
  const wchar_t* GetProgID() override { return L"FrameworkUnit.Named"; }
};

}  // namespace framework
