#include "idsets/id_set_algebra.h"

#include <platform/com_ptr.h>

namespace recordkit {

namespace idsets {

HRESULT CollectIds(IEnumIDs* ids, recordkitlib::BlockBitset* out) {
  if (!ids || !out) return E_POINTER;
  HRESULT hr = ids->Reset();
  if (FAILED(hr)) return hr;
  LONG id = -1;
  while ((hr = ids->Next(&id)) == S_OK) {
    if (id >= 0 && !out->Set(id)) return E_OUTOFMEMORY;
  }
  return FAILED(hr) ? hr : S_OK;
}

AscendingWalk WalkOf(const recordkitlib::BlockBitset& bits) {
  return [&bits, position = int64_t{-1}](LONG* id) mutable {
    if (position == -2) return false;
    position = bits.GetNextSet(position);
    if (position < 0) {
      position = -2;
      return false;
    }
    *id = static_cast<LONG>(position);
    return true;
  };
}

HRESULT MergeAscending(const AscendingWalk& self, const AscendingWalk& other, IdSetOperation op,
                       const std::function<HRESULT(LONG id)>& add) {
  LONG x = 0, y = 0;
  bool hasX = self(&x), hasY = other(&y);
  while (hasX || hasY) {
    HRESULT hr = S_OK;
    if (hasX && (!hasY || x < y)) {
      // In this set only.
      if (op != IdSetOperation::Intersect) hr = add(x);
      hasX = self(&x);
    } else if (hasY && (!hasX || y < x)) {
      // In the other set only.
      if (op == IdSetOperation::Union || op == IdSetOperation::SymmetricDifference) hr = add(y);
      hasY = other(&y);
    } else {
      // In both.
      if (op == IdSetOperation::Union || op == IdSetOperation::Intersect) hr = add(x);
      hasX = self(&x);
      hasY = other(&y);
    }
    if (FAILED(hr)) return hr;
    if (op == IdSetOperation::Intersect && (!hasX || !hasY)) break;
  }
  return S_OK;
}

}  // namespace idsets

}  // namespace recordkit
