// The in-memory class's record storage: records by object ID, the object-ID counter, and moving
// record bytes into the swap file and back.
#include <interfaces/geodatabase/result_codes.h>
#include <platform/guarded.h>

#include <cstring>

#include "geostore/inmemory/in_memory_class_base.h"

namespace geostore {

HRESULT InMemoryClassBase::CreateRecord(RowRecord_st** record) {
  if (!record) return E_POINTER;
  *record = m_liveRecords.Insert(nullptr);
  if (!*record) return E_OUTOFMEMORY;
  **record = RowRecord_st{};
  return S_OK;
}

void InMemoryClassBase::FreeRecord(RowRecord_st* record) {
  if (!record) return;
  if (record->swapRecord == -1 && record->storage && record->storage != &m_recordScratchBuffer) {
    FreeStorageBuffer(record->storage);
  }
  record->storage = nullptr;
}

HRESULT InMemoryClassBase::GetRecordByOID(LONG oid, RowRecord_st** record) {
  if (!record) return E_POINTER;
  *record = nullptr;
  RowRecord_st* found = m_oidIndex ? m_oidIndex->Find(oid) : nullptr;
  if (!found) return GDB_E_NO_ROW_WITH_OID;
  if (m_useSwapFile && m_swapFile) {
    HRESULT hr = ReadRecord(m_swapFile.get(), found->swapRecord);
    if (FAILED(hr)) return hr;
    found->storage = &m_recordScratchBuffer;
  }
  *record = found;
  return S_OK;
}

HRESULT InMemoryClassBase::GetShapeBufferFromRowBuffer(RowRecord_st* record,
                                                       StorageBuffer_st* shape) {
  if (!record || !shape) return E_POINTER;
  if (m_shapeFieldIndex == -1) return S_FALSE;
  const StorageBuffer_st* bytes = record->storage;
  if (!bytes || bytes->length < 8) return E_UNEXPECTED;
  int32_t length = 0;
  std::memcpy(&length, bytes->data + 4, 4);
  if (length < 0 || length > bytes->length - 8) return E_UNEXPECTED;
  HRESULT hr = ResizeStorageBuffer(shape, length);
  if (FAILED(hr)) return hr;
  if (length > 0) std::memcpy(shape->data, bytes->data + 8, static_cast<size_t>(length));
  shape->length = length;
  return S_OK;
}

HRESULT InMemoryClassBase::CreateNewRecordFromOld(RowRecord_st* old, const StorageBuffer_st* shape,
                                                  RowRecord_st** record) {
  if (!record) return E_POINTER;
  if (!old) return E_INVALIDARG;
  *record = nullptr;
  const StorageBuffer_st* oldBytes = old->storage;
  if (!oldBytes || oldBytes->length < 4) return E_UNEXPECTED;
  int32_t skip = 4;
  if (m_shapeFieldIndex != -1) {
    int32_t oldShape = 0;
    if (oldBytes->length < 8) return E_UNEXPECTED;
    std::memcpy(&oldShape, oldBytes->data + 4, 4);
    if (oldShape < 0 || oldShape > oldBytes->length - 8) return E_UNEXPECTED;
    skip = 8 + oldShape;
  }
  const int32_t shapeLength = shape ? shape->length : 0;
  const int64_t total =
      int64_t{4} + (m_shapeFieldIndex != -1 ? 4 + shapeLength : 0) + (oldBytes->length - skip);
  if (total > INT32_MAX) return E_OUTOFMEMORY;
  // The old bytes may lie in the scratch buffer: build the new ones aside first.
  StorageBuffer_st built;
  HRESULT hr = ResizeStorageBuffer(&built, static_cast<int32_t>(total));
  if (FAILED(hr)) return hr;
  uint8_t* out = built.data;
  std::memcpy(out, &old->oid, 4);
  out += 4;
  if (m_shapeFieldIndex != -1) {
    std::memcpy(out, &shapeLength, 4);
    out += 4;
    if (shapeLength > 0) std::memcpy(out, shape->data, static_cast<size_t>(shapeLength));
    out += shapeLength;
  }
  std::memcpy(out, oldBytes->data + skip, static_cast<size_t>(oldBytes->length - skip));
  built.length = static_cast<int32_t>(total);
  const int32_t oid = old->oid;
  RowRecord_st* made = nullptr;
  if (FAILED(hr = CreateRecord(&made))) {
    FreeStorageData(&built);
    return hr;
  }
  made->oid = oid;
  if (m_useSwapFile) {
    FreeStorageData(&m_recordScratchBuffer);
    m_recordScratchBuffer = built;
    made->storage = &m_recordScratchBuffer;
  } else {
    StorageBuffer_st* own = nullptr;
    if (FAILED(hr = CreateStorageBuffer(&own))) {
      FreeStorageData(&built);
      m_liveRecords.Remove(made);
      return hr;
    }
    *own = built;
    made->storage = own;
  }
  *record = made;
  return S_OK;
}

HRESULT InMemoryClassBase::ResetOIDs() {
  if (Busy() || m_liveRecords.Count() > 0) return E_FAIL;
  m_oidCounter = 0;
  return S_OK;
}

HRESULT InMemoryClassBase::WriteRecord(SwapFile* swap, LONG* number, RowRecord_st* record) {
  if (!swap || !number) return E_POINTER;
  *number = 0;
  const StorageBuffer_st* bytes = record ? record->storage : &m_recordScratchBuffer;
  if (!bytes) return GDB_E_SWAP_FILE_FAILED;
  const int32_t inserted = swap->InsertRecord(bytes->data, bytes->length);
  // A number beyond what a record holds is refused like a failed insert.
  if (inserted <= 0 || inserted > RowRecord_st::kMaxSwapRecord) return GDB_E_SWAP_FILE_FAILED;
  *number = inserted;
  return S_OK;
}

HRESULT InMemoryClassBase::ReadRecord(SwapFile* swap, LONG number) {
  if (!swap) return E_POINTER;
  const int32_t length = swap->GetRecordLength(number);
  if (length == 0) return GDB_E_NO_ROW_WITH_OID;
  HRESULT hr = ResizeStorageBuffer(&m_recordScratchBuffer, length);
  if (FAILED(hr)) return hr;
  if (!swap->ReadRecord(number, m_recordScratchBuffer.data, m_recordScratchBuffer.capacity)) {
    m_recordScratchBuffer.length = 0;
    return GDB_E_SWAP_FILE_FAILED;
  }
  m_recordScratchBuffer.length = length;
  return S_OK;
}

HRESULT InMemoryClassBase::put_UseSwapFile(VARIANT_BOOL use) {
  if (Busy()) return E_FAIL;
  const bool on = use == VARIANT_TRUE;
  if (on == m_useSwapFile) return S_OK;
  return Guarded([&]() -> HRESULT {
    if (on) {
      // The records move only once the whole file is written, so that a failure part-way leaves
      // every record in memory and the setting off.
      auto swap = std::make_unique<SwapFile>(SwapFile::TemporaryName(L"NAX").c_str());
      if (!swap->Create(1.25)) return GDB_E_SWAP_FILE_FAILED;
      std::vector<std::pair<RowRecord_st*, int32_t>> moved;
      moved.reserve(static_cast<size_t>(m_liveRecords.Count()));
      m_liveRecords.Reset();
      while (RowRecord_st* record = m_liveRecords.Next()) {
        if (!record->storage) return GDB_E_SWAP_FILE_FAILED;
        LONG number = 0;
        HRESULT hr = WriteRecord(swap.get(), &number, record);
        if (FAILED(hr)) return hr;
        moved.emplace_back(record, number);
      }
      for (auto& [record, number] : moved) {
        FreeStorageBuffer(record->storage);
        record->storage = nullptr;
        record->swapRecord = number;
      }
      m_swapFile = std::move(swap);
      m_useSwapFile = true;
      return S_OK;
    }
    // Back into memory: every record gets its own buffer before any leaves the file.
    std::vector<std::pair<RowRecord_st*, StorageBuffer_st*>> loaded;
    loaded.reserve(static_cast<size_t>(m_liveRecords.Count()));
    auto release = [&] {
      for (auto& entry : loaded) FreeStorageBuffer(entry.second);
    };
    m_liveRecords.Reset();
    while (RowRecord_st* record = m_liveRecords.Next()) {
      const int32_t length = m_swapFile->GetRecordLength(record->swapRecord);
      StorageBuffer_st* own = nullptr;
      HRESULT hr = CreateStorageBuffer(&own);
      if (SUCCEEDED(hr)) {
        loaded.emplace_back(record, own);
        hr = ResizeStorageBuffer(own, length);
      }
      if (FAILED(hr)) {
        release();
        return hr;
      }
      if (!m_swapFile->ReadRecord(record->swapRecord, own->data, length)) {
        release();
        return GDB_E_SWAP_FILE_FAILED;
      }
      own->length = length;
    }
    for (auto& [record, own] : loaded) {
      record->storage = own;
      record->swapRecord = -1;
    }
    m_swapFile.reset();
    m_useSwapFile = false;
    return S_OK;
  });
}

HRESULT InMemoryClassBase::get_UseSwapFile(VARIANT_BOOL* use) {
  if (!use) return E_POINTER;
  *use = m_useSwapFile ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

}  // namespace geostore
