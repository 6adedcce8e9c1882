// The relationships of a feature across its split: cached and deleted before, re-created on the
// pieces after. They are not built yet: each answers E_NOTIMPL so that no caller takes them for
// done, and a split therefore stops before it changes anything.
#include "rows/feature.h"

HRESULT Feature::CacheAndDeleteRelationships(ISet** infos) {
  if (infos) *infos = nullptr;
  return E_NOTIMPL;
}

HRESULT Feature::ReestablishRelationships(ISet*, ISet*) { return E_NOTIMPL; }
