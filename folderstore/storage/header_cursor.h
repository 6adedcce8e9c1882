// HeaderReader and HeaderWriter: the byte cursors over a table file's header. The reader is bounded
// by the header's end: every count, length and value it takes is checked against what remains, and
// a read past the end fails (and leaves the cursor failed) instead of reading beyond. The writer
// grows its buffer in steps of 1,024 bytes whenever a value would not fit.
#pragma once
#include <cstdint>
#include <cstring>
#include <new>

#include "storage/io_buffer.h"

namespace folderstore {

class HeaderReader {
 public:
  HeaderReader(const uint8_t* data, int32_t length) : at_(data), end_(data + length) {}

  int32_t Remaining() const { return static_cast<int32_t>(end_ - at_); }
  bool Failed() const { return failed_; }
  const uint8_t* Position() const { return at_; }

  // Copies sizeof(T) bytes into `value`; false (value untouched) when fewer remain.
  template <class T>
  bool Read(T& value) {
    if (!Take(static_cast<int32_t>(sizeof(T)))) return false;
    std::memcpy(&value, at_ - sizeof(T), sizeof(T));
    return true;
  }
  // Moves past `count` bytes; false when fewer remain or the count is negative.
  bool Skip(int32_t count) { return Take(count); }
  // The variable-length unsigned integer at the cursor.
  bool ReadVLUInt(uint32_t& value);

 private:
  bool Take(int32_t count) {
    if (failed_ || count < 0 || count > Remaining()) {
      failed_ = true;
      return false;
    }
    at_ += count;
    return true;
  }

  const uint8_t* at_;
  const uint8_t* end_;
  bool failed_ = false;
};

class HeaderWriter {
 public:
  explicit HeaderWriter(IOBuffer& buffer) : buffer_(buffer) {}

  int32_t Length() const { return length_; }
  uint8_t* At(int32_t offset) { return buffer_.data + offset; }

  template <class T>
  void Write(const T& value) {
    std::memcpy(Room(static_cast<int32_t>(sizeof(T))), &value, sizeof(T));
  }
  void WriteBytes(const void* bytes, int32_t count) {
    if (count > 0) std::memcpy(Room(count), bytes, static_cast<size_t>(count));
  }
  void WriteVLUInt(uint32_t value);
  // Reserves `count` bytes at the end and answers where they start; throws std::bad_alloc when the
  // buffer cannot grow.
  uint8_t* Room(int32_t count);

 private:
  IOBuffer& buffer_;
  int32_t length_ = 0;
};

}  // namespace folderstore
