// SystemTableTimestamps: the change counters of the system tables in the geodatabase folder's file
// "timestamps": exactly 400 bytes, 100 signed 32-bit little-endian counters, counter n (1 to 100)
// at byte 4 x (n - 1). A new file holds -1 in every counter. A counter rises by one each time its
// system table is released after being written; other processes compare counters to learn whether
// their cached copy of a system table is stale, so the file is read again before every use.
#pragma once
#include <cstdint>
#include <memory>

#include <platform/types.h>
#include <zyqcore/file.h>

namespace folderstore {

class SystemTableTimestamps {
 public:
  static constexpr int kCount = 100;
  static constexpr DWORD kFileSize = kCount * 4;

  SystemTableTimestamps();
  ~SystemTableTimestamps();
  SystemTableTimestamps(const SystemTableTimestamps&) = delete;
  SystemTableTimestamps& operator=(const SystemTableTimestamps&) = delete;

  // Opens the folder's file for reading and writing. Refused access opens it for reading only
  // (read-only, S_OK); a missing file is created (when that fails: read-only, S_FALSE); any other
  // failure leaves no file open, read-only, S_FALSE.
  HRESULT Open(const wchar_t* folder);
  // Creates the folder's file anew with every counter at -1 and makes the timestamps writable.
  HRESULT Create(const wchar_t* folder);
  // Closes the file when one is open. S_OK.
  HRESULT Close();
  // Reads or writes all 400 bytes; E_FAIL for a short transfer or no open file.
  HRESULT Read();
  HRESULT Write();
  // Counter n (1 to 100), read from the file on every call. E_FAIL when no file is open,
  // E_INVALIDARG for a number outside 1 to 100.
  HRESULT GetTimeStamp(int n, LONG& value);
  // Raises counter n by one in the file. E_FAIL when read-only.
  HRESULT IncrementTimeStamp(int n);
  bool IsReadOnly() const { return readOnly_; }

 private:
  std::unique_ptr<File> file_;
  LONG counters_[kCount];
  bool readOnly_ = false;
};

}  // namespace folderstore
