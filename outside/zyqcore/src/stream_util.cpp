#include "stream_util.h"

#include <algorithm>
#include <new>

#include <platform/com.h>
#include <zyqcore/stream_io.h>

namespace zyqcore {

bool StreamPosition(IStream* stream, ULONGLONG* position) {
  ULARGE_INTEGER pos{0};
  if (FAILED(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &pos))) return false;
  *position = pos.QuadPart;
  return true;
}

bool StreamRemaining(IStream* stream, ULONGLONG* remaining) {
  ULONGLONG position = 0;
  if (!StreamPosition(stream, &position)) return false;
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return false;
  if (stat.pwcsName) CoTaskMemFree(stat.pwcsName);
  *remaining = stat.cbSize.QuadPart > position ? stat.cbSize.QuadPart - position : 0;
  return true;
}

HRESULT ReadBlock(IStream* stream, ULONGLONG bytes, std::vector<BYTE>& out) {
  out.clear();
  ULONGLONG remaining = 0;
  if (StreamRemaining(stream, &remaining) && bytes > remaining) return STG_E_READFAULT;
  constexpr ULONGLONG kChunk = 1u << 20;
  try {
    while (out.size() < bytes) {
      const ULONGLONG step = std::min<ULONGLONG>(kChunk, bytes - out.size());
      const size_t at = out.size();
      out.resize(at + static_cast<size_t>(step));
      HRESULT hr = ZyqStreamRead(stream, out.data() + at, static_cast<ULONG>(step));
      if (FAILED(hr)) {
        out.clear();
        return hr;
      }
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace zyqcore
