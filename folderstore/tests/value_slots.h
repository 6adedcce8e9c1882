// Value slots of a row for the row tests (a tagFieldValue per field, cleared at the end) and the
// small makers and readers of the values they hold: texts, objects, byte arrays, blobs.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include <ids/objects/memory_blob_stream.h>
#include <interfaces/geodatabase/row_buffer.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <platform/com_ptr.h>
#include <platform/oleauto.h>
#include <test_support/registered_libraries.h>
#include <test_support/temp_registry.h>

namespace folderstore {

struct Values {
  explicit Values(size_t n) : slots(n) {
    for (auto& s : slots) VariantInit(&s.value);
  }
  ~Values() {
    for (auto& s : slots) VariantClear(&s.value);
  }
  Values(const Values&) = delete;
  Values& operator=(const Values&) = delete;
  VARIANT& operator[](size_t i) { return slots[i].value; }
  std::vector<tagFieldValue> slots;
};

inline void SetText(VARIANT& v, const std::wstring& text) {
  VariantClear(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

inline void SetObject(VARIANT& v, IUnknown* object) {
  VariantClear(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = object;
  if (object) object->AddRef();
}

inline void SetBytes(VARIANT& v, const std::string& bytes) {
  VariantClear(&v);
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  void* data = nullptr;
  SafeArrayAccessData(v.parray, &data);
  std::memcpy(data, bytes.data(), bytes.size());
  SafeArrayUnaccessData(v.parray);
}

inline ComPtr<IMemoryBlobStream> Blob(const std::string& bytes) {
  auto blob = test_support::CreateObject<IMemoryBlobStream>(CLSID_MemoryBlobStream);
  if (blob)
    blob->ImportFromMemory(reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<ULONG>(bytes.size()));
  return blob;
}

inline std::string BlobBytes(IUnknown* object) {
  ComPtr<IMemoryBlobStream> blob;
  if (!object || FAILED(object->QueryInterface(IID_IMemoryBlobStream, blob.put_void())))
    return "<no blob>";
  BYTE* memory = nullptr;
  ULONG size = 0;
  blob->get_Memory(&memory, &size);
  return std::string(reinterpret_cast<const char*>(memory), size);
}

}  // namespace folderstore
