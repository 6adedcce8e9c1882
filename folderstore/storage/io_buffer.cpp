// Growable row buffers, in steps of 1,024 bytes.
#include "storage/io_buffer.h"

#include <cstdlib>
#include <cstring>

namespace folderstore {

IOBuffer::~IOBuffer() { Free(); }

bool IOBuffer::Allocate(int32_t size, AllocationType type) {
  if (capacity >= size) return true;
  constexpr int32_t kStep = 1024;
  if (size > INT32_MAX - (kStep - 1)) return false;
  const int32_t rounded = (size + kStep - 1) / kStep * kStep;
  uint8_t* memory = nullptr;
  if (type != AllocateFresh && owned) {
    memory = static_cast<uint8_t*>(std::realloc(data, static_cast<size_t>(rounded)));
    if (!memory) return false;
  } else {
    memory = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(rounded)));
    if (!memory) return false;
    if (type != AllocateFresh && data && capacity > 0)
      std::memcpy(memory, data, static_cast<size_t>(capacity));
    if (owned) std::free(data);
  }
  data = memory;
  capacity = rounded;
  owned = true;
  return true;
}

void IOBuffer::Free() {
  if (owned) std::free(data);
  data = nullptr;
  capacity = 0;
  owned = false;
  used = 0;
}

void IOBuffers::Initialize(int32_t count) {
  buffers_.reset();
  flags_.reset();
  count_ = 0;
  if (count <= 0) return;
  buffers_ = std::make_unique<IOBuffer[]>(static_cast<size_t>(count));
  flags_ = std::make_unique<uint8_t[]>(static_cast<size_t>(count));
  count_ = count;
}

}  // namespace folderstore
