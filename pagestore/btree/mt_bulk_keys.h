// MTBulkKeys: the entries of a bulk load with numeric keys, held in memory as pairs that a radix
// sort orders: the key as an unsigned number of the same order, then the value with its sign
// flipped. Entries go in and come out as the external sort's records (the value, then the key's
// bytes), so that both ways of sorting hand the tree the same bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <pagestore/mt_key.h>

namespace pagestore {

class MTBulkKeys {
 public:
  // Whether entries of that key kind are held here: the numeric kinds.
  static bool Holds(MTDataType kind);
  explicit MTBulkKeys(MTDataType kind);

  // Takes one record as the bulk load lays it out; may throw std::bad_alloc.
  void Add(const uint8_t* record);
  size_t Count() const { return wide_ ? wideKeys_.size() : narrowKeys_.size(); }
  // Bytes the entries take (the sort needs as many again).
  size_t Bytes() const { return Count() * (wide_ ? sizeof(Wide) : sizeof(uint64_t)); }
  // True when the pairs order as the external sort's comparison orders the records: no key is
  // NaN, and not both zeros are keys (that comparison counts -0 and +0 as one key).
  bool OrdersAsCompared() const { return !nan_ && !(negativeZero_ && positiveZero_); }
  bool HasNaN() const { return nan_; }
  // Orders the entries by key, then value; equal entries keep the order they came in. May throw
  // std::bad_alloc.
  void Sort();
  // Entry i (in the order they came in, or in order after Sort) as a record; its length.
  size_t Record(size_t i, uint8_t* record) const;
  static constexpr size_t kLongestRecord = 12;

 private:
  struct Wide {
    uint64_t key;
    uint32_t value;
  };
  void Note(double key);

  MTDataType kind_;
  bool wide_;
  std::vector<uint64_t> narrowKeys_;  // key order in the high half, value order in the low
  std::vector<Wide> wideKeys_;
  uint32_t lastValue_ = 0;
  bool valuesAscending_ = true;
  bool nan_ = false;
  bool negativeZero_ = false;
  bool positiveZero_ = false;
};

}  // namespace pagestore
