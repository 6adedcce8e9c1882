// IOBuffer and IOBuffers: the growable byte buffers in which a table file and its scan contexts
// hold the records of a row, its header and its shapes.
#pragma once
#include <cstdint>
#include <memory>

namespace folderstore {

// 0 allocates fresh memory and drops the old contents; any other value keeps the contents.
enum AllocationType : int32_t { AllocateFresh = 0, AllocateKeep = 1 };

struct IOBuffer {
  IOBuffer() = default;
  ~IOBuffer();
  IOBuffer(const IOBuffer&) = delete;
  IOBuffer& operator=(const IOBuffer&) = delete;

  // Makes the buffer hold at least `size` bytes, rounded up to a multiple of 1,024; false when
  // memory cannot be had (the buffer is then as it was).
  bool Allocate(int32_t size, AllocationType type);
  // Frees the memory when the buffer owns it and forgets it.
  void Free();

  uint8_t* data = nullptr;
  int32_t capacity = 0;
  bool owned = false;
  int32_t used = 0;
};

// A counted array of buffers with one flag byte per buffer (for the input buffers: lent to a scan
// context).
class IOBuffers {
 public:
  IOBuffers() = default;
  IOBuffers(const IOBuffers&) = delete;
  IOBuffers& operator=(const IOBuffers&) = delete;

  // Frees every owned buffer and both arrays, then makes `count` empty buffers and zero flags.
  void Initialize(int32_t count);

  int32_t Count() const { return count_; }
  IOBuffer& operator[](int32_t index) { return buffers_[index]; }
  uint8_t& Flag(int32_t index) { return flags_[index]; }

 private:
  std::unique_ptr<IOBuffer[]> buffers_;
  std::unique_ptr<uint8_t[]> flags_;
  int32_t count_ = 0;
};

}  // namespace folderstore
