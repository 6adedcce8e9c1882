// The edits of a feature that moving, rotating and splitting sets of features rest on. They are not
// built yet: each answers E_NOTIMPL so that no caller takes them for done.
#include "rows/feature.h"

HRESULT Feature::FinishMove(ISet*, ILine*, VARIANT_BOOL) { return E_NOTIMPL; }

HRESULT Feature::FinishRotate(ISet*, IPoint*, double, VARIANT_BOOL) { return E_NOTIMPL; }

HRESULT Feature::ApportionAttributes(IGeometry*, IRowBuffer*) { return E_NOTIMPL; }

HRESULT Feature::ApportionAttributesEx(IGeometry*, double, IRowBuffer*) { return E_NOTIMPL; }

HRESULT Feature::CacheAndDeleteRelationships(ISet** infos) {
  if (infos) *infos = nullptr;
  return E_NOTIMPL;
}

HRESULT Feature::ReestablishRelationships(ISet*, ISet*) { return E_NOTIMPL; }
