#include <recordkitlib/bit_set_ops.h>

#include <algorithm>
#include <vector>

namespace recordkitlib {

namespace {

int32_t WordsFor(int32_t bits) { return (bits + 31) / 32; }

// The words of a set, exactly as many as its size needs, bits past the size clear.
std::vector<uint32_t> WordsOf(const BitSet& bits) {
  const uint32_t* words = nullptr;
  int32_t wordCount = 0, size = 0, setCount = 0, usedWords = 0;
  bits.Export(words, wordCount, size, setCount, usedWords);
  std::vector<uint32_t> out(static_cast<size_t>(WordsFor(size)), 0);
  if (wordCount == 0) {
    // An exported set without words has every bit set.
    std::fill(out.begin(), out.end(), 0xFFFFFFFFu);
  } else {
    std::copy(words, words + std::min<size_t>(out.size(), static_cast<size_t>(wordCount)),
              out.begin());
  }
  if (size % 32 && !out.empty()) out.back() &= (1u << (size % 32)) - 1;
  return out;
}

BitSet FromWords(const std::vector<uint32_t>& words, int32_t size) {
  if (size <= 0) return BitSet(0);
  return BitSet(words.data(), static_cast<int32_t>(words.size()), size, 0, 0);
}

}  // namespace

namespace BitSetOps {

BitSet Combine(const BitSet& a, const BitSet& b, Op op) {
  int32_t size = std::max(a.GetSize(), b.GetSize());
  std::vector<uint32_t> wa = WordsOf(a), wb = WordsOf(b);
  wa.resize(static_cast<size_t>(WordsFor(size)), 0);
  wb.resize(wa.size(), 0);
  for (size_t i = 0; i < wa.size(); ++i) {
    switch (op) {
      case Op::And: wa[i] &= wb[i]; break;
      case Op::Or: wa[i] |= wb[i]; break;
      case Op::XOr: wa[i] ^= wb[i]; break;
      case Op::AndNot: wa[i] &= ~wb[i]; break;
    }
  }
  return FromWords(wa, size);
}

BitSet Not(const BitSet& bits) {
  std::vector<uint32_t> words = WordsOf(bits);
  for (uint32_t& word : words) word = ~word;
  int32_t size = bits.GetSize();
  if (size % 32 && !words.empty()) words.back() &= (1u << (size % 32)) - 1;
  return FromWords(words, size);
}

BitSet AllSet(int32_t size) {
  BitSet bits(0);
  bits.Extend(size, true);
  return bits;
}

void SetRange(BitSet& bits, int32_t first, int32_t last) {
  if (first < 0 || last < first) return;
  if (last >= bits.GetSize()) bits.SetSize(last + 1);
  for (int32_t i = first; i <= last; ++i) {
    bits.Set(i, true);
    if (i == last) break;  // last may be the largest 32-bit value
  }
}

}  // namespace BitSetOps

}  // namespace recordkitlib
