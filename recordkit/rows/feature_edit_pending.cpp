// The split of a feature and its relationships across the split. They are not built yet: each
// answers E_NOTIMPL so that no caller takes them for done.
#include "rows/feature.h"

HRESULT Feature::Split(IGeometry*, ISet** pieces) {
  if (pieces) *pieces = nullptr;
  return E_NOTIMPL;
}

HRESULT Feature::SplitWithUpdate(IGeometry*, ISet** pieces) {
  if (pieces) *pieces = nullptr;
  return E_NOTIMPL;
}

HRESULT Feature::CacheAndDeleteRelationships(ISet** infos) {
  if (infos) *infos = nullptr;
  return E_NOTIMPL;
}

HRESULT Feature::ReestablishRelationships(ISet*, ISet*) { return E_NOTIMPL; }
