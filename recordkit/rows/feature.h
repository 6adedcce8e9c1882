// The generic row object handed out as a table row, an object of an object class or a feature. Its
// state, fixed at construction, decides which of the three it answers as and which class
// identifier it reports. The row subsystem gives it its values, shape and store; here it is only
// what the row-object factories construct.
#pragma once
#include <interfaces/geodatabase/rows.h>

#include <framework/unknown.h>

class Feature : public Unknown, public IFeature {
 public:
  // The generic factory builds it from the outer unknown alone; the row-object factories pass the
  // state.
  explicit Feature(IUnknown* outer, ovixObjectState state = ovixObjectStateFeature)
      : Unknown(outer), state_(state) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"Feature"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  ovixObjectState State() const { return state_; }

 private:
  const ovixObjectState state_;
};
