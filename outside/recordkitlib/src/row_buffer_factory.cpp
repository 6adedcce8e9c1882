// New empty rows bound to a table, with a value buffer laid out by the table's field set.
#include <interfaces/objects/memory_blob_stream.h>
#include <platform/com_ptr.h>
#include <zyqcore/create_instance.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "recordkitlib/recordkit_util.h"

namespace recordkitlib {

namespace {

// Whether the row holds `block` as its value buffer.
bool RowOwns(IRowSetup* row, const tagFieldValue* block) {
  ComPtr<IMemoryBlobStream> lent;
  BYTE* memory = nullptr;
  ULONG size = 0;
  if (FAILED(ZyqCreateInstance(CLSID_MemoryBlobStream, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IMemoryBlobStream, lent.put_void())) ||
      FAILED(row->QueryValueBuffer(lent.get())) || FAILED(lent->get_Memory(&memory, &size))) {
    // Unknown: leaking the block is safer than freeing memory the row may still free.
    return true;
  }
  return memory == reinterpret_cast<const BYTE*>(block);
}

}  // namespace

namespace RecordkitUtil {

HRESULT NewValueBuffer(IFields* fields, tagFieldValue** buffer, ULONG* bytes) {
  *buffer = nullptr;
  *bytes = 0;
  LONG count = 0;
  HRESULT hr = fields->get_FieldCount(&count);
  if (FAILED(hr)) return hr;
  if (count < 0) return E_UNEXPECTED;
  ComPtr<IFieldsInfo> info;
  if (FAILED(hr = fields->QueryInterface(IID_IFieldsInfo, info.put_void()))) return hr;
  LONG* map = nullptr;
  ULONG* types = nullptr;
  if (FAILED(hr = info->get_FieldMap(&map)) || FAILED(hr = info->get_FieldTypes(&types))) return hr;
  if (count > 0 && (!map || !types)) return E_UNEXPECTED;
  int64_t slots = 0;
  for (LONG i = 0; i < count; ++i) slots = std::max<int64_t>(slots, int64_t{map[i]} + 1);
  if (static_cast<uint64_t>(slots) > std::numeric_limits<ULONG>::max() / sizeof(tagFieldValue))
    return E_OUTOFMEMORY;
  if (slots == 0) return S_OK;
  const size_t size = static_cast<size_t>(slots) * sizeof(tagFieldValue);
  auto* values = static_cast<tagFieldValue*>(CoTaskMemAlloc(size));
  if (!values) return E_OUTOFMEMORY;
  std::memset(static_cast<void*>(values), 0, size);
  for (LONG i = 0; i < count; ++i) {
    if (map[i] >= 0) values[map[i]].value.vt = static_cast<VARTYPE>(types[i] & 0xFFFF);
  }
  *buffer = values;
  *bytes = static_cast<ULONG>(size);
  return S_OK;
}

HRESULT CreateRowBuffer(ITable* table, IFields* fields, REFCLSID rowClass, VARIANT_BOOL hasShape,
                        LONG oidFieldIndex, LONG shapeFieldIndex, LONG reservedIndex1,
                        LONG reservedIndex2, IRowBuffer** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  if (!table || !fields || reservedIndex1 != -1 || reservedIndex2 != -1) return E_INVALIDARG;

  ComPtr<IRowSetup> setup;
  HRESULT hr =
      ZyqCreateInstance(rowClass, nullptr, CLSCTX_INPROC_SERVER, IID_IRowSetup, setup.put_void());
  if (FAILED(hr)) return hr;
  if (!setup) return E_UNEXPECTED;
  ComPtr<IMemoryBlobStream> stream;
  if (FAILED(hr = ZyqCreateInstance(CLSID_MemoryBlobStream, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IMemoryBlobStream, stream.put_void()))) {
    return hr;
  }
  tagFieldValue* values = nullptr;
  ULONG bytes = 0;
  if (FAILED(hr = NewValueBuffer(fields, &values, &bytes))) return hr;
  // Lent to the stream; SetupRow hands the block to the row, which frees it from then on. Without
  // slots the stream stays empty and the row holds no buffer.
  if (values &&
      FAILED(hr = stream->AttachToMemory(reinterpret_cast<BYTE*>(values), bytes, FALSE))) {
    CoTaskMemFree(values);
    return hr;
  }
  if (FAILED(hr = setup->SetupRow(table, oidFieldIndex, stream.get(), fields))) {
    if (values && !RowOwns(setup.get(), values)) CoTaskMemFree(values);
    return hr;
  }
  if (hasShape != VARIANT_FALSE) {
    ComPtr<IFeatureSetup> feature;
    if (FAILED(hr = setup->QueryInterface(IID_IFeatureSetup, feature.put_void())) ||
        FAILED(hr = feature->SetupFeature(shapeFieldIndex, VARIANT_FALSE))) {
      return hr;
    }
  }
  return setup->QueryInterface(IID_IRowBuffer, reinterpret_cast<void**>(row));
}

}  // namespace RecordkitUtil

}  // namespace recordkitlib
