// A set of 1-based record numbers, as gathered by index searches.
#pragma once
#include <cstdint>

#include <platform/api.h>
#include <recordkitlib/block_bitset.h>

namespace recordkitlib {

class OVIX_EXPORT RecNumSet {
 public:
  void Add(int32_t number);                    // numbers below 1 are ignored
  void AddRange(int32_t first, int32_t last);  // inclusive
  bool Contains(int32_t number) const { return number >= 1 && bits_.IsSet(number); }
  int32_t Count() const { return static_cast<int32_t>(bits_.Count()); }
  // The next number after `after` (0 starts at the beginning), -1 when none.
  int32_t Next(int32_t after) const;

 private:
  BlockBitset bits_;
};

}  // namespace recordkitlib
