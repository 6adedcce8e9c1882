#include <zyqcore/vl_int.h>

namespace {

uint8_t* Put(uint64_t value, uint8_t* out) {
  while (value >= 0x80) {
    *out++ = static_cast<uint8_t>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<uint8_t>(value);
  return out;
}

// Reads at most `bits` value bits; a form that is longer or carries bits beyond them is refused.
const uint8_t* Get(const uint8_t* in, const uint8_t* end, int bits, uint64_t& value) {
  uint64_t result = 0;
  for (int shift = 0; shift < bits; shift += 7) {
    if (in == nullptr || in >= end) return nullptr;
    const uint8_t byte = *in++;
    const uint64_t part = byte & 0x7F;
    if (bits - shift < 7 && (part >> (bits - shift)) != 0) return nullptr;
    result |= part << shift;
    if ((byte & 0x80) == 0) {
      value = result;
      return in;
    }
  }
  return nullptr;
}

uint64_t ZigZag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

int64_t UnZigZag(uint64_t u) { return static_cast<int64_t>((u >> 1) ^ (~(u & 1) + 1)); }

}  // namespace

uint8_t* VLUInt::Compress(uint32_t value, uint8_t* out) { return Put(value, out); }

const uint8_t* VLUInt::Expand(const uint8_t* in, const uint8_t* end, uint32_t& value) {
  uint64_t v = 0;
  in = Get(in, end, 32, v);
  if (in != nullptr) value = static_cast<uint32_t>(v);
  return in;
}

int VLUInt::CompressedLength(uint32_t value) {
  int n = 1;
  for (; value >= 0x80; value >>= 7) ++n;
  return n;
}

uint8_t* VLInt::Compress(int32_t value, uint8_t* out) { return Put(ZigZag(value), out); }

const uint8_t* VLInt::Expand(const uint8_t* in, const uint8_t* end, int32_t& value) {
  uint64_t v = 0;
  in = Get(in, end, 32, v);
  if (in != nullptr) value = static_cast<int32_t>(UnZigZag(v));
  return in;
}

uint8_t* VLUInt64::Compress(uint64_t value, uint8_t* out) { return Put(value, out); }

const uint8_t* VLUInt64::Expand(const uint8_t* in, const uint8_t* end, uint64_t& value) {
  return Get(in, end, 64, value);
}

uint8_t* VLInt64::Compress(int64_t value, uint8_t* out) { return Put(ZigZag(value), out); }

const uint8_t* VLInt64::Expand(const uint8_t* in, const uint8_t* end, int64_t& value) {
  uint64_t v = 0;
  in = Get(in, end, 64, v);
  if (in != nullptr) value = UnZigZag(v);
  return in;
}
