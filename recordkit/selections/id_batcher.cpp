#include "selections/id_batcher.h"

#include <platform/guarded.h>

namespace recordkit {

namespace {

size_t DigitsOf(LONG id) { return std::to_wstring(id).size(); }

}  // namespace

IdBatcher::IdBatcher(IEnumIDs* ids, IFIDSet* keep, size_t capacity, size_t listBudget)
    : ids_(ids), keep_(keep), capacity_(capacity), listBudget_(listBudget) {}

size_t IdBatcher::ListBudget(int32_t longestWhereClause, const std::wstring& where,
                             const std::wstring& field) {
  // "field IN ( " + list + " ) ", wrapped as "(where) AND (" ... ")" when there is a clause.
  size_t fixed = field.size() + 6 + 3;
  if (!where.empty()) fixed += where.size() + 2 + 7 + 1;
  if (longestWhereClause <= 0 || static_cast<size_t>(longestWhereClause) <= fixed) return 0;
  return static_cast<size_t>(longestWhereClause) - fixed;
}

HRESULT IdBatcher::Next(std::vector<LONG>* batch) {
  if (!batch) return E_POINTER;
  batch->clear();
  return Guarded([&] {
    size_t used = 0;
    auto fits = [&](LONG id) {
      size_t more = DigitsOf(id) + (batch->empty() ? 0 : 2);
      return batch->size() < capacity_ && used + more <= listBudget_;
    };
    auto take = [&](LONG id) {
      used += DigitsOf(id) + (batch->empty() ? 0 : 2);
      batch->push_back(id);
    };
    if (hasPending_) {
      if (!fits(pending_)) return E_INVALIDARG;
      take(pending_);
      hasPending_ = false;
    }
    while (!exhausted_ && batch->size() < capacity_) {
      LONG id = -1;
      HRESULT hr = ids_ ? ids_->Next(&id) : S_FALSE;
      if (hr != S_OK) {
        exhausted_ = true;
        if (FAILED(hr)) return hr;
        break;
      }
      if (keep_) {
        VARIANT_BOOL found = VARIANT_FALSE;
        if (FAILED(hr = keep_->Find(id, &found))) return hr;
        if (found != VARIANT_TRUE) continue;
      }
      if (!fits(id)) {
        if (batch->empty()) return E_INVALIDARG;
        pending_ = id;
        hasPending_ = true;
        break;
      }
      take(id);
    }
    return S_OK;
  });
}

}  // namespace recordkit
