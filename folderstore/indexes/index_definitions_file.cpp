// The byte form of the index definitions file; see the header.
#include "indexes/index_definitions_file.h"

#include <cstring>
#include <limits>

#include <pagestore/unicode_text.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <zyqcore/file.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

namespace folderstore {

namespace {

constexpr uint32_t kNullText = 0xFFFFFFFFu;
// The largest definitions file read: far above any table's definitions.
constexpr LONGLONG kMaxFileBytes = 64LL << 20;

// Reads exactly `bytes` bytes; E_FAIL when fewer remain.
HRESULT ReadExact(IStream* stream, void* data, ULONG bytes) {
  ULONG moved = 0;
  HRESULT hr = stream->Read(data, bytes, &moved);
  if (FAILED(hr)) return hr;
  return moved == bytes ? S_OK : E_FAIL;
}

// Whether at least `bytes` bytes remain (a stream that cannot tell is trusted to fail its reads).
bool Remains(IStream* stream, ULONGLONG bytes) {
  ULONGLONG remaining = 0;
  return !ZyqStreamRemaining(stream, &remaining) || remaining >= bytes;
}

}  // namespace

HRESULT ReadDefinitionText(IStream* stream, String& text) {
  if (!stream) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    uint32_t units = 0;
    HRESULT hr = ReadExact(stream, &units, sizeof units);
    if (FAILED(hr)) return hr;
    if (units == kNullText) {
      text = String();
      return S_OK;
    }
    const ULONGLONG bytes = ULONGLONG{units} * 2 + 2;
    if (!Remains(stream, bytes) || bytes > ULONGLONG{std::numeric_limits<ULONG>::max()})
      return E_FAIL;
    std::vector<uint8_t> raw(static_cast<size_t>(bytes));
    if (FAILED(hr = ReadExact(stream, raw.data(), static_cast<ULONG>(bytes)))) return hr;
    std::wstring decoded(units, L'\0');
    size_t count = pagestore::unicode::FromUtf16(raw.data(), units, decoded.data());
    text = count > 0 ? String(decoded.data(), static_cast<int>(count)) : String(L"");
    return S_OK;
  });
}

HRESULT WriteDefinitionText(IStream* stream, const String& text) {
  if (!stream) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    if (text.IsNull()) return ZyqStreamWrite(stream, &kNullText, sizeof kNullText);
    const size_t length = static_cast<size_t>(text.GetLength());
    const size_t units = pagestore::unicode::Utf16Length(text.c_str(), length);
    if (units >= kNullText) return E_INVALIDARG;
    std::vector<uint8_t> bytes(4 + units * 2 + 2, 0);
    const uint32_t count = static_cast<uint32_t>(units);
    std::memcpy(bytes.data(), &count, 4);
    pagestore::unicode::ToUtf16(text.c_str(), length, bytes.data() + 4);
    return ZyqStreamWrite(stream, bytes.data(), static_cast<ULONG>(bytes.size()));
  });
}

HRESULT ReadDefinitionCount(IStream* stream, LONG& count) {
  if (!stream) return E_POINTER;
  return ReadExact(stream, &count, sizeof count);
}

HRESULT WriteDefinitionCount(IStream* stream, LONG count) {
  if (!stream) return E_POINTER;
  return ZyqStreamWrite(stream, &count, sizeof count);
}

HRESULT ReadDefinitionRecord(IStream* stream, IndexDefinitionRecord& record) {
  if (!stream) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    HRESULT hr = ReadDefinitionText(stream, record.name);
    if (FAILED(hr)) return hr;
    LONG fieldCount = 0;
    if (FAILED(ReadExact(stream, &record.kind, sizeof record.kind)) ||
        FAILED(ReadExact(stream, &record.unique, sizeof record.unique)) ||
        FAILED(ReadExact(stream, &fieldCount, sizeof fieldCount)))
      return E_FAIL;
    // Every text takes at least its 4-byte count.
    if (fieldCount < 0 || !Remains(stream, ULONGLONG(fieldCount) * 4)) return E_FAIL;
    record.fields.clear();
    for (LONG i = 0; i < fieldCount; ++i) {
      String field;
      if (FAILED(hr = ReadDefinitionText(stream, field))) return hr;
      record.fields.push_back(field);
    }
    // The XML part is read for every XML record, so that the records after it stay in step.
    if (record.kind == kXmlIndexRecordKind) {
      if (FAILED(ReadExact(stream, &record.xmlIndexType, sizeof record.xmlIndexType)))
        return E_FAIL;
      if (FAILED(hr = ReadDefinitionText(stream, record.description))) return hr;
    }
    return S_OK;
  });
}

HRESULT WriteDefinitionRecord(IStream* stream, const IndexDefinitionRecord& record) {
  if (!stream) return E_POINTER;
  HRESULT hr = WriteDefinitionText(stream, record.name);
  if (FAILED(hr)) return hr;
  const LONG fieldCount = static_cast<LONG>(record.fields.size());
  if (FAILED(hr = ZyqStreamWrite(stream, &record.kind, sizeof record.kind)) ||
      FAILED(hr = ZyqStreamWrite(stream, &record.unique, sizeof record.unique)) ||
      FAILED(hr = ZyqStreamWrite(stream, &fieldCount, sizeof fieldCount)))
    return hr;
  for (const String& field : record.fields) {
    if (FAILED(hr = WriteDefinitionText(stream, field))) return hr;
  }
  if (record.kind == kXmlIndexRecordKind) {
    if (FAILED(hr = ZyqStreamWrite(stream, &record.xmlIndexType, sizeof record.xmlIndexType)))
      return hr;
    if (FAILED(hr = WriteDefinitionText(stream, record.description))) return hr;
  }
  return S_OK;
}

HRESULT LoadDefinitionsFile(const FileSystemPath& path, IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  return Guarded([&]() -> HRESULT {
    if (!path.Exists()) return E_FAIL;
    File file(path.GetPathName());
    if (!file.Open(TRUE)) return E_FAIL;
    const LONGLONG length = file.GetLengthEx();
    if (length < 0 || length > kMaxFileBytes) return E_FAIL;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (length > 0 && file.Read(bytes.data(), static_cast<DWORD>(length)) != length) return E_FAIL;
    ComPtr<IStream> memory;
    HRESULT hr = CreateMemoryStream(memory.put());
    if (FAILED(hr)) return hr;
    if (length > 0 &&
        FAILED(hr = ZyqStreamWrite(memory.get(), bytes.data(), static_cast<ULONG>(length))))
      return hr;
    if (FAILED(hr = memory->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr))) return hr;
    *stream = memory.detach();
    return S_OK;
  });
}

HRESULT SaveDefinitionsFile(const FileSystemPath& path, IStream* stream) {
  if (!stream) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    STATSTG stat{};
    HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr)) return hr;
    if (stat.cbSize.QuadPart > ULONGLONG(kMaxFileBytes)) return E_FAIL;
    std::vector<uint8_t> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    if (FAILED(hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr))) return hr;
    if (!bytes.empty() &&
        FAILED(hr = ZyqStreamRead(stream, bytes.data(), static_cast<ULONG>(bytes.size()))))
      return hr;
    File file(path.GetPathName());
    if (!file.Create()) return E_FAIL;
    if (!bytes.empty() &&
        file.Write(bytes.data(), static_cast<DWORD>(bytes.size())) != bytes.size())
      return E_FAIL;
    return S_OK;
  });
}

}  // namespace folderstore
