// Reads at a position of a FileHandle, straight from its mapping when it holds one (no read-ahead
// copy for small random reads), else through its read-ahead block. Internal to the record and
// index files.
#pragma once
#include <cstdint>
#include <cstring>

#include <pagestore/file_io.h>

namespace pagestore {

// The bytes read, fewer at the end of the file, -1 on error.
inline int64_t ReadAtPosition(FileHandle& file, int64_t position, void* buffer, int64_t count) {
  if (file.IsMapped()) {
    if (const uint8_t* p = file.Mapped(position, count)) {
      std::memcpy(buffer, p, static_cast<size_t>(count));
      return count;
    }
  }
  if (!file.Seek(position)) return -1;
  return file.Read(buffer, count);
}

}  // namespace pagestore
