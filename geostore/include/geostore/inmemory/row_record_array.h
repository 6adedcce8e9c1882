// The row records of an in-memory class: a record is a small fixed-size descriptor of one row (its
// object ID, its record number in the class's swap file, and the storage buffer with its encoded
// bytes). Records live in slots of buckets of 16,384; a slot never moves while it is in use, so
// the object-ID index can hold plain pointers to records.
#pragma once
#include <cstdint>
#include <vector>

#include <platform/api.h>
#include <platform/types.h>

namespace geostore {

// A growable byte buffer on the process heap.
struct StorageBuffer_st {
  int32_t capacity = 0;
  int32_t length = 0;
  uint8_t* data = nullptr;
};

// E_POINTER for null; nothing when the buffer holds at least `size` bytes; else grows it to exactly
// `size` bytes, keeping its contents. E_OUTOFMEMORY when the heap refuses; the buffer then holds
// its old bytes.
OVIX_EXPORT HRESULT ResizeStorageBuffer(StorageBuffer_st* buffer, int32_t size);
// A new zero-filled descriptor; E_OUTOFMEMORY when it cannot be had.
OVIX_EXPORT HRESULT CreateStorageBuffer(StorageBuffer_st** buffer);
// Frees the bytes and the descriptor; nothing for null.
OVIX_EXPORT void FreeStorageBuffer(StorageBuffer_st* buffer);
// Frees the bytes of a buffer that is a member (not a descriptor of its own).
OVIX_EXPORT void FreeStorageData(StorageBuffer_st* buffer);

// One row: 16 bytes, so that a table whose record bytes lie in the swap file costs little more
// than its records and its object-ID index. The swap record number and the first-read flag share
// one word.
struct RowRecord_st {
  // The highest swap record number a record can hold (31 bits, signed).
  static constexpr int32_t kMaxSwapRecord = (1 << 30) - 1;

  int32_t oid = -1;
  // The record's number in the swap file; -1 while its bytes are held in memory.
  int32_t swapRecord : 31 = -1;
  // Set when the record is made; the first decoding of its shape clears it.
  uint32_t firstRead : 1 = 1;
  StorageBuffer_st* storage = nullptr;
};
static_assert(sizeof(RowRecord_st) == 16);

class OVIX_EXPORT RowRecordArrayClass {
 public:
  static constexpr int32_t kSlots = 0x4000;

  RowRecordArrayClass();
  ~RowRecordArrayClass();
  RowRecordArrayClass(const RowRecordArrayClass&) = delete;
  RowRecordArrayClass& operator=(const RowRecordArrayClass&) = delete;

  // Takes a free slot (copying the record into it when one is given); null when no bucket can be
  // had.
  RowRecord_st* Insert(const RowRecord_st* record);
  // Gives the record's slot back; its contents stay until the slot is reused.
  void Remove(RowRecord_st* record);
  // Iteration in bucket and slot order: Reset, then Next until it answers null.
  void Reset();
  RowRecord_st* Next();
  // Frees every bucket.
  void Empty();
  int32_t Count() const { return count_; }
  int32_t BucketCount() const { return static_cast<int32_t>(buckets_.size()); }
  bool GetState(int32_t bucket, int32_t slot) const;

 private:
  struct Bucket_st {
    int32_t count;
    uint8_t state[kSlots / 8];
    RowRecord_st slots[kSlots];
  };
  void SetState(int32_t bucket, int32_t slot, bool inUse);
  static Bucket_st* NewBucket();

  int32_t count_ = 0;
  std::vector<Bucket_st*> buckets_;
  int32_t iterBucket_ = -1;
  int32_t iterSlot_ = -1;
  int32_t freeHint_ = -1;
};

}  // namespace geostore
