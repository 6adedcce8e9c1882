// The in-memory class's record bytes: encoding row values into records and decoding them, single
// rows by object ID, walks over many rows, and the choice of the shape form.
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/result_codes.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <pagestore/shape_compressor.h>

#include "geostore/inmemory/in_memory_class_base.h"

namespace geostore {

namespace {

// The type tag stored for a blob.
constexpr VARTYPE kBlobTag = VT_UNKNOWN;

// The bytes of a value's value part for the tags that have fixed sizes; -1 for the others.
int32_t FixedSize(VARTYPE tag) {
  switch (tag) {
    case VT_I2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_R4: return 4;
    case VT_R8:
    case VT_DATE: return 8;
    case VT_UI1: return 1;
    default: return -1;
  }
}

// How one value is stored: its tag and, for variable values, where its bytes come from.
struct Encoded {
  VARTYPE tag = VT_NULL;
  int32_t size = 0;  // value part, tag excluded
  const uint8_t* blob = nullptr;
  int32_t count = 0;  // characters of a text, bytes of a blob
  SAFEARRAY* array = nullptr;
};

// A blob value's bytes: a memory blob stream, or a one-dimensional byte array. Anything else
// (no object, another object) is stored as null, so that the reader keeps its place.
Encoded Encode(const VARIANT& value) {
  Encoded e;
  const VARTYPE vt = value.vt;
  if (vt == VT_BSTR) {
    e.tag = VT_BSTR;
    e.count = value.bstrVal ? static_cast<int32_t>(SysStringLen(value.bstrVal)) : 0;
    e.size = 4 + 4 * e.count;
    return e;
  }
  if (vt == VT_UNKNOWN) {
    ComPtr<IMemoryBlobStream> stream = QueryAs<IMemoryBlobStream>(value.punkVal);
    BYTE* memory = nullptr;
    ULONG size = 0;
    if (stream && SUCCEEDED(stream->get_Memory(&memory, &size)) && size <= INT32_MAX - 8) {
      e.tag = kBlobTag;
      e.blob = memory;
      e.count = static_cast<int32_t>(size);
      e.size = 4 + e.count;
    }
    return e;
  }
  if (vt == (VT_ARRAY | VT_UI1)) {
    SAFEARRAY* array = value.parray;
    LONG lower = 0;
    LONG upper = -1;
    if (array && SafeArrayGetDim(array) == 1 && SUCCEEDED(SafeArrayGetLBound(array, 1, &lower)) &&
        SUCCEEDED(SafeArrayGetUBound(array, 1, &upper))) {
      e.tag = kBlobTag;
      e.count = upper >= lower ? upper - lower + 1 : 0;
      e.size = 4 + e.count;
      e.array = array;
    }
    return e;
  }
  const int32_t fixed = FixedSize(vt);
  e.tag = vt;
  e.size = fixed > 0 ? fixed : 0;
  return e;
}

// Writes the tag and value part; the caller sized the room.
uint8_t* WriteEncoded(uint8_t* out, const VARIANT& value, const Encoded& e) {
  std::memcpy(out, &e.tag, 2);
  out += 2;
  switch (e.tag) {
    case VT_BSTR:
      std::memcpy(out, &e.count, 4);
      if (e.count > 0) std::memcpy(out + 4, value.bstrVal, 4 * static_cast<size_t>(e.count));
      return out + e.size;
    case kBlobTag: {
      std::memcpy(out, &e.count, 4);
      if (e.count > 0) {
        if (e.array) {
          void* data = nullptr;
          if (SUCCEEDED(SafeArrayAccessData(e.array, &data))) {
            std::memcpy(out + 4, data, static_cast<size_t>(e.count));
            SafeArrayUnaccessData(e.array);
          } else {
            std::memset(out + 4, 0, static_cast<size_t>(e.count));
          }
        } else if (e.blob) {
          std::memcpy(out + 4, e.blob, static_cast<size_t>(e.count));
        }
      }
      return out + e.size;
    }
    default:
      // The fixed-size values all start the VARIANT's value union.
      if (e.size > 0) std::memcpy(out, &value.llVal, static_cast<size_t>(e.size));
      return out + e.size;
  }
}

// The length of the stored value at `at` (tag included); -1 when it runs past `end`.
int32_t StoredLength(const uint8_t* at, const uint8_t* end) {
  if (end - at < 2) return -1;
  VARTYPE tag = 0;
  std::memcpy(&tag, at, 2);
  const int32_t fixed = FixedSize(tag);
  if (fixed > 0) return end - at >= 2 + fixed ? 2 + fixed : -1;
  if (tag == VT_BSTR || tag == kBlobTag) {
    if (end - at < 6) return -1;
    int32_t count = 0;
    std::memcpy(&count, at + 2, 4);
    const int64_t part = tag == VT_BSTR ? int64_t{4} * count : int64_t{count};
    if (count < 0 || part > (end - at) - 6) return -1;
    return static_cast<int32_t>(6 + part);
  }
  return 2;
}

// Replaces a slot's value, releasing the old one after the new one is in place.
void PutSlot(VARIANT& slot, const VARIANT& fresh) {
  VARIANT old = slot;
  slot = fresh;
  VariantClear(&old);
}

}  // namespace

HRESULT InMemoryClassBase::WriteRecord(tagFieldValue* values, RowRecord_st* record,
                                       const LONG* fieldMap) {
  if (!values || !record) return E_POINTER;
  if (!m_fields) return E_UNEXPECTED;
  return Guarded([&]() -> HRESULT {
    LONG count = 0;
    HRESULT hr = m_fields->get_FieldCount(&count);
    if (FAILED(hr)) return hr;
    if (!record->storage) {
      if (FAILED(hr = CreateStorageBuffer(&record->storage))) return hr;
    }
    auto slotOf = [&](LONG field) { return fieldMap ? fieldMap[field] : field; };
    const bool hasShape = m_shapeFieldIndex != -1;

    // Fields without a value keep their old encoding; a record without bytes has none, and such
    // fields are stored as null (a shape of 0 bytes, a null value).
    struct Old {
      int32_t offset = -1;
      int32_t length = 0;
    };
    std::vector<Old> old(static_cast<size_t>(count));
    bool merge = false;
    if (fieldMap && record->storage->length > 0) {
      for (LONG i = 0; i < count && !merge; ++i) merge = fieldMap[i] == -1;
    }
    if (merge) {
      const int32_t oldLength = record->storage->length;
      if (FAILED(hr = ResizeStorageBuffer(&m_mergeBuffer, oldLength))) return hr;
      std::memmove(m_mergeBuffer.data, record->storage->data, static_cast<size_t>(oldLength));
      m_mergeBuffer.length = oldLength;
      const uint8_t* begin = m_mergeBuffer.data;
      const uint8_t* end = begin + oldLength;
      const uint8_t* at = begin;
      if (end - at < 4) return E_UNEXPECTED;
      if (m_oidFieldIndex >= 0) old[static_cast<size_t>(m_oidFieldIndex)] = {0, 4};
      at += 4;
      if (hasShape) {
        int32_t n = 0;
        if (end - at < 4) return E_UNEXPECTED;
        std::memcpy(&n, at, 4);
        if (n < 0 || n > end - at - 4) return E_UNEXPECTED;
        old[static_cast<size_t>(m_shapeFieldIndex)] = {static_cast<int32_t>(at - begin), 4 + n};
        at += 4 + n;
      }
      for (LONG i = 0; i < count; ++i) {
        if (i == m_oidFieldIndex || i == m_shapeFieldIndex) continue;
        const int32_t length = StoredLength(at, end);
        if (length < 0) return E_UNEXPECTED;
        old[static_cast<size_t>(i)] = {static_cast<int32_t>(at - begin), length};
        at += length;
      }
    }

    // Size pass.
    std::vector<Encoded> encoded(static_cast<size_t>(count));
    int64_t total = 0;
    bool packedShape = false;
    for (LONG i = 0; i < count; ++i) {
      const LONG slot = slotOf(i);
      if (i == m_oidFieldIndex) {
        if (slot >= 0) record->oid = values[slot].value.lVal;
        total += 4;
      } else if (i == m_shapeFieldIndex) {
        m_packBuffer.length = 0;
        if (slot < 0) {
          total += old[static_cast<size_t>(i)].offset >= 0 ? old[static_cast<size_t>(i)].length : 4;
          continue;
        }
        const VARIANT& value = values[slot].value;
        if (value.vt == VT_UNKNOWN && value.punkVal) {
          ComPtr<IGeometry> geometry = QueryAs<IGeometry>(value.punkVal);
          if (geometry) {
            if (FAILED(hr = PackGeometry(geometry.get(), m_packBuffer))) return hr;
            packedShape = true;
          }
        }
        total += 4 + m_packBuffer.length;
      } else if (slot < 0) {
        total += old[static_cast<size_t>(i)].offset >= 0 ? old[static_cast<size_t>(i)].length : 2;
      } else {
        encoded[static_cast<size_t>(i)] = Encode(values[slot].value);
        total += 2 + encoded[static_cast<size_t>(i)].size;
      }
    }
    if (total > INT32_MAX) return E_OUTOFMEMORY;
    if (FAILED(hr = ResizeStorageBuffer(record->storage, static_cast<int32_t>(total)))) return hr;

    // Write pass.
    uint8_t* out = record->storage->data;
    auto copyOld = [&](LONG i) {
      const Old& o = old[static_cast<size_t>(i)];
      std::memcpy(out, m_mergeBuffer.data + o.offset, static_cast<size_t>(o.length));
      out += o.length;
    };
    std::memcpy(out, &record->oid, 4);
    out += 4;
    if (hasShape) {
      if (slotOf(m_shapeFieldIndex) < 0 &&
          old[static_cast<size_t>(m_shapeFieldIndex)].offset >= 0) {
        copyOld(m_shapeFieldIndex);
      } else {
        const int32_t n = packedShape ? m_packBuffer.length : 0;
        std::memcpy(out, &n, 4);
        if (n > 0) std::memcpy(out + 4, m_packBuffer.data, static_cast<size_t>(n));
        out += 4 + n;
      }
    }
    for (LONG i = 0; i < count; ++i) {
      if (i == m_oidFieldIndex || i == m_shapeFieldIndex) continue;
      const LONG slot = slotOf(i);
      if (slot < 0) {
        if (old[static_cast<size_t>(i)].offset >= 0) {
          copyOld(i);
        } else {
          const VARTYPE null = VT_NULL;
          std::memcpy(out, &null, 2);
          out += 2;
        }
        continue;
      }
      out = WriteEncoded(out, values[slot].value, encoded[static_cast<size_t>(i)]);
    }
    record->storage->length = static_cast<int32_t>(total);
    return S_OK;
  });
}

HRESULT InMemoryClassBase::ReadRecord(RowRecord_st* record, tagFieldValue* values,
                                      const LONG* fieldMap, IGeometry* geometry,
                                      IMemoryBlobStream* blob) {
  if (!values || !record) return E_POINTER;
  if (!m_fields || !record->storage) return E_UNEXPECTED;
  return Guarded([&]() -> HRESULT {
    LONG count = 0;
    HRESULT hr = m_fields->get_FieldCount(&count);
    if (FAILED(hr)) return hr;
    auto slotOf = [&](LONG field) { return fieldMap ? fieldMap[field] : field; };
    const uint8_t* at = record->storage->data;
    const uint8_t* end = at + record->storage->length;
    if (end - at < 4) return E_UNEXPECTED;
    int32_t oid = 0;
    std::memcpy(&oid, at, 4);
    at += 4;
    if (m_oidFieldIndex >= 0 && slotOf(m_oidFieldIndex) >= 0) {
      VARIANT fresh{};
      fresh.vt = VT_I4;
      fresh.lVal = oid;
      PutSlot(values[slotOf(m_oidFieldIndex)].value, fresh);
    }
    if (m_shapeFieldIndex != -1) {
      int32_t n = 0;
      if (end - at < 4) return E_UNEXPECTED;
      std::memcpy(&n, at, 4);
      at += 4;
      if (n < 0 || n > end - at) return E_UNEXPECTED;
      const LONG slot = slotOf(m_shapeFieldIndex);
      if (slot >= 0) {
        VARIANT fresh{};
        if (n == 0) {
          fresh.vt = VT_NULL;
        } else {
          const bool firstRead = record->firstRead != 0;
          record->firstRead = 0;
          // The slot holds its own reference: to the caller's geometry, refilled, or to a new one.
          IGeometry* shape = geometry;
          if (shape) shape->AddRef();
          if (m_loadingVersion0) {
            hr = UnPack91Geometry(at, n, firstRead, m_spatialReference.get(), &shape);
          } else {
            hr = UnPackGeometry(at, n, firstRead, &shape);
          }
          if (FAILED(hr)) {
            if (shape) shape->Release();
            return hr;
          }
          fresh.vt = VT_UNKNOWN;
          fresh.punkVal = shape;
        }
        PutSlot(values[slot].value, fresh);
      }
      at += n;
    }
    bool blobGiven = blob != nullptr;
    for (LONG i = 0; i < count; ++i) {
      if (i == m_oidFieldIndex || i == m_shapeFieldIndex) continue;
      const int32_t length = StoredLength(at, end);
      if (length < 0) return E_UNEXPECTED;
      const LONG slot = slotOf(i);
      if (slot < 0) {
        at += length;
        continue;
      }
      VARTYPE tag = 0;
      std::memcpy(&tag, at, 2);
      const uint8_t* part = at + 2;
      at += length;
      VARIANT fresh{};
      const int32_t fixed = FixedSize(tag);
      if (fixed > 0) {
        fresh.vt = tag;
        std::memcpy(&fresh.llVal, part, static_cast<size_t>(fixed));
      } else if (tag == VT_BSTR) {
        int32_t chars = 0;
        std::memcpy(&chars, part, 4);
        fresh.vt = VT_BSTR;
        if (chars > 0) {
          fresh.bstrVal = SysAllocStringLen(nullptr, static_cast<UINT>(chars));
          if (!fresh.bstrVal) return E_OUTOFMEMORY;
          std::memcpy(fresh.bstrVal, part + 4, 4 * static_cast<size_t>(chars));
        }
      } else if (tag == kBlobTag) {
        int32_t bytes = 0;
        std::memcpy(&bytes, part, 4);
        ComPtr<IMemoryBlobStream> stream;
        if (blobGiven) {
          // The caller's stream takes the first blob field; the others get streams of their own,
          // so that no two values share one stream.
          stream = ComPtr<IMemoryBlobStream>(blob);
          blobGiven = false;
        } else if (FAILED(hr = ZyqCreateInstance(CLSID_MemoryBlobStream, nullptr, CLSCTX_ALL,
                                                 IID_IMemoryBlobStream, stream.put_void()))) {
          return hr;
        }
        if (FAILED(hr = stream->ImportFromMemory(part + 4, static_cast<ULONG>(bytes)))) return hr;
        fresh.vt = VT_UNKNOWN;
        fresh.punkVal = stream.detach();
      } else {
        fresh.vt = VT_NULL;
      }
      PutSlot(values[slot].value, fresh);
    }
    return S_OK;
  });
}

void InMemoryClassBase::GrowExtentFrom(const RowRecord_st* record) {
  if (m_shapeFieldIndex == -1 || !record || !record->storage || record->storage->length < 8) return;
  int32_t n = 0;
  std::memcpy(&n, record->storage->data + 4, 4);
  if (n <= 0 || n > record->storage->length - 8) return;
  WKSEnvelope box{};
  if (QueryWKSEnvelope(record->storage->data + 8, n, &box) != S_OK) return;
  if (std::isnan(box.XMin) || std::isnan(box.YMin) || std::isnan(box.XMax) ||
      std::isnan(box.YMax)) {
    return;
  }
  if (!m_extentGrown) {
    m_grownExtent = box;
    m_extentGrown = true;
    return;
  }
  m_grownExtent.XMin = std::min(m_grownExtent.XMin, box.XMin);
  m_grownExtent.YMin = std::min(m_grownExtent.YMin, box.YMin);
  m_grownExtent.XMax = std::max(m_grownExtent.XMax, box.XMax);
  m_grownExtent.YMax = std::max(m_grownExtent.YMax, box.YMax);
}

void InMemoryClassBase::ApplyGrownExtent() {
  if (!m_extentGrown || !m_scratchEnvelope) return;
  m_extentGrown = false;
  if (SUCCEEDED(m_scratchEnvelope->PutCoords(m_grownExtent.XMin, m_grownExtent.YMin,
                                             m_grownExtent.XMax, m_grownExtent.YMax))) {
    ExpandExtent(m_scratchEnvelope.get());
  }
}

void InMemoryClassBase::EmptyExtent() {
  m_extentGrown = false;
  if (m_extent) m_extent->SetEmpty();
}

HRESULT InMemoryClassBase::ExpandExtent(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  if (!m_extent) return S_FALSE;
  VARIANT_BOOL empty = VARIANT_TRUE;
  m_extent->get_IsEmpty(&empty);
  if (empty) {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    HRESULT hr = envelope->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    return FAILED(hr) ? hr : m_extent->PutCoords(xmin, ymin, xmax, ymax);
  }
  return m_extent->Union(envelope);
}

HRESULT InMemoryClassBase::QueryWKSEnvelope(const uint8_t* shape, LONG length,
                                            WKSEnvelope* envelope) {
  if (!shape || !envelope) return E_POINTER;
  *envelope = WKSEnvelope{NAN, NAN, NAN, NAN};
  if (length <= 2) return S_FALSE;
  if (m_shapeCompressor && m_useShapeCompression) {
    HRESULT hr = m_shapeCompressor->GetFeatureExtent(shape, length, *envelope);
    return hr == S_OK && !std::isnan(envelope->XMin) ? S_OK : S_FALSE;
  }
  if (length < 4) return S_FALSE;
  uint32_t word = 0;
  std::memcpy(&word, shape, 4);
  switch (word & 0xFF) {
    case 0: return S_FALSE;
    case 1:
    case 9:
    case 11:
    case 21:
    case 52:
      if (length < 20) return S_FALSE;
      std::memcpy(&envelope->XMin, shape + 4, 8);
      std::memcpy(&envelope->YMin, shape + 12, 8);
      envelope->XMax = envelope->XMin;
      envelope->YMax = envelope->YMin;
      break;
    default:
      if (length < 36) return S_FALSE;
      std::memcpy(&envelope->XMin, shape + 4, 8);
      std::memcpy(&envelope->YMin, shape + 12, 8);
      std::memcpy(&envelope->XMax, shape + 20, 8);
      std::memcpy(&envelope->YMax, shape + 28, 8);
  }
  return std::isnan(envelope->XMin) ? S_FALSE : S_OK;
}

HRESULT InMemoryClassBase::AddNewRecord(tagFieldValue* values, const LONG* fieldMap, LONG oid) {
  if (!values) return E_POINTER;
  if (!m_oidIndex) return E_UNEXPECTED;
  RowRecord_st* record = nullptr;
  HRESULT hr = CreateRecord(&record);
  if (FAILED(hr)) return hr;
  // A failure gives the slot and the bytes back, so that no half-made row stays behind.
  auto giveBack = [&](HRESULT failure) {
    FreeRecord(record);
    m_liveRecords.Remove(record);
    return failure;
  };
  if (m_useSwapFile) {
    record->storage = &m_recordScratchBuffer;
    m_recordScratchBuffer.length = 0;
  }
  record->oid = oid;
  if (FAILED(hr = WriteRecord(values, record, fieldMap))) return giveBack(hr);
  GrowExtentFrom(record);
  if (m_useSwapFile) {
    LONG number = 0;
    if (FAILED(hr = WriteRecord(m_swapFile.get(), &number, nullptr))) return giveBack(hr);
    record->swapRecord = number;
    record->storage = nullptr;
  }
  if (!m_oidIndex->Insert(record)) {
    if (record->swapRecord != -1) m_swapFile->DeleteRecord(record->swapRecord);
    return giveBack(E_OUTOFMEMORY);
  }
  return S_OK;
}

HRESULT InMemoryClassBase::InsertRecordWithOID(tagFieldValue* values, const LONG* fieldMap,
                                               LONG oid) {
  if (!values) return E_POINTER;
  const LONG oidSlot = m_oidFieldIndex < 0 ? -1
                       : fieldMap          ? fieldMap[m_oidFieldIndex]
                                           : m_oidFieldIndex;
  if (oidSlot >= 0) values[oidSlot].value.lVal = oid;
  HRESULT hr = AddNewRecord(values, fieldMap, oid);
  if (FAILED(hr)) return hr;
  if (oid > m_oidCounter) m_oidCounter = oid;
  return S_OK;
}

HRESULT InMemoryClassBase::InsertRecord(tagFieldValue* values, const LONG* fieldMap, LONG* oid) {
  if (!oid) return E_POINTER;
  if (m_oidCounter == INT32_MAX) return E_FAIL;
  *oid = m_oidCounter + 1;
  HRESULT hr = InsertRecordWithOID(values, fieldMap, *oid);
  if (FAILED(hr)) *oid = -1;
  return hr;
}

HRESULT InMemoryClassBase::PutValues(LONG oid, tagFieldValue* values, const LONG* fieldMap) {
  RowRecord_st* record = nullptr;
  HRESULT hr = GetRecordByOID(oid, &record);
  if (hr != S_OK) return hr;
  if (FAILED(hr = WriteRecord(values, record, fieldMap))) return hr;
  GrowExtentFrom(record);
  if (m_useSwapFile) {
    const bool written = m_swapFile->WriteRecord(record->swapRecord, m_recordScratchBuffer.data,
                                                 m_recordScratchBuffer.length);
    record->storage = nullptr;
    if (!written) return GDB_E_SWAP_FILE_FAILED;
  }
  return S_OK;
}

HRESULT InMemoryClassBase::GetValues(LONG oid, tagFieldValue* values, const LONG* fieldMap,
                                     IGeometry* geometry, IMemoryBlobStream* blob) {
  RowRecord_st* record = nullptr;
  HRESULT hr = GetRecordByOID(oid, &record);
  if (FAILED(hr)) return hr;
  hr = ReadRecord(record, values, fieldMap, geometry, blob);
  if (m_useSwapFile) record->storage = nullptr;
  return FAILED(hr) ? hr : S_OK;
}

HRESULT InMemoryClassBase::RecordEnum(SwapFile::SwapRecordEnum* walk, IFIDSet* ids) {
  if (!walk) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    walk->hasIdList = false;
    walk->ids.clear();
    walk->position = -1;
    walk->count = 0;
    if (ids) {
      HRESULT hr = ids->Reset();
      LONG count = 0;
      if (FAILED(hr) || FAILED(hr = ids->Count(&count))) return hr;
      if (count > 0) {
        walk->hasIdList = true;
        walk->ids.reserve(static_cast<size_t>(count));
        LONG id = -1;
        while (ids->Next(&id) == S_OK) walk->ids.push_back(id);
        walk->count = static_cast<int32_t>(walk->ids.size());
      }
      walk->position = 0;
      return S_OK;
    }
    if (m_useSwapFile && m_swapFile) {
      return m_swapFile->RecordEnum(walk) ? S_OK : GDB_E_SWAP_FILE_FAILED;
    }
    walk->count = m_liveRecords.Count();
    walk->position = 0;
    if (walk->count > 0 && m_oidIndex) {
      walk->hasIdList = true;
      walk->ids.reserve(static_cast<size_t>(walk->count));
      m_oidIndex->ForEach([&](RowRecord_st* record) { walk->ids.push_back(record->oid); });
      walk->count = static_cast<int32_t>(walk->ids.size());
    }
    return S_OK;
  });
}

