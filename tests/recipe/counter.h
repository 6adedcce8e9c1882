// The sample library's class: a counter of the amounts added to it.
#pragma once
#include <framework/unknown.h>

#include "recipe_counter.h"

namespace recipe_sample {

class Counter : public framework::Unknown, public IRecipeCounter {
 public:
  explicit Counter(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  HRESULT GetCLSID(CLSID* clsid) override;
  const wchar_t* GetProgID() override { return L"OvixRecipeSample.Counter"; }
  HRESULT Add(LONG amount) override;
  HRESULT get_Total(LONG* total) override;

 private:
  LONG total_ = 0;
};

}  // namespace recipe_sample
