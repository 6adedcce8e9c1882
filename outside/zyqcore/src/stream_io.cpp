#include <zyqcore/stream_io.h>

#include <platform/com.h>
#include <platform/com_ptr.h>
#include <zyqcore/create_instance.h>

#include "stream_util.h"

namespace {

// Objects nest through their own Load; a damaged stream must not nest deep enough to exhaust the
// stack.
constexpr int kMaxNesting = 256;
thread_local int t_nesting = 0;

class NestingScope {
 public:
  NestingScope() { ++t_nesting; }
  ~NestingScope() { --t_nesting; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;
  bool TooDeep() const { return t_nesting > kMaxNesting; }
};

}  // namespace

HRESULT ZyqStreamWrite(IStream* stream, const void* data, ULONG bytes, ULONG* moved) {
  if (moved) *moved = 0;
  if (!stream || (!data && bytes)) return E_POINTER;
  ULONG written = 0;
  HRESULT hr = stream->Write(data, bytes, &written);
  if (moved) *moved = written;
  if (FAILED(hr)) return hr;
  return written == bytes ? S_OK : STG_E_WRITEFAULT;
}

HRESULT ZyqStreamRead(IStream* stream, void* data, ULONG bytes, ULONG* moved) {
  if (moved) *moved = 0;
  if (!stream || (!data && bytes)) return E_POINTER;
  ULONG read = 0;
  HRESULT hr = stream->Read(data, bytes, &read);
  if (moved) *moved = read;
  if (FAILED(hr)) return hr;
  return read == bytes ? S_OK : STG_E_READFAULT;
}

ovixTarvolaVersion ZyqStreamGetDocumentVersion(IStream* stream) {
  ovixTarvolaVersion version = ovixTarvolaVersionCurrent;
  if (auto objectStream = QueryAs<IObjectStream>(stream)) {
    if (FAILED(objectStream->get_DocumentVersion(&version))) version = ovixTarvolaVersionCurrent;
  }
  return version;
}

SHORT ZyqStreamGetSaveVersion(int32_t release, int32_t count, const SHORT* table) {
  if (!table || count <= 0 || release < 0) return -1;
  return release < count ? table[release] : table[count - 1];
}

HRESULT SaveObject(IUnknown* object, IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  if (!object) {
    const ULONG length = 0;
    HRESULT hr = ZyqStreamWrite(stream, &GUID_NULL, sizeof(GUID));
    return FAILED(hr) ? hr : ZyqStreamWrite(stream, &length, sizeof length);
  }
  ComPtr<IPersistStream> persist;
  HRESULT hr = object->QueryInterface(IID_IPersistStream, persist.put_void());
  if (FAILED(hr)) return hr;
  CLSID clsid = GUID_NULL;
  hr = persist->GetClassID(&clsid);
  if (FAILED(hr)) return hr;
  // An object must be told apart from an absent one.
  if (clsid == GUID_NULL) return E_UNEXPECTED;

  hr = ZyqStreamWrite(stream, &clsid, sizeof clsid);
  if (FAILED(hr)) return hr;
  // The length goes before the data: write a placeholder, save, then fill it in.
  ULONGLONG lengthAt = 0;
  if (!zyqcore::StreamPosition(stream, &lengthAt)) return STG_E_INVALIDFUNCTION;
  ULONG length = 0;
  hr = ZyqStreamWrite(stream, &length, sizeof length);
  if (FAILED(hr)) return hr;
  hr = persist->Save(stream, clearDirty);
  if (FAILED(hr)) return hr;
  ULONGLONG end = 0;
  if (!zyqcore::StreamPosition(stream, &end)) return STG_E_INVALIDFUNCTION;
  const ULONGLONG dataLength = end - lengthAt - sizeof length;
  if (end < lengthAt + sizeof length || dataLength > 0xFFFFFFFFu) return STG_E_MEDIUMFULL;
  length = static_cast<ULONG>(dataLength);
  hr = stream->Seek(LARGE_INTEGER{static_cast<LONGLONG>(lengthAt)}, STREAM_SEEK_SET, nullptr);
  if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &length, sizeof length);
  if (SUCCEEDED(hr))
    hr = stream->Seek(LARGE_INTEGER{static_cast<LONGLONG>(end)}, STREAM_SEEK_SET, nullptr);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT LoadObject(void** object, REFIID iid, IStream* stream, IUnknown* outer) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!stream) return E_POINTER;
  CLSID clsid;
  HRESULT hr = ZyqStreamRead(stream, &clsid, sizeof clsid);
  if (FAILED(hr)) return hr;
  ULONG length = 0;
  hr = ZyqStreamRead(stream, &length, sizeof length);
  if (FAILED(hr)) return hr;
  if (clsid == GUID_NULL) return length == 0 ? S_OK : STG_E_READFAULT;

  ULONGLONG start = 0;
  const bool knowsPosition = zyqcore::StreamPosition(stream, &start);
  ULONGLONG remaining = 0;
  if (zyqcore::StreamRemaining(stream, &remaining) && length > remaining) return STG_E_READFAULT;

  NestingScope nesting;
  if (nesting.TooDeep()) return E_FAIL;
  ComPtr<IUnknown> created;
  hr = ZyqCreateInstance(clsid, outer, CLSCTX_ALL, IID_IUnknown, created.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<IPersistStream> persist;
  hr = created->QueryInterface(IID_IPersistStream, persist.put_void());
  if (FAILED(hr)) return hr;
  hr = persist->Load(stream);
  if (FAILED(hr)) return hr;
  if (knowsPosition) {
    ULONGLONG end = 0;
    if (!zyqcore::StreamPosition(stream, &end) || end != start + length) return E_FAIL;
  }
  return created->QueryInterface(iid, object);
}

bool ZyqStreamRemaining(IStream* stream, ULONGLONG* remaining) {
  if (!stream || !remaining) return false;
  return zyqcore::StreamRemaining(stream, remaining);
}
