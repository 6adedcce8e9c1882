// The one seam between the file formats and the framework's File: a file opened by path with
// 64-bit positions, a read-ahead block and a write-behind block (so that record-by-record access
// does not cost a system call per field), and the File's optional read-only memory mapping.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <platform/api.h>

class File;

namespace pagestore {

class OVIX_EXPORT FileHandle {
 public:
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Opens an existing file; null on failure with the File's error number in *error.
  static std::unique_ptr<FileHandle> Open(const std::wstring& path, bool readOnly, bool share,
                                          bool memoryMap, int* error = nullptr);
  // Creates (or empties) a file for reading and writing.
  static std::unique_ptr<FileHandle> Create(const std::wstring& path, int* error = nullptr);

  bool Seek(int64_t position);
  int64_t Tell() const { return position_; }
  // Bytes read (fewer at the end of the file), -1 on error.
  int64_t Read(void* buffer, int64_t count);
  // True when every byte was written.
  bool Write(const void* buffer, int64_t count);
  int64_t Length() const { return length_; }
  // Cuts or extends the file; the position moves to 0.
  bool SetLength(int64_t length);
  bool Flush();
  // Forgets the read-ahead block and takes the file's length again, so that what other writers
  // wrote since is read (pending writes of this handle go out first).
  bool Refresh();
  // Opens the same path again with other flags (the mapping is dropped).
  bool Reopen(bool readOnly, bool share);
  bool IsReadOnly() const { return readOnly_; }
  bool IsMapped() const;
  // `count` bytes of the mapping at `position`, null when the mapping does not hold them all.
  const uint8_t* Mapped(int64_t position, int64_t count);
  const std::wstring& Path() const { return path_; }

 private:
  FileHandle() = default;
  bool FlushWrites();
  int64_t ReadAt(void* buffer, int64_t count, int64_t position);

  std::wstring path_;
  std::unique_ptr<File> file_;
  bool readOnly_ = true;
  int64_t position_ = 0;
  int64_t length_ = 0;
  std::vector<uint8_t> readBlock_;
  int64_t readStart_ = 0;
  int64_t readCount_ = 0;
  std::vector<uint8_t> writeBlock_;
  int64_t writeStart_ = 0;
  // The whole mapping as the File handed it out, fetched again when the file has grown.
  const uint8_t* mapBase_ = nullptr;
  int64_t mapLength_ = 0;
};

// Text in the process's multibyte encoding (UTF-8) and back; undecodable bytes become U+FFFD.
OVIX_EXPORT std::string ToMultibyte(const std::wstring& text);
OVIX_EXPORT std::wstring FromMultibyte(const std::string& text);
OVIX_EXPORT bool PathExists(const std::wstring& path);
OVIX_EXPORT bool RemovePath(const std::wstring& path);
OVIX_EXPORT bool MovePath(const std::wstring& from, const std::wstring& to);
OVIX_EXPORT bool CopyPath(const std::wstring& from, const std::wstring& to);
// A path in the temporary folder that does not exist yet, its name starting with the prefix.
OVIX_EXPORT std::wstring TemporaryFileName(const std::wstring& prefix,
                                           const std::wstring& extension = L".tmp");

}  // namespace pagestore
