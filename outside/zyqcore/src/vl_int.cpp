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

// Signed values: the first byte holds the sign (0x40) and the magnitude's low six bits, the
// following bytes seven bits each, as the public table files write them.
uint8_t* PutSigned(int64_t value, uint8_t* out) {
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const uint8_t first = static_cast<uint8_t>((magnitude & 0x3F) | (value < 0 ? 0x40 : 0));
  magnitude >>= 6;
  if (magnitude == 0) {
    *out++ = first;
    return out;
  }
  *out++ = static_cast<uint8_t>(first | 0x80);
  return Put(magnitude, out);
}

// Reads a signed value of at most `bits` bits (32 or 64); a magnitude beyond the type is refused.
const uint8_t* GetSigned(const uint8_t* in, const uint8_t* end, int bits, int64_t& value) {
  if (in == nullptr || in >= end) return nullptr;
  const uint8_t first = *in++;
  uint64_t magnitude = first & 0x3F;
  if (first & 0x80) {
    uint64_t rest = 0;
    in = Get(in, end, bits - 6, rest);
    if (in == nullptr) return nullptr;
    magnitude |= rest << 6;
  }
  const bool negative = (first & 0x40) != 0;
  const uint64_t limit = uint64_t{1} << (bits - 1);  // the magnitude of the type's minimum
  if (magnitude > (negative ? limit : limit - 1)) return nullptr;
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return in;
}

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

uint8_t* VLInt::Compress(int32_t value, uint8_t* out) { return PutSigned(value, out); }

const uint8_t* VLInt::Expand(const uint8_t* in, const uint8_t* end, int32_t& value) {
  int64_t v = 0;
  in = GetSigned(in, end, 32, v);
  if (in != nullptr) value = static_cast<int32_t>(v);
  return in;
}

uint8_t* VLUInt64::Compress(uint64_t value, uint8_t* out) { return Put(value, out); }

const uint8_t* VLUInt64::Expand(const uint8_t* in, const uint8_t* end, uint64_t& value) {
  return Get(in, end, 64, value);
}

uint8_t* VLInt64::Compress(int64_t value, uint8_t* out) { return PutSigned(value, out); }

const uint8_t* VLInt64::Expand(const uint8_t* in, const uint8_t* end, int64_t& value) {
  int64_t v = 0;
  in = GetSigned(in, end, 64, v);
  if (in != nullptr) value = v;
  return in;
}
