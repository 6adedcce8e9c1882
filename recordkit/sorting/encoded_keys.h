// EncodedKeys: the table sort's encoded keys, all of one length, kept in blocks of about 4 MiB so
// that holding many never copies them to grow, and handed over block by block.
#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace recordkit {

class EncodedKeys {
 public:
  explicit EncodedKeys(size_t keyLength)
      : keyLength_(keyLength), perBlock_(std::max<size_t>(1, kBlockBytes / keyLength)) {}

  // Room for one more key at the end; may throw std::bad_alloc.
  unsigned char* Append() {
    if (count_ == blocks_.size() * perBlock_)
      blocks_.push_back(std::make_unique<unsigned char[]>(perBlock_ * keyLength_));
    unsigned char* at = blocks_.back().get() + (count_ % perBlock_) * keyLength_;
    ++count_;
    return at;
  }
  const unsigned char* At(size_t i) const {
    return blocks_[i / perBlock_].get() + (i % perBlock_) * keyLength_;
  }
  size_t Count() const { return count_; }
  size_t Bytes() const { return count_ * keyLength_; }
  // Calls take(key, i) for every key in order, letting each block go once it is done with.
  template <class Take>
  void Drain(Take take) {
    for (size_t i = 0; i < count_; ++i) {
      take(At(i), i);
      if ((i + 1) % perBlock_ == 0) blocks_[i / perBlock_].reset();
    }
    Clear();
  }
  void Clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    count_ = 0;
  }

 private:
  static constexpr size_t kBlockBytes = size_t{4} << 20;
  size_t keyLength_;
  size_t perBlock_;
  size_t count_ = 0;
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
};

}  // namespace recordkit
