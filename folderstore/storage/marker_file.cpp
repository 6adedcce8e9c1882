// The marker file "gdb": the catalog format and, for old formats, the enciphered database GUID.
#include "storage/marker_file.h"

#include <platform/com_ptr.h>
#include <platform/stream.h>
#include <zyqcore/encrypt.h>
#include <zyqcore/file.h>
#include <zyqcore/file_system_path.h>
#include <zyqcore/guid.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/variant.h>

namespace folderstore {

namespace {

String MarkerPath(const wchar_t* folder) {
  FileSystemPath path(folder);
  path.AppendFile(L"gdb");
  return path.GetPathName();
}

HRESULT FromFileError(const File& file) {
  switch (file.GetError()) {
    case File::ErrorAccessDenied: return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    case File::ErrorNotFound: return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    default: return E_FAIL;
  }
}

// The bytes that a stream holds, from its start.
HRESULT StreamBytes(IStream* stream, std::vector<BYTE>& bytes) {
  STATSTG stat = {};
  HRESULT hr = stream->Stat(&stat, 1);
  if (FAILED(hr)) return hr;
  if (stat.cbSize.QuadPart > MarkerFile::kReadLimit) return E_FAIL;
  bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
  LARGE_INTEGER start = {};
  hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  if (SUCCEEDED(hr)) hr = stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  if (SUCCEEDED(hr) && read != bytes.size()) hr = E_FAIL;
  return hr;
}

}  // namespace

HRESULT MarkerFile::Write(const wchar_t* folder, int32_t format, const GUID& databaseGuid) {
  std::vector<BYTE> bytes(4);
  for (int k = 0; k < 4; ++k)
    bytes[k] = static_cast<BYTE>(static_cast<uint32_t>(format) >> (8 * k));
  if (format <= 3) {
    Variant enciphered;
    HRESULT hr = Encrypt::EncryptString(Guid(databaseGuid).ToString(), &enciphered);
    ComPtr<IStream> stream;
    if (SUCCEEDED(hr)) hr = CreateMemoryStream(stream.put());
    if (SUCCEEDED(hr)) hr = enciphered.Write(stream.get(), false);
    std::vector<BYTE> variant;
    if (SUCCEEDED(hr)) hr = StreamBytes(stream.get(), variant);
    if (FAILED(hr)) return hr;
    bytes.insert(bytes.end(), variant.begin(), variant.end());
  }
  File file(MarkerPath(folder));
  if (!file.Create(FALSE)) return FromFileError(file);
  if (file.Write(bytes.data(), static_cast<DWORD>(bytes.size())) != bytes.size()) {
    const HRESULT hr = FromFileError(file);
    file.Close();
    return FAILED(hr) ? hr : E_FAIL;
  }
  file.Close();
  return S_OK;
}

HRESULT MarkerFile::Load(const wchar_t* folder, std::vector<BYTE>& bytes) {
  File file(MarkerPath(folder));
  if (!file.Open(TRUE, 1, TRUE)) return FromFileError(file);
  const LONGLONG length = file.GetLengthEx();
  const DWORD size = length < 0 ? 0 : static_cast<DWORD>(std::min<LONGLONG>(length, kReadLimit));
  bytes.resize(size);
  const DWORD read = size ? file.Read(bytes.data(), size) : 0;
  file.Close();
  if (read != size) return E_FAIL;
  return S_OK;
}

HRESULT MarkerFile::Parse(const std::vector<BYTE>& bytes, int32_t& format, GUID& databaseGuid) {
  if (bytes.size() < 4) return E_FAIL;
  const int32_t number = static_cast<int32_t>(
      static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
      static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
  // Formats run from 1 to 5; anything else is no marker of a geodatabase this software reads.
  if (number < 1 || number > 5) return E_FAIL;
  GUID guid = GUID_NULL;
  if (number <= 3) {
    ComPtr<IStream> stream;
    HRESULT hr = CreateMemoryStream(stream.put());
    ULONG written = 0;
    if (SUCCEEDED(hr) && bytes.size() > 4)
      hr = stream->Write(bytes.data() + 4, static_cast<ULONG>(bytes.size() - 4), &written);
    LARGE_INTEGER start = {};
    if (SUCCEEDED(hr)) hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    Variant enciphered;
    if (SUCCEEDED(hr)) hr = enciphered.Read(stream.get(), false);
    if (FAILED(hr)) return hr;
    // A text that does not decipher, or that names no GUID, leaves the database GUID null: the
    // GUID only seeds the table GUIDs of the catalog rows, and the geodatabase stays readable.
    String text;
    Guid parsed;
    if (enciphered.vt != VT_EMPTY && SUCCEEDED(Encrypt::DecryptString(enciphered, text)) &&
        parsed.FromString(text)) {
      guid = parsed;
    }
  }
  format = number;
  databaseGuid = guid;
  return S_OK;
}

}  // namespace folderstore
