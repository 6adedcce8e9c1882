// The change counters of the system tables in the file "timestamps".
#include "storage/system_table_timestamps.h"

#include <platform/types.h>
#include <zyqcore/file_system_path.h>

namespace folderstore {

namespace {

constexpr wchar_t kFileName[] = L"timestamps";

String TimestampsPath(const wchar_t* folder) {
  FileSystemPath path(folder);
  path.AppendFile(kFileName);
  return path.GetPathName();
}

HRESULT FromFileError(int error) {
  switch (error) {
    case File::ErrorAccessDenied: return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    case File::ErrorNotFound: return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    default: return E_FAIL;
  }
}

}  // namespace

SystemTableTimestamps::SystemTableTimestamps() {
  for (LONG& counter : counters_) counter = -1;
}

SystemTableTimestamps::~SystemTableTimestamps() { Close(); }

HRESULT SystemTableTimestamps::Open(const wchar_t* folder) {
  Close();
  auto file = std::make_unique<File>(TimestampsPath(folder));
  if (file->Open(FALSE, 1, TRUE)) {
    file_ = std::move(file);
    readOnly_ = false;
    return S_OK;
  }
  switch (file->GetError()) {
    case File::ErrorAccessDenied:
      readOnly_ = true;
      if (file->Open(TRUE, 1, TRUE)) file_ = std::move(file);
      return S_OK;
    case File::ErrorNotFound:
      if (SUCCEEDED(Create(folder))) return S_OK;
      readOnly_ = true;
      return S_FALSE;
    default: readOnly_ = true; return S_FALSE;
  }
}

HRESULT SystemTableTimestamps::Create(const wchar_t* folder) {
  Close();
  auto file = std::make_unique<File>(TimestampsPath(folder));
  if (!file->Create(TRUE)) return FromFileError(file->GetError());
  file_ = std::move(file);
  for (LONG& counter : counters_) counter = -1;
  const HRESULT hr = Write();
  if (FAILED(hr)) return hr;
  readOnly_ = false;
  return S_OK;
}

HRESULT SystemTableTimestamps::Close() {
  if (file_) file_->Close();
  file_.reset();
  return S_OK;
}

HRESULT SystemTableTimestamps::Read() {
  if (!file_) return E_FAIL;
  if (!file_->SeekEx(0, File::Begin)) return FromFileError(file_->GetError());
  BYTE bytes[kFileSize];
  if (file_->Read(bytes, kFileSize) != kFileSize) return E_FAIL;
  for (int i = 0; i < kCount; ++i) {
    const BYTE* b = bytes + 4 * i;
    counters_[i] =
        static_cast<LONG>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                          static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  }
  return S_OK;
}

HRESULT SystemTableTimestamps::Write() {
  if (!file_) return E_FAIL;
  BYTE bytes[kFileSize];
  for (int i = 0; i < kCount; ++i) {
    const uint32_t value = static_cast<uint32_t>(counters_[i]);
    for (int k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<BYTE>(value >> (8 * k));
  }
  if (!file_->SeekEx(0, File::Begin)) return FromFileError(file_->GetError());
  if (file_->Write(bytes, kFileSize) != kFileSize) return E_FAIL;
  return S_OK;
}

HRESULT SystemTableTimestamps::GetTimeStamp(int n, LONG& value) {
  if (!file_) return E_FAIL;
  if (n < 1 || n > kCount) return E_INVALIDARG;
  const HRESULT hr = Read();
  if (FAILED(hr)) return hr;
  value = counters_[n - 1];
  return S_OK;
}

HRESULT SystemTableTimestamps::IncrementTimeStamp(int n) {
  if (readOnly_ || !file_) return E_FAIL;
  if (n < 1 || n > kCount) return E_INVALIDARG;
  HRESULT hr = Read();
  if (FAILED(hr)) return hr;
  counters_[n - 1] = static_cast<LONG>(static_cast<uint32_t>(counters_[n - 1]) + 1u);
  return Write();
}

}  // namespace folderstore
