// Cuts the IDs of a selection into the batches that its cursors query the target table with: the
// next IDs of an enumerator that an optional ID set (the filter's) also holds, at most a fixed
// number of them, and never more than fit into one ID where clause of the length the target's
// workspace accepts, so that a store with short where clauses still gets the caller's own clause
// (and spatial part) applied rather than a bare fetch by IDs.
#pragma once
#include <interfaces/geodatabase/id_sets.h>
#include <platform/com_ptr.h>

#include <cstdint>
#include <string>
#include <vector>

namespace recordkit {

class IdBatcher {
 public:
  // `capacity` IDs at most per batch; `listBudget` characters at most for the IDs of one clause
  // as "a, b, c" (see ListBudget).
  IdBatcher(IEnumIDs* ids, IFIDSet* keep, size_t capacity, size_t listBudget);

  // The characters left for the ID list of "(where) AND (field IN ( list ) )" within a workspace's
  // longest where clause (`where` empty: "field IN ( list ) "); 0 when not even one ID fits.
  static size_t ListBudget(int32_t longestWhereClause, const std::wstring& where,
                           const std::wstring& field);

  // The next batch; empty once the IDs are exhausted. A failure of the enumerator or of the ID set
  // is answered, E_INVALIDARG when one ID alone does not fit the budget.
  HRESULT Next(std::vector<LONG>* batch);
  bool Exhausted() const { return exhausted_ && !hasPending_; }

 private:
  ComPtr<IEnumIDs> ids_;
  ComPtr<IFIDSet> keep_;
  size_t capacity_;
  size_t listBudget_;
  bool exhausted_ = false;
  bool hasPending_ = false;  // an ID read that did not fit the previous batch
  LONG pending_ = 0;
};

}  // namespace recordkit