HRESULT InMemoryClassBase::NextRecordEnum(SwapFile::SwapRecordEnum* walk, LONG* oid,
                                          tagFieldValue* values, const LONG* fieldMap,
                                          IGeometry* geometry, IMemoryBlobStream* blob) {
  if (!walk || !oid) return E_POINTER;
  *oid = -1;
  if (m_useSwapFile && m_swapFile && !walk->hasIdList) {
    int32_t number = -1;
    int32_t length = 0;
    bool found = m_swapFile->NextRecord(walk, &number, m_recordScratchBuffer.data,
                                        m_recordScratchBuffer.capacity, &length);
    if (!found && number != -1 && length > m_recordScratchBuffer.capacity) {
      HRESULT hr = ResizeStorageBuffer(&m_recordScratchBuffer, length);
      if (FAILED(hr)) return hr;
      found = m_swapFile->NextRecord(walk, &number, m_recordScratchBuffer.data,
                                     m_recordScratchBuffer.capacity, &length);
    }
    if (!found) {
      if (number == -1) return S_FALSE;
      walk->position = -1;
      return GDB_E_SWAP_FILE_FAILED;
    }
    m_recordScratchBuffer.length = length;
    if (length < 4) return E_UNEXPECTED;
    RowRecord_st transient;
    std::memcpy(&transient.oid, m_recordScratchBuffer.data, 4);
    transient.swapRecord = number;
    transient.storage = &m_recordScratchBuffer;
    HRESULT hr = ReadRecord(&transient, values, fieldMap, geometry, blob);
    if (FAILED(hr)) return hr;
    *oid = transient.oid;
    return S_OK;
  }
  if (!walk->hasIdList) return S_FALSE;
  while (walk->position != -1 && walk->position < walk->count) {
    const LONG id = walk->ids[static_cast<size_t>(walk->position)];
    HRESULT hr = GetValues(id, values, fieldMap, geometry, blob);
    ++walk->position;
    if (hr == GDB_E_NO_ROW_WITH_OID) continue;
    if (SUCCEEDED(hr)) *oid = id;
    return hr;
  }
  walk->position = -1;
  return S_FALSE;
}

