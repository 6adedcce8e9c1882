#include "stream_form.h"

#include <platform/com_ptr.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

namespace objects {

HRESULT WriteFormVersion(IStream* stream) {
  SHORT version = kFormVersion;
  return ZyqStreamWrite(stream, &version, sizeof version);
}

HRESULT ReadFormVersion(IStream* stream) {
  SHORT version = 0;
  HRESULT hr = ZyqStreamRead(stream, &version, sizeof version);
  if (FAILED(hr)) return hr;
  return version == kFormVersion ? S_OK : E_FAIL;
}

HRESULT WriteCount(IStream* stream, LONG count) {
  return ZyqStreamWrite(stream, &count, sizeof count);
}

HRESULT ReadCount(IStream* stream, ULONG minItemBytes, LONG* count) {
  *count = 0;
  LONG read = 0;
  HRESULT hr = ZyqStreamRead(stream, &read, sizeof read);
  if (FAILED(hr)) return hr;
  if (read < 0) return E_FAIL;
  ULONGLONG remaining = 0;
  if (ZyqStreamRemaining(stream, &remaining) &&
      static_cast<ULONGLONG>(read) * minItemBytes > remaining) {
    return STG_E_READFAULT;
  }
  *count = read;
  return S_OK;
}

HRESULT MeasureSave(IPersistStream* object, ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = 0;
  ComPtr<IStream> scratch;
  HRESULT hr = CreateMemoryStream(scratch.put());
  if (FAILED(hr)) return hr;
  hr = object->Save(scratch.get(), FALSE);
  if (FAILED(hr)) return hr;
  STATSTG stat{};
  hr = scratch->Stat(&stat, STATFLAG_NONAME);
  if (SUCCEEDED(hr)) size->QuadPart = stat.cbSize.QuadPart;
  return hr;
}

}  // namespace objects
