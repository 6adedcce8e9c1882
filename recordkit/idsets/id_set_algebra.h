// The set algebra shared by the ID sets: the other set's IDs are gathered into a sorted sparse set
// first, so the result is right whatever order the other set's enumerator yields them in, then
// both sets are merged in one ascending pass.
#pragma once
#include <interfaces/geodatabase/id_sets.h>
#include <recordkitlib/block_bitset.h>

#include <functional>

namespace recordkit {

enum class IdSetOperation { Union, Intersect, Difference, SymmetricDifference };

namespace idsets {

// Every ID an enumerator yields from its start; negative IDs, which no ID set holds, are dropped.
// E_OUTOFMEMORY when a bit cannot be set.
HRESULT CollectIds(IEnumIDs* ids, recordkitlib::BlockBitset* out);

// One step of an ascending walk: the next ID, or false at the end.
using AscendingWalk = std::function<bool(LONG* id)>;

// Merges this set's walk with the other's and calls `add` for every ID of the result, in
// ascending order; the first failure of `add` ends the merge and is answered.
HRESULT MergeAscending(const AscendingWalk& self, const AscendingWalk& other, IdSetOperation op,
                       const std::function<HRESULT(LONG id)>& add);

// The ascending walk over a sparse bit set from its start.
AscendingWalk WalkOf(const recordkitlib::BlockBitset& bits);

}  // namespace idsets

}  // namespace recordkit
