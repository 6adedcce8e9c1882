// Variable-length integer codecs: VLUInt (unsigned 32-bit), VLInt (signed 32-bit), VLUInt64 and
// VLInt64, in the byte forms of the public table files. Unsigned values are little-endian base 128:
// seven value bits per byte, the high bit set on every byte but the last. Signed values keep their
// sign in bit 6 of the first byte, which carries the magnitude's low six bits, the following bytes
// seven bits each; so small magnitudes of either sign stay short (-2 takes one byte). A 32-bit
// value takes at most 5 bytes, a 64-bit value at most 10.
//
// Compress writes the value at `out` and returns the position after it; the caller provides room
// for the longest form. Expand reads a value from [in, end) and returns the position after it, or
// null (leaving `value` untouched) when the bytes end before the value does or the value does not
// fit its type.
#pragma once
#include <cstdint>

#include <zyqcore/api.h>

struct ZYQ_API VLUInt {
  static constexpr int kMaxBytes = 5;
  static uint8_t* Compress(uint32_t value, uint8_t* out);
  static const uint8_t* Expand(const uint8_t* in, const uint8_t* end, uint32_t& value);
  // The bytes Compress writes for the value: 1 to 5.
  static int CompressedLength(uint32_t value);
};

struct ZYQ_API VLInt {
  static constexpr int kMaxBytes = 5;
  static uint8_t* Compress(int32_t value, uint8_t* out);
  static const uint8_t* Expand(const uint8_t* in, const uint8_t* end, int32_t& value);
};

struct ZYQ_API VLUInt64 {
  static constexpr int kMaxBytes = 10;
  static uint8_t* Compress(uint64_t value, uint8_t* out);
  static const uint8_t* Expand(const uint8_t* in, const uint8_t* end, uint64_t& value);
};

struct ZYQ_API VLInt64 {
  static constexpr int kMaxBytes = 10;
  static uint8_t* Compress(int64_t value, uint8_t* out);
  static const uint8_t* Expand(const uint8_t* in, const uint8_t* end, int64_t& value);
};
