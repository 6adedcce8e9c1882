// Little- and big-endian reading with every length checked against what remains, and
// little-endian writing. Shared by the shape-buffer and well-known-binary codecs.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include <geometry/geometry.h>

namespace ovix::geometry {

template <class T>
T SwapBytes(T v) {
  if constexpr (sizeof(T) == 4)
    return static_cast<T>(__builtin_bswap32(v));
  else
    return static_cast<T>(__builtin_bswap64(v));
}

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

  size_t remaining() const { return size_ - pos_; }
  size_t position() const { return pos_; }
  // Fails unless count items of the given size remain; guards the multiplication too.
  void need(uint64_t count, uint64_t itemSize) const {
    if (itemSize != 0 && count > remaining() / itemSize)
      throw GeometryError(Errc::BadBuffer, "buffer too short");
  }
  uint8_t u8() {
    need(1, 1);
    return data_[pos_++];
  }
  int32_t i32(bool bigEndian = false) { return static_cast<int32_t>(u32(bigEndian)); }
  uint32_t u32(bool bigEndian = false) {
    uint32_t v;
    take(&v, sizeof v, bigEndian);
    return v;
  }
  double f64(bool bigEndian = false) {
    uint64_t bits;
    take(&bits, sizeof bits, bigEndian);
    return std::bit_cast<double>(bits);
  }
  // A non-negative count that must leave room for count items of itemSize bytes.
  int32_t count(uint64_t itemSize, bool bigEndian = false) {
    int32_t n = i32(bigEndian);
    if (n < 0) throw GeometryError(Errc::BadBuffer, "negative count");
    need(static_cast<uint64_t>(n), itemSize);
    return n;
  }

 private:
  template <class T>
  void take(T* out, size_t n, bool bigEndian) {
    need(1, n);
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    if (bigEndian != (std::endian::native == std::endian::big)) *out = SwapBytes(*out);
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class ByteWriter {
 public:
  // Room for a small record from the start: records grow by a few bytes at a time.
  ByteWriter() { out_.reserve(256); }
  void i32(int32_t v) { put(static_cast<uint32_t>(v)); }
  void u32(uint32_t v) { put(v); }
  void u8(uint8_t v) { out_.push_back(v); }
  void f64(double v) { put(std::bit_cast<uint64_t>(v)); }
  std::vector<uint8_t>& bytes() { return out_; }

 private:
  template <class T>
  void put(T v) {
    if constexpr (std::endian::native == std::endian::big) v = SwapBytes(v);
    const size_t at = out_.size();
    out_.resize(at + sizeof v);
    std::memcpy(out_.data() + at, &v, sizeof v);
  }
  std::vector<uint8_t> out_;
};

}  // namespace ovix::geometry
