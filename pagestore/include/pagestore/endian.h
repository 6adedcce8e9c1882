// Loads and stores of 32-bit and 64-bit values at any byte address, in a chosen byte order. The
// file formats here mix big-endian and little-endian words; these keep every access unaligned-safe.
#pragma once
#include <cstdint>
#include <cstring>

namespace pagestore {

inline uint32_t LoadU32(const void* p, bool bigEndian) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return bigEndian ? __builtin_bswap32(v) : v;
}
inline int32_t LoadI32(const void* p, bool bigEndian) {
  return static_cast<int32_t>(LoadU32(p, bigEndian));
}
inline void StoreU32(void* p, uint32_t v, bool bigEndian) {
  if (bigEndian) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}
inline void StoreI32(void* p, int32_t v, bool bigEndian) {
  StoreU32(p, static_cast<uint32_t>(v), bigEndian);
}

inline double LoadF64(const void* p, bool bigEndian) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if (bigEndian) v = __builtin_bswap64(v);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}
inline void StoreF64(void* p, double d, bool bigEndian) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  if (bigEndian) v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}
inline float LoadF32(const void* p, bool bigEndian) {
  uint32_t v = LoadU32(p, bigEndian);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
inline uint16_t LoadU16(const void* p) {  // little-endian
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void StoreU16(void* p, uint16_t v) { std::memcpy(p, &v, 2); }

}  // namespace pagestore