HRESULT InMemoryClassBase::put_UseShapeCompression(VARIANT_BOOL use) {
  if (m_liveRecords.Count() > 0 || Busy()) return E_FAIL;
  const bool on = use == VARIANT_TRUE;
  if (on && (m_shapeFieldIndex == -1 || !m_spatialReference)) return E_INVALIDARG;
  return Guarded([&]() -> HRESULT {
    m_shapeCompressor.reset();
    m_useShapeCompression = on;
    if (!on) return S_OK;
    pagestore::CoordRef reference;
    VARIANT_BOOL has = VARIANT_FALSE;
    if (SUCCEEDED(m_spatialReference->HasXYPrecision(&has)) && has) {
      m_spatialReference->GetFalseOriginAndUnits(&reference.xOrigin, &reference.yOrigin,
                                                 &reference.xyScale);
    }
    has = VARIANT_FALSE;
    if (SUCCEEDED(m_spatialReference->HasZPrecision(&has)) && has) {
      m_spatialReference->GetZFalseOriginAndUnits(&reference.zOrigin, &reference.zScale);
    }
    has = VARIANT_FALSE;
    if (SUCCEEDED(m_spatialReference->HasMPrecision(&has)) && has) {
      m_spatialReference->GetMFalseOriginAndUnits(&reference.mOrigin, &reference.mScale);
    }
    if (ComPtr<IControlPrecision2> precision =
            QueryAs<IControlPrecision2>(m_spatialReference.get())) {
      VARIANT_BOOL high = VARIANT_FALSE;
      precision->get_IsHighPrecision(&high);
      reference.highPrecision = high ? 1 : 0;
    }
    m_shapeCompressor = std::make_unique<pagestore::ShapeCompressor>(m_shapeType, reference);
    return S_OK;
  });
}

HRESULT InMemoryClassBase::get_UseShapeCompression(VARIANT_BOOL* use) {
  if (!use) return E_POINTER;
  *use = m_useShapeCompression ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

}  // namespace geostore
