// The numeric entries of a bulk load, ordered in memory by a least-significant-byte-first radix
// sort, which is stable and passes over the bytes that differ between entries only.
#include "mt_bulk_keys.h"

#include <array>
#include <cmath>
#include <cstring>

namespace pagestore {

namespace {

constexpr uint32_t kSign32 = uint32_t{1} << 31;
constexpr uint64_t kSign64 = uint64_t{1} << 63;

// A float's or double's bits as an unsigned number of the same order (negative numbers reversed);
// the mapping is one to one, so the bits come back from it.
uint32_t FloatOrder(uint32_t bits) { return (bits & kSign32) ? ~bits : bits ^ kSign32; }
uint32_t FloatBits(uint32_t order) { return (order & kSign32) ? order ^ kSign32 : ~order; }
uint64_t DoubleOrder(uint64_t bits) { return (bits & kSign64) ? ~bits : bits ^ kSign64; }
uint64_t DoubleBits(uint64_t order) { return (order & kSign64) ? order ^ kSign64 : ~order; }

// The record's value and key bytes, read and written in host order.
struct RecordBytes {
  uint8_t* bytes;
  template <class T>
  T At(size_t offset) const {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
  }
  template <class T>
  void Put(size_t offset, T value) {
    std::memcpy(bytes + offset, &value, sizeof value);
  }
};

// Sorts by the bytes `first` to `last` (exclusive) of byteOf(element, b), least significant
// first; a byte that is the same in every element costs no pass.
template <class T, class ByteOf>
void RadixSort(std::vector<T>& items, size_t first, size_t last, ByteOf byteOf) {
  const size_t n = items.size();
  if (n < 2) return;
  std::vector<std::array<size_t, 256>> counts(last);
  for (auto& c : counts) c.fill(0);
  for (const T& item : items)
    for (size_t b = first; b < last; ++b) ++counts[b][byteOf(item, b)];
  std::vector<T> other(n);
  for (size_t b = first; b < last; ++b) {
    std::array<size_t, 256>& c = counts[b];
    if (c[byteOf(items[0], b)] == n) continue;
    size_t start = 0;
    for (size_t& slot : c) {
      const size_t count = slot;
      slot = start;
      start += count;
    }
    for (const T& item : items) other[c[byteOf(item, b)]++] = item;
    items.swap(other);
  }
}

}  // namespace

bool MTBulkKeys::Holds(MTDataType kind) {
  switch (kind) {
    case MTDataTypeShort:
    case MTDataTypeLong:
    case MTDataTypeInt64:
    case MTDataTypeFloat:
    case MTDataTypeDouble:
    case MTDataTypeDate:
    case MTDataTypeDateNumber:
    case MTDataTypeDateText: return true;
    default: return false;
  }
}

MTBulkKeys::MTBulkKeys(MTDataType kind)
    : kind_(kind),
      wide_(kind != MTDataTypeShort && kind != MTDataTypeLong && kind != MTDataTypeFloat) {}

void MTBulkKeys::Note(double key) {
  if (std::isnan(key)) {
    nan_ = true;
  } else if (key == 0) {
    (std::signbit(key) ? negativeZero_ : positiveZero_) = true;
  }
}

void MTBulkKeys::Add(const uint8_t* bytes) {
  const RecordBytes record{const_cast<uint8_t*>(bytes)};
  const uint32_t value = record.At<uint32_t>(0) ^ kSign32;
  if (Count() > 0 && value < lastValue_) valuesAscending_ = false;
  lastValue_ = value;
  if (wide_) {
    uint64_t order;
    if (kind_ == MTDataTypeInt64) {
      order = record.At<uint64_t>(4) ^ kSign64;
    } else {
      Note(record.At<double>(4));
      order = DoubleOrder(record.At<uint64_t>(4));
    }
    wideKeys_.push_back(Wide{order, value});
    return;
  }
  uint32_t order;
  switch (kind_) {
    case MTDataTypeShort: order = record.At<uint16_t>(4) ^ 0x8000u; break;
    case MTDataTypeLong: order = record.At<uint32_t>(4) ^ kSign32; break;
    default:
      Note(record.At<float>(4));
      order = FloatOrder(record.At<uint32_t>(4));
      break;
  }
  narrowKeys_.push_back((uint64_t{order} << 32) | value);
}

void MTBulkKeys::Sort() {
  // Values that came in ascending (as a table's record numbers do) are already in order among
  // equal keys: the stable sort then needs the key bytes only.
  const size_t first = valuesAscending_ ? 4 : 0;
  if (wide_) {
    RadixSort(wideKeys_, first, 12, [](const Wide& w, size_t b) {
      return b < 4 ? static_cast<uint8_t>(w.value >> (8 * b))
                   : static_cast<uint8_t>(w.key >> (8 * (b - 4)));
    });
  } else {
    RadixSort(narrowKeys_, first, 8,
              [](uint64_t k, size_t b) { return static_cast<uint8_t>(k >> (8 * b)); });
  }
}

size_t MTBulkKeys::Record(size_t i, uint8_t* bytes) const {
  std::memset(bytes, 0, kLongestRecord);
  RecordBytes record{bytes};
  if (wide_) {
    const Wide& w = wideKeys_[i];
    record.Put<uint32_t>(0, w.value ^ kSign32);
    record.Put<uint64_t>(4, kind_ == MTDataTypeInt64 ? w.key ^ kSign64 : DoubleBits(w.key));
    return 12;
  }
  const uint64_t k = narrowKeys_[i];
  record.Put<uint32_t>(0, static_cast<uint32_t>(k) ^ kSign32);
  const uint32_t order = static_cast<uint32_t>(k >> 32);
  switch (kind_) {
    case MTDataTypeShort: record.Put<uint16_t>(4, static_cast<uint16_t>(order ^ 0x8000u)); break;
    case MTDataTypeLong: record.Put<uint32_t>(4, order ^ kSign32); break;
    default: record.Put<uint32_t>(4, FloatBits(order)); break;
  }
  return 8;
}

}  // namespace pagestore
