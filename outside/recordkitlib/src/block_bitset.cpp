#include <recordkitlib/block_bitset.h>

#include <bit>

#include <platform/guarded.h>

namespace recordkitlib {

BlockBitset::BlockBitset(int64_t) {}

bool BlockBitset::Set(int64_t position, bool* wasSet) {
  if (wasSet) *wasSet = false;
  if (position < 0) return false;
  return Guarded(
      [&] {
        Block& block = blocks_.try_emplace(position / kBits, Block{}).first->second;
        int64_t bit = position % kBits;
        uint64_t mask = uint64_t{1} << (bit % 64);
        bool was = (block[bit / 64] & mask) != 0;
        if (wasSet) *wasSet = was;
        if (!was) {
          block[bit / 64] |= mask;
          ++count_;
        }
        return true;
      },
      OnException{false});
}

bool BlockBitset::Clear(int64_t position) {
  if (position < 0) return false;
  auto it = blocks_.find(position / kBits);
  if (it == blocks_.end()) return false;
  int64_t bit = position % kBits;
  uint64_t mask = uint64_t{1} << (bit % 64);
  if (!(it->second[bit / 64] & mask)) return false;
  it->second[bit / 64] &= ~mask;
  --count_;
  return true;
}

bool BlockBitset::IsSet(int64_t position) const {
  if (position < 0) return false;
  auto it = blocks_.find(position / kBits);
  if (it == blocks_.end()) return false;
  int64_t bit = position % kBits;
  return (it->second[bit / 64] >> (bit % 64)) & 1u;
}

int64_t BlockBitset::GetNextSet(int64_t after) const {
  int64_t start = after < 0 ? 0 : after + 1;
  for (auto it = blocks_.lower_bound(start / kBits); it != blocks_.end(); ++it) {
    int64_t base = it->first * kBits;
    int64_t bit = start > base ? start - base : 0;
    for (int64_t w = bit / 64; w < kBits / 64; ++w) {
      uint64_t word = it->second[w];
      if (w == bit / 64) word &= ~uint64_t{0} << (bit % 64);
      if (word) return base + w * 64 + std::countr_zero(word);
    }
  }
  return -2;
}

int64_t BlockBitset::Count(int64_t) const { return count_; }

void BlockBitset::ClearAll(bool) {
  blocks_.clear();
  count_ = 0;
}

}  // namespace recordkitlib
