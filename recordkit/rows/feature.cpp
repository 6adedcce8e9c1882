#include "rows/feature.h"

HRESULT Feature::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IRow) return AnswerInterface(static_cast<IRow*>(this), object);
  if (riid == IID_IObject && state_ != ovixObjectStateRow) {
    return AnswerInterface(static_cast<IObject*>(this), object);
  }
  if (riid == IID_IFeature && state_ == ovixObjectStateFeature) {
    return AnswerInterface(static_cast<IFeature*>(this), object);
  }
  return Unknown::InternalQueryInterface(riid, object);
}

HRESULT Feature::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  switch (state_) {
    case ovixObjectStateRow: *clsid = CLSID_Row; break;
    case ovixObjectStateObject: *clsid = CLSID_Object; break;
    default: *clsid = CLSID_Feature; break;
  }
  return S_OK;
}
