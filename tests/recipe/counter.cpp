#include "counter.h"

namespace recipe_sample {

HRESULT Counter::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IRecipeCounter)
    return AnswerInterface(static_cast<IRecipeCounter*>(this), object);
  return Unknown::InternalQueryInterface(riid, object);
}

HRESULT Counter::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_RecipeCounter;
  return S_OK;
}

HRESULT Counter::Add(LONG amount) {
  if (amount < 0) return Error(E_INVALIDARG, kNegativeAmountMessage, 0, IID_IRecipeCounter);
  total_ += amount;
  return S_OK;
}

HRESULT Counter::get_Total(LONG* total) {
  if (!total) return E_POINTER;
  *total = total_;
  return S_OK;
}

}  // namespace recipe_sample
