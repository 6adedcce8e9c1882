// The split of a feature and the apportioning of its attributes and relationships. They are not
// built yet: each answers E_NOTIMPL so that no caller takes them for done.
#include "rows/feature.h"

HRESULT Feature::Split(IGeometry*, ISet** pieces) {
  if (pieces) *pieces = nullptr;
  return E_NOTIMPL;
}

HRESULT Feature::SplitWithUpdate(IGeometry*, ISet** pieces) {
  if (pieces) *pieces = nullptr;
  return E_NOTIMPL;
}

HRESULT Feature::SplitAttributes(IFeature*) { return E_NOTIMPL; }

HRESULT Feature::ApportionAttributes(IGeometry*, IRowBuffer*) { return E_NOTIMPL; }

HRESULT Feature::ApportionAttributesEx(IGeometry*, double, IRowBuffer*) { return E_NOTIMPL; }

HRESULT Feature::CacheAndDeleteRelationships(ISet** infos) {
  if (infos) *infos = nullptr;
  return E_NOTIMPL;
}

HRESULT Feature::ReestablishRelationships(ISet*, ISet*) { return E_NOTIMPL; }
