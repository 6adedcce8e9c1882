// A dense set of bits numbered from 0, held in 32-bit words.
#pragma once
#include <cstdint>
#include <vector>

#include <platform/api.h>

namespace recordkitlib {

class OVIX_EXPORT BitSet {
 public:
  BitSet() = default;
  explicit BitSet(int32_t size);
  // Rebuilds a set from what Export gave: the words (copied), their count and the three integers
  // (size in bits, set bits, words in use). A word count of 0 stands for `size` bits all set.
  BitSet(const uint32_t* words, int32_t wordCount, int32_t size, int32_t setCount,
         int32_t usedWords);

  void Set(int32_t position, bool value = true);  // grows the set when the position lies beyond it
  bool IsSet(int32_t position) const;
  int32_t GetSize() const { return size_; }
  void SetSize(int32_t size);                // new bits are clear
  void Extend(int32_t count, bool value);    // appends count bits of one value
  int32_t Count() const;                     // set bits
  int32_t Count(int32_t position) const;     // set bits at 0 to position inclusive
  int32_t GetNextSet(int32_t after) const;   // -1 starts at the beginning; -1 when none
  int32_t GetPrevSet(int32_t before) const;  // -1 when none
  bool AllSet() const { return Count() == size_; }

  // The words (owned by the set, valid until it changes), their count and three integers for the
  // constructor above. A set whose bits are all set exports no words. Words are allocated in
  // groups of 32 (1024 bits), and the count of words is that allocation.
  void Export(const uint32_t*& words, int32_t& wordCount, int32_t& size, int32_t& setCount,
              int32_t& usedWords) const;

 private:
  void Reserve(int32_t size);
  mutable std::vector<uint32_t> words_;  // Export pads it with clear words
  int32_t size_ = 0;
};

}  // namespace recordkitlib
