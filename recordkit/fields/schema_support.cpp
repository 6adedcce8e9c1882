#include "fields/schema_support.h"

#include <platform/guid.h>
#include <recordkitlib/fdb_dataset_name.h>
#include <zyqcore/stream_io.h>

namespace recordkit {

namespace schema {

HRESULT AnswerIdentical(IClone* self, IClone* other, VARIANT_BOOL* identical) {
  if (!identical) return E_POINTER;
  bool same = other == self;
  *identical = AsVariantBool(same);
  return same ? S_OK : S_FALSE;
}

bool HasClassId(IUnknown* object, const CLSID& clsid) {
  if (!object) return false;
  ComPtr<IPersist> persist;
  if (FAILED(object->QueryInterface(IID_IPersist, persist.put_void())) || !persist) return false;
  CLSID other{};
  return SUCCEEDED(persist->GetClassID(&other)) && other == clsid;
}

HRESULT SupportedAfterFirstRelease(ovixTarvolaVersion release, VARIANT_BOOL* supported) {
  if (!supported) return E_POINTER;
  *supported = AsVariantBool(release != ovixTarvolaVersion0);
  return S_OK;
}

String TextOf(BSTR text) {
  UINT length = SysStringLen(text);
  return length ? String(text, static_cast<int>(length)) : String(L"");
}

HRESULT CopyText(const String& text, BSTR* out) { return recordkitlib::FdbNameCopyOut(text, out); }

SHORT SaveVersionFor(IStream* stream, const SHORT* table, int32_t count) {
  return ZyqStreamGetSaveVersion(ZyqStreamGetDocumentVersion(stream), count, table);
}

HRESULT ReadFlag(IStream* stream, bool* flag) {
  BYTE byte = 0;
  HRESULT hr = ZyqStreamRead(stream, &byte, 1);
  if (SUCCEEDED(hr)) *flag = byte != 0;
  return hr;
}

HRESULT WriteFlag(IStream* stream, bool flag) {
  BYTE byte = flag ? 1 : 0;
  return ZyqStreamWrite(stream, &byte, 1);
}

HRESULT CheckStreamCount(IStream* stream, LONG count, ULONG minimumBytesEach) {
  if (count < 0) return E_FAIL;
  ULONGLONG remaining = 0;
  if (ZyqStreamRemaining(stream, &remaining) &&
      static_cast<ULONGLONG>(count) * minimumBytesEach > remaining) {
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace schema

}  // namespace recordkit
