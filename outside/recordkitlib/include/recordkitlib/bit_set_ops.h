// Whole-set operations on dense bit sets, word by word: the combinations of two sets, the
// complement, a set with every bit set, and ranges. Each builds a new set, so the inputs never
// change.
#pragma once
#include <cstdint>

#include <platform/api.h>
#include <recordkitlib/bit_set.h>

namespace recordkitlib {

namespace BitSetOps {

enum class Op { And, Or, XOr, AndNot };

// A set of the larger of the two sizes; bits beyond the shorter set count as clear. AndNot keeps
// the bits of `a` that `b` lacks.
OVIX_EXPORT BitSet Combine(const BitSet& a, const BitSet& b, Op op);
// The complement within the set's size.
OVIX_EXPORT BitSet Not(const BitSet& bits);
// `size` bits, all set.
OVIX_EXPORT BitSet AllSet(int32_t size);
// Sets the bits first to last inclusive; the set grows to hold `last`. Nothing for a range whose
// last bit lies before its first or whose first is negative.
OVIX_EXPORT void SetRange(BitSet& bits, int32_t first, int32_t last);

}  // namespace BitSetOps

}  // namespace recordkitlib
