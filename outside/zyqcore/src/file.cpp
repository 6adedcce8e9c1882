#include <zyqcore/file.h>

#include <cerrno>
#include <fcntl.h>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int ErrorFromErrno(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return File::ErrorAccessDenied;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return File::ErrorNotFound;
    case EMFILE:
    case ENFILE: return File::ErrorTooManyOpen;
    case EINVAL:
    case ESPIPE:
    case EOVERFLOW: return File::ErrorBadSeek;
    case EIO: return File::ErrorHardIo;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return File::ErrorDiskFull;
    case ENOMEM: return File::ErrorNoMemory;
    case EWOULDBLOCK: return File::ErrorSharingViolation;
    default: return File::ErrorGeneric;
  }
}

}  // namespace

File::File(const wchar_t* path) : path_(path) {}

File::~File() { Close(); }

int File::OpenWith(int flags, BOOL readOnly, BOOL share, BOOL memoryMap) {
  Close();
  const std::string path = path_.ToMultiByte();
  if (path.empty()) {
    error_ = ErrorNotFound;
    return 0;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error_ = ErrorFromErrno(errno);
    return 0;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    error_ = ErrorAccessDenied;
    return 0;
  }
  // Sharing: an unshared writer excludes every other open; readers and shared writers exclude only
  // an unshared writer.
  const bool exclusive = !readOnly && !share;
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    error_ = errno == EWOULDBLOCK ? ErrorSharingViolation : ErrorFromErrno(errno);
    ::close(fd);
    return 0;
  }
  fd_ = fd;
  readOnly_ = readOnly;
  mapRequested_ = memoryMap != FALSE;
  position_ = 0;
  error_ = ErrorNone;
  return 1;
}

int File::Open(BOOL readOnly, int, BOOL share, BOOL memoryMap, int) {
  return OpenWith(readOnly ? O_RDONLY : O_RDWR, readOnly, share, memoryMap);
}

int File::Create(BOOL share, int) {
  return OpenWith(O_RDWR | O_CREAT | O_TRUNC, FALSE, share, FALSE);
}

void File::Close() {
  Unmap();
  if (fd_ >= 0) {
    ::close(fd_);  // also drops the lock
    fd_ = -1;
  }
  readOnly_ = FALSE;
  mapRequested_ = false;
  position_ = 0;
}

BOOL File::Delete() {
  Close();
  const std::string path = path_.ToMultiByte();
  if (path.empty() || ::unlink(path.c_str()) != 0) {
    error_ = path.empty() ? ErrorNotFound : ErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL File::Seek(LONG offset, int method) { return SeekEx(offset, method); }

BOOL File::SeekEx(LONGLONG offset, int method) {
  if (fd_ < 0) {
    error_ = ErrorGeneric;
    return FALSE;
  }
  LONGLONG base = 0;
  switch (method) {
    case Begin: base = 0; break;
    case Current: base = position_; break;
    case End: base = GetLengthEx(); break;
    default: error_ = ErrorBadSeek; return FALSE;
  }
  if (base < 0 || (offset < 0 && base + offset < 0) ||
      (offset > 0 && base > std::numeric_limits<LONGLONG>::max() - offset)) {
    error_ = ErrorBadSeek;
    return FALSE;
  }
  position_ = base + offset;
  return TRUE;
}

DWORD File::Read(void* buffer, DWORD count) {
  if (fd_ < 0) {
    error_ = ErrorGeneric;
    return 0;
  }
  if (!buffer) return 0;
  auto* out = static_cast<BYTE*>(buffer);
  DWORD done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, out + done, count - done, position_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = ErrorFromErrno(errno);
      break;
    }
    if (n == 0) break;  // end of file
    done += static_cast<DWORD>(n);
    position_ += n;
  }
  return done;
}

DWORD File::Write(const void* buffer, DWORD count) {
  if (fd_ < 0) {
    error_ = ErrorGeneric;
    return 0;
  }
  if (readOnly_) {
    error_ = ErrorAccessDenied;
    return 0;
  }
  if (!buffer) return 0;
  const auto* in = static_cast<const BYTE*>(buffer);
  DWORD done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(fd_, in + done, count - done, position_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? ErrorFromErrno(errno) : ErrorDiskFull;
      break;
    }
    done += static_cast<DWORD>(n);
    position_ += n;
  }
  return done;
}

LONG File::GetLength() const {
  const LONGLONG length = GetLengthEx();
  return length > std::numeric_limits<LONG>::max() ? -1 : static_cast<LONG>(length);
}

LONGLONG File::GetLengthEx() const {
  if (fd_ < 0) return -1;
  struct stat st {};
  return ::fstat(fd_, &st) == 0 ? static_cast<LONGLONG>(st.st_size) : -1;
}

BOOL File::SetLength(LONGLONG length) {
  if (fd_ < 0) {
    error_ = ErrorGeneric;
    return FALSE;
  }
  if (readOnly_ || length < 0) {
    error_ = readOnly_ ? ErrorAccessDenied : ErrorBadSeek;
    return FALSE;
  }
  // A mapping reaching past the new end would fault when read: drop it (cutting a file ends the
  // life of the pointers that GetMemory handed out).
  if (!mappings_.empty() && static_cast<LONGLONG>(mappings_.back().length) > length) Unmap();
  if (::ftruncate(fd_, length) != 0) {
    error_ = ErrorFromErrno(errno);
    return FALSE;
  }
  if (length == 0) position_ = 0;
  return TRUE;
}

BOOL File::Flush() {
  if (fd_ < 0) {
    error_ = ErrorGeneric;
    return FALSE;
  }
  if (readOnly_) return TRUE;
  if (::fdatasync(fd_) != 0) {
    error_ = ErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

bool File::Map(LONGLONG length) {
  if (length <= 0 || static_cast<unsigned long long>(length) > std::numeric_limits<size_t>::max())
    return false;
  void* address = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fd_, 0);
  if (address == MAP_FAILED) {
    error_ = ErrorFromErrno(errno);
    return false;
  }
  mappings_.push_back({address, static_cast<size_t>(length)});
  return true;
}

void File::Unmap() {
  for (const auto& m : mappings_) ::munmap(m.address, m.length);
  mappings_.clear();
}

DWORD File::GetMemory(const BYTE** pointer, DWORD count) {
  if (pointer) *pointer = nullptr;
  if (!pointer || !IsMemoryMapped() || position_ < 0) return 0;
  const LONGLONG length = GetLengthEx();
  if (position_ >= length) return 0;
  // Map (again) when the file has grown past the current mapping.
  const LONGLONG want = std::min<LONGLONG>(length, position_ + count);
  if (mappings_.empty() || static_cast<LONGLONG>(mappings_.back().length) < want) {
    if (!Map(length)) return 0;
  }
  const Mapping& m = mappings_.back();
  const LONGLONG available = std::min<LONGLONG>(static_cast<LONGLONG>(m.length) - position_, count);
  if (available <= 0) return 0;
  *pointer = static_cast<const BYTE*>(m.address) + position_;
  position_ += available;
  return static_cast<DWORD>(available);
}

BOOL File::DeleteDirectory(const wchar_t* path) {
  if (!path || !*path) return FALSE;
  std::error_code error;
  std::filesystem::remove_all(String(path).ToMultiByte(), error);
  return error ? FALSE : TRUE;
}
