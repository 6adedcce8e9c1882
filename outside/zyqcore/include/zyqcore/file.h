// File: one file on disk with its own position, 64-bit offsets and an optional read-only memory
// mapping. Reads and writes go straight to the system (no buffering of their own).
#pragma once
#include <vector>

#include <zyqcore/api.h>
#include <zyqcore/string.h>

class ZYQ_API File {
 public:
  // Codes of the last failure (GetError), the numbering that the file formats' own layer uses.
  enum Error : int {
    ErrorNone = 0,
    ErrorGeneric = 1,       // also: the file is not open
    ErrorAccessDenied = 2,  // also: the path names a folder
    ErrorNotFound = 3,
    ErrorTooManyOpen = 4,
    ErrorBadSeek = 5,
    ErrorHardIo = 6,
    ErrorDiskFull = 7,
    ErrorNoMemory = 8,
    ErrorSharingViolation = 9,
    ErrorLockViolation = 10,
  };
  enum SeekMethod : int { Begin = 0, Current = 1, End = 2 };

  explicit File(const wchar_t* path);
  explicit File(const String& path) : File(path.c_str()) {}
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens the existing file; an open object is closed first. `binary` and `reserved` are accepted
  // for callers and have no effect. A writer without `share` locks the file against every other
  // open (ErrorSharingViolation); readers, and writers with `share`, only against such a writer.
  // `memoryMap` maps the file for GetMemory. Nonzero on success; on failure 0, with the reason in
  // GetError.
  int Open(BOOL readOnly, int binary = 1, BOOL share = TRUE, BOOL memoryMap = FALSE,
           int reserved = 0);
  // Creates the file (replacing an existing one) open for reading and writing, locked as a writer
  // is by Open with the given share flag. Nonzero on success.
  int Create(BOOL share = TRUE, int reserved = 0);
  void Close();
  // Closes the file and removes it from disk; nonzero on success.
  BOOL Delete();

  // Moves the position (method Begin, Current or End); a position before the start fails.
  BOOL Seek(LONG offset, int method);
  BOOL SeekEx(LONGLONG offset, int method);
  LONGLONG GetPosition() const { return position_; }

  // The bytes moved; fewer than asked is a failure (end of file or an error).
  DWORD Read(void* buffer, DWORD count);
  DWORD Write(const void* buffer, DWORD count);

  // The length; GetLength answers -1 for files of 2 GiB and more (use GetLengthEx).
  LONG GetLength() const;
  LONGLONG GetLengthEx() const;
  // Cuts or extends the file; a length of 0 also moves the position to 0.
  BOOL SetLength(LONGLONG length);
  // Pushes written data to the disk.
  BOOL Flush();

  // A pointer into the mapping at the position, which moves past the bytes given; answers how many
  // of `count` bytes lie there (0 when the file is not mapped or the position is at the end). The
  // pointers stay valid until the file is closed.
  DWORD GetMemory(const BYTE** pointer, DWORD count);

  // Removes the folder with everything in it; nonzero on success (also when it does not exist).
  static BOOL DeleteDirectory(const wchar_t* path);

  BOOL IsOpen() const { return fd_ >= 0; }
  BOOL IsReadOnly() const { return readOnly_; }
  bool IsMemoryMapped() const { return fd_ >= 0 && mapRequested_; }
  int GetError() const { return error_; }
  const String& GetPath() const { return path_; }

 private:
  int OpenWith(int flags, BOOL readOnly, BOOL share, BOOL memoryMap);
  bool Map(LONGLONG length);
  void Unmap();

  struct Mapping {
    void* address;
    size_t length;
  };

  String path_;
  int fd_ = -1;
  BOOL readOnly_ = FALSE;
  bool mapRequested_ = false;
  LONGLONG position_ = 0;
  int error_ = ErrorNone;
  // The current mapping is the last; earlier ones stay until Close so that pointers handed out by
  // GetMemory remain valid when the file grows.
  std::vector<Mapping> mappings_;
};
