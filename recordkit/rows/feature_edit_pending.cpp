// The caching and deleting of a feature's relationships before its split. It is not built yet: it
// answers E_NOTIMPL so that no caller takes it for done, and a split therefore stops before it
// changes anything.
#include "rows/feature.h"

HRESULT Feature::CacheAndDeleteRelationships(ISet** infos) {
  if (infos) *infos = nullptr;
  return E_NOTIMPL;
}
