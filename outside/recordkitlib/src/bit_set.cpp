#include <recordkitlib/bit_set.h>

#include <algorithm>
#include <bit>

namespace recordkitlib {

namespace {
constexpr int32_t kWordsPerGroup = 32;
int32_t WordsFor(int32_t bits) { return (bits + 31) / 32; }
}  // namespace

BitSet::BitSet(int32_t size) { SetSize(size); }

BitSet::BitSet(const uint32_t* words, int32_t wordCount, int32_t size, int32_t /*setCount*/,
               int32_t /*usedWords*/) {
  if (size < 0) size = 0;
  if (wordCount <= 0 || !words) {
    Extend(size, true);
    return;
  }
  // Bits beyond the stored words are clear; bits beyond the size are dropped.
  SetSize(size);
  int32_t n = std::min(wordCount, WordsFor(size));
  std::copy(words, words + n, words_.begin());
  if (size % 32 && n == WordsFor(size)) words_[n - 1] &= (1u << (size % 32)) - 1;
}

void BitSet::Reserve(int32_t size) {
  size_t need = static_cast<size_t>(WordsFor(size));
  if (words_.size() < need) words_.resize(need, 0);
}

void BitSet::SetSize(int32_t size) {
  if (size < 0) size = 0;
  if (size < size_) {
    // Clear the dropped bits so that a later growth finds them clear.
    for (int32_t i = size; i < size_ && i % 32; ++i) words_[i / 32] &= ~(1u << (i % 32));
    words_.resize(static_cast<size_t>(WordsFor(size)));
  } else {
    Reserve(size);
  }
  size_ = size;
}

void BitSet::Set(int32_t position, bool value) {
  if (position < 0) return;
  if (position >= size_) SetSize(position + 1);
  uint32_t mask = 1u << (position % 32);
  if (value)
    words_[position / 32] |= mask;
  else
    words_[position / 32] &= ~mask;
}

bool BitSet::IsSet(int32_t position) const {
  if (position < 0 || position >= size_) return false;
  return (words_[position / 32] >> (position % 32)) & 1u;
}

void BitSet::Extend(int32_t count, bool value) {
  if (count <= 0) return;
  int32_t start = size_;
  SetSize(size_ + count);
  if (!value) return;
  for (int32_t i = start; i < size_; ++i) {
    if (i % 32 == 0 && size_ - i >= 32) {
      words_[i / 32] = 0xFFFFFFFFu;
      i += 31;
    } else {
      words_[i / 32] |= 1u << (i % 32);
    }
  }
}

int32_t BitSet::Count() const {
  int32_t n = 0;
  for (uint32_t w : words_) n += std::popcount(w);
  return n;
}

int32_t BitSet::Count(int32_t position) const {
  if (position < 0) return 0;
  if (position >= size_) return Count();
  int32_t n = 0;
  int32_t last = position / 32;
  for (int32_t i = 0; i < last; ++i) n += std::popcount(words_[i]);
  uint32_t w = words_[last];
  int32_t bit = position % 32;
  if (bit < 31) w &= (2u << bit) - 1;
  return n + std::popcount(w);
}

int32_t BitSet::GetNextSet(int32_t after) const {
  int32_t start = after < 0 ? 0 : after + 1;
  if (start >= size_) return -1;
  int32_t wi = start / 32;
  uint32_t w = words_[wi] & (~0u << (start % 32));
  int32_t nwords = static_cast<int32_t>(words_.size());
  while (true) {
    if (w) {
      int32_t pos = wi * 32 + std::countr_zero(w);
      return pos < size_ ? pos : -1;
    }
    if (++wi >= nwords) return -1;
    w = words_[wi];
  }
}

int32_t BitSet::GetPrevSet(int32_t before) const {
  int32_t start = std::min(before, size_) - 1;
  if (start < 0) return -1;
  int32_t wi = start / 32;
  int32_t bit = start % 32;
  uint32_t w = words_[wi] & (bit == 31 ? ~0u : ((2u << bit) - 1));
  while (true) {
    if (w) return wi * 32 + 31 - std::countl_zero(w);
    if (--wi < 0) return -1;
    w = words_[wi];
  }
}

void BitSet::Export(const uint32_t*& words, int32_t& wordCount, int32_t& size, int32_t& setCount,
                    int32_t& usedWords) const {
  size = size_;
  setCount = Count();
  if (setCount == size_) {
    words = nullptr;
    wordCount = 0;
    usedWords = 0;
    return;
  }
  usedWords = WordsFor(size_);
  int32_t groups = (usedWords + kWordsPerGroup - 1) / kWordsPerGroup;
  // The allocation is padded with clear words, which change none of the set's bits.
  words_.resize(static_cast<size_t>(groups * kWordsPerGroup), 0);
  words = words_.data();
  wordCount = groups * kWordsPerGroup;
}

}  // namespace recordkitlib
