#include <zyqcore/file_stat.h>

#include <sys/stat.h>
#include <unistd.h>

#include <zyqcore/string.h>

namespace {

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + static_cast<int64_t>(t.tv_nsec);
}

}  // namespace

FileStat::FileStat(const wchar_t* path) {
  std::string narrow = String(path ? path : L"").ToMultiByte();
  struct stat info;
  if (narrow.empty() || stat(narrow.c_str(), &info) != 0) return;
  valid_ = true;
  size_ = static_cast<uint64_t>(info.st_size);
  times_[LastAccess] = Nanoseconds(info.st_atim);
  times_[LastModification] = Nanoseconds(info.st_mtim);
  times_[LastStatusChange] = Nanoseconds(info.st_ctim);
  mode_ = (access(narrow.c_str(), R_OK) == 0 ? 4 : 0) | (access(narrow.c_str(), W_OK) == 0 ? 2 : 0);
}

bool FileStat::GetFileTime(int kind, int64_t* time) const {
  if (!valid_ || kind < LastAccess || kind > LastStatusChange || !time) return false;
  *time = times_[kind];
  return true;
}
