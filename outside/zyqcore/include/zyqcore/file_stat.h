// FileStat: what the system knows of a file: its size, its three file times and the access that
// the process has to it.
#pragma once
#include <cstdint>

#include <zyqcore/api.h>

class ZYQ_API FileStat {
 public:
  // The file's kinds of time: last access, last modification, last status change.
  enum TimeKind : int { LastAccess = 0, LastModification = 1, LastStatusChange = 2 };

  // Reads the file's status; IsValid tells whether it could be read.
  explicit FileStat(const wchar_t* path);

  bool IsValid() const { return valid_; }
  uint64_t GetSize() const { return size_; }
  // The time of that kind in nanoseconds since 1970-01-01 UTC; false for another kind or an
  // invalid status.
  bool GetFileTime(int kind, int64_t* time) const;
  // The access the process has: 4 reading, 2 writing, 6 both, 0 none.
  int GetFileMode() const { return mode_; }

 private:
  bool valid_ = false;
  uint64_t size_ = 0;
  int64_t times_[3] = {0, 0, 0};
  int mode_ = 0;
};
