// A sparse set of bits over signed 64-bit positions, kept in blocks of 4096 bits that exist only
// where a bit has been set. Negative positions are refused.
#pragma once
#include <array>
#include <cstdint>
#include <map>

#include <platform/api.h>

namespace recordkitlib {

class OVIX_EXPORT BlockBitset {
 public:
  // The argument is the largest position expected, -1 when unknown; it is only a hint.
  explicit BlockBitset(int64_t expectedMax = -1);

  // Sets a bit; wasSet (when given) tells whether it was set before. False for a negative
  // position or when memory runs out.
  bool Set(int64_t position, bool* wasSet = nullptr);
  // Clears a bit; answers whether it was set.
  bool Clear(int64_t position);
  bool IsSet(int64_t position) const;
  // The next set position after `after` (-1 starts at the beginning), -2 when none.
  int64_t GetNextSet(int64_t after) const;
  // The number of set bits; the argument (-1) asks for all of them.
  int64_t Count(int64_t upTo = -1) const;
  // Clears every bit; with release true the blocks are freed.
  void ClearAll(bool release = true);

 private:
  static constexpr int64_t kBits = 4096;
  using Block = std::array<uint64_t, kBits / 64>;
  std::map<int64_t, Block> blocks_;
  int64_t count_ = 0;
};

}  // namespace recordkitlib
