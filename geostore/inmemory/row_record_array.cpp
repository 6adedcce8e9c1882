#include "geostore/inmemory/row_record_array.h"

#include <platform/heap.h>

#include <cstring>
#include <new>

namespace geostore {

HRESULT ResizeStorageBuffer(StorageBuffer_st* buffer, int32_t size) {
  if (!buffer) return E_POINTER;
  if (size < 0) return E_INVALIDARG;
  if (buffer->data && buffer->capacity >= size) return S_OK;
  const size_t bytes = size > 0 ? static_cast<size_t>(size) : 1;
  void* grown = buffer->data ? HeapReAlloc(GetProcessHeap(), 0, buffer->data, bytes)
                             : HeapAlloc(GetProcessHeap(), 0, bytes);
  if (!grown) return E_OUTOFMEMORY;
  buffer->data = static_cast<uint8_t*>(grown);
  buffer->capacity = size;
  return S_OK;
}

HRESULT CreateStorageBuffer(StorageBuffer_st** buffer) {
  if (!buffer) return E_POINTER;
  *buffer = static_cast<StorageBuffer_st*>(
      HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(StorageBuffer_st)));
  return *buffer ? S_OK : E_OUTOFMEMORY;
}

void FreeStorageData(StorageBuffer_st* buffer) {
  if (!buffer) return;
  if (buffer->data) HeapFree(GetProcessHeap(), 0, buffer->data);
  buffer->data = nullptr;
  buffer->capacity = 0;
  buffer->length = 0;
}

void FreeStorageBuffer(StorageBuffer_st* buffer) {
  if (!buffer) return;
  FreeStorageData(buffer);
  HeapFree(GetProcessHeap(), 0, buffer);
}

RowRecordArrayClass::RowRecordArrayClass() { buckets_.reserve(16); }

RowRecordArrayClass::~RowRecordArrayClass() { Empty(); }

RowRecordArrayClass::Bucket_st* RowRecordArrayClass::NewBucket() {
  auto* bucket = static_cast<Bucket_st*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Bucket_st)));
  if (!bucket) return nullptr;
  bucket->count = 0;
  std::memset(bucket->state, 0, sizeof(bucket->state));
  for (RowRecord_st& slot : bucket->slots) slot = RowRecord_st{};
  return bucket;
}

bool RowRecordArrayClass::GetState(int32_t bucket, int32_t slot) const {
  return (buckets_[static_cast<size_t>(bucket)]->state[slot >> 3] >> (slot & 7)) & 1;
}

void RowRecordArrayClass::SetState(int32_t bucket, int32_t slot, bool inUse) {
  uint8_t& bits = buckets_[static_cast<size_t>(bucket)]->state[slot >> 3];
  const uint8_t mask = static_cast<uint8_t>(1u << (slot & 7));
  bits = inUse ? static_cast<uint8_t>(bits | mask) : static_cast<uint8_t>(bits & ~mask);
}

RowRecord_st* RowRecordArrayClass::Insert(const RowRecord_st* record) {
  int32_t chosen = -1;
  if (freeHint_ >= 0 && buckets_[static_cast<size_t>(freeHint_)]->count < kSlots) {
    chosen = freeHint_;
  } else {
    for (size_t b = 0; b < buckets_.size(); ++b) {
      if (buckets_[b]->count < kSlots) {
        chosen = static_cast<int32_t>(b);
        break;
      }
    }
  }
  if (chosen < 0) {
    Bucket_st* bucket = NewBucket();
    if (!bucket) return nullptr;
    try {
      buckets_.push_back(bucket);
    } catch (const std::bad_alloc&) {
      HeapFree(GetProcessHeap(), 0, bucket);
      return nullptr;
    }
    chosen = static_cast<int32_t>(buckets_.size()) - 1;
  }
  freeHint_ = chosen;
  Bucket_st* bucket = buckets_[static_cast<size_t>(chosen)];
  int32_t slot = bucket->count;
  if (slot >= kSlots || GetState(chosen, slot)) {
    slot = -1;
    const auto* words = reinterpret_cast<const uint32_t*>(bucket->state);
    for (int32_t w = 0; w < kSlots / 32 && slot < 0; ++w) {
      uint32_t word;
      std::memcpy(&word, words + w, 4);
      if (word == 0xFFFFFFFFu) continue;
      for (int32_t bit = 0; bit < 32; ++bit) {
        if (!((word >> bit) & 1u)) {
          slot = w * 32 + bit;
          break;
        }
      }
    }
  }
  RowRecord_st* taken = &bucket->slots[slot];
  if (record) *taken = *record;
  ++bucket->count;
  ++count_;
  SetState(chosen, slot, true);
  return taken;
}

void RowRecordArrayClass::Remove(RowRecord_st* record) {
  for (size_t b = 0; b < buckets_.size(); ++b) {
    Bucket_st* bucket = buckets_[b];
    if (record < bucket->slots || record >= bucket->slots + kSlots) continue;
    const auto slot = static_cast<int32_t>(record - bucket->slots);
    if (!GetState(static_cast<int32_t>(b), slot)) return;
    --bucket->count;
    --count_;
    SetState(static_cast<int32_t>(b), slot, false);
    freeHint_ = static_cast<int32_t>(b);
    return;
  }
}

void RowRecordArrayClass::Reset() {
  iterBucket_ = buckets_.empty() ? -1 : 0;
  iterSlot_ = -1;
}

RowRecord_st* RowRecordArrayClass::Next() {
  while (iterBucket_ >= 0 && iterBucket_ < static_cast<int32_t>(buckets_.size())) {
    Bucket_st* bucket = buckets_[static_cast<size_t>(iterBucket_)];
    while (++iterSlot_ < kSlots) {
      if (bucket->state[iterSlot_ >> 3] == 0) {
        iterSlot_ |= 7;
        continue;
      }
      if (GetState(iterBucket_, iterSlot_)) return &bucket->slots[iterSlot_];
    }
    ++iterBucket_;
    iterSlot_ = -1;
  }
  iterBucket_ = -1;
  return nullptr;
}

void RowRecordArrayClass::Empty() {
  for (Bucket_st* bucket : buckets_) HeapFree(GetProcessHeap(), 0, bucket);
  buckets_.clear();
  count_ = 0;
  freeHint_ = -1;
  iterBucket_ = -1;
  iterSlot_ = 0;
}

}  // namespace geostore
