// Files over POSIX descriptors with 64-bit positions, one read-ahead block and one write-behind
// block, and an optional shared mapping for zero-copy reads.
#include <pagestore/FileIo.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagestore {

namespace {

constexpr int64_t kBlock = 65536;

int ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kFileAccessDenied;
    case EMFILE:
    case ENFILE:
      return kFileTooManyOpen;
    case ENOSPC:
      return kFileDiskFull;
    case ENOMEM:
      return kFileNoMemory;
    default:
      return kFileGeneric;
  }
}

void SetError(int* error, int value) {
  if (error) *error = value;
}

}  // namespace

std::string ToMultibyte(const std::wstring& path) {
  std::string out;
  out.reserve(path.size());
  for (wchar_t wc : path) {
    uint32_t c = static_cast<uint32_t>(wc);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring FromMultibyte(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned c = s[i];
    const int extra = c < 0x80 ? 0 : (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2
                      : (c >= 0xF0 && c <= 0xF4) ? 3 : -1;
    uint32_t value = extra <= 0 ? c : (c & (0x3Fu >> extra));
    bool good = extra >= 0 && i + extra < n;
    for (int k = 1; good && k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) good = false;
      else value = (value << 6) | (s[i + k] & 0x3F);
    }
    if (!good) {
      out += L'\uFFFD';
      ++i;
      continue;
    }
    out += static_cast<wchar_t>(value);
    i += extra + 1;
  }
  return out;
}

FileHandle::~FileHandle() {
  FlushWrites();
  Unmap();
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<FileHandle> FileHandle::Open(const std::wstring& path, bool readOnly, bool share,
                                             bool memoryMap, int* error) {
  (void)share;  // sharing between processes is what the operating system gives
  const std::string narrow = ToMultibyte(path);
  const int fd = ::open(narrow.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, ErrorFromErrno(errno));
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    SetError(error, kFileAccessDenied);
    return nullptr;
  }
  std::unique_ptr<FileHandle> f(new FileHandle);
  f->path_ = path;
  f->fd_ = fd;
  f->readOnly_ = readOnly;
  f->length_ = st.st_size;
  f->wantMap_ = memoryMap;
  if (memoryMap) f->MapWhole();
  SetError(error, kFileOk);
  return f;
}

std::unique_ptr<FileHandle> FileHandle::Create(const std::wstring& path, int* error) {
  const std::string narrow = ToMultibyte(path);
  const int fd = ::open(narrow.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, ErrorFromErrno(errno));
    return nullptr;
  }
  std::unique_ptr<FileHandle> f(new FileHandle);
  f->path_ = path;
  f->fd_ = fd;
  f->readOnly_ = false;
  SetError(error, kFileOk);
  return f;
}

bool FileHandle::Reopen(bool readOnly, bool share) {
  (void)share;
  if (!FlushWrites()) return false;
  Unmap();
  const int fd = ::open(ToMultibyte(path_).c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd_);
  fd_ = fd;
  readOnly_ = readOnly;
  readCount_ = 0;
  wantMap_ = false;
  struct stat st;
  if (::fstat(fd_, &st) == 0) length_ = st.st_size;
  return true;
}

bool FileHandle::MapWhole() {
  Unmap();
  if (length_ <= 0) return false;
  void* p = ::mmap(nullptr, static_cast<size_t>(length_), PROT_READ, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) return false;
  map_ = static_cast<uint8_t*>(p);
  mapLength_ = length_;
  return true;
}

void FileHandle::Unmap() {
  if (map_) ::munmap(map_, static_cast<size_t>(mapLength_));
  map_ = nullptr;
  mapLength_ = 0;
}

const uint8_t* FileHandle::Mapped(int64_t position, int64_t count) {
  if (!map_ || position < 0 || count < 0) return nullptr;
  if (position + count > mapLength_) {
    // The file may have grown by writes since it was mapped.
    if (!FlushWrites() || position + count > length_ || !MapWhole()) return nullptr;
  }
  return map_ + position;
}

bool FileHandle::Seek(int64_t position) {
  if (position < 0) return false;
  position_ = position;
  return true;
}

bool FileHandle::FlushWrites() {
  if (writeBlock_.empty()) return true;
  const uint8_t* p = writeBlock_.data();
  int64_t left = static_cast<int64_t>(writeBlock_.size());
  int64_t at = writeStart_;
  while (left > 0) {
    const ssize_t n = ::pwrite(fd_, p, static_cast<size_t>(left), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeBlock_.clear();
      return false;
    }
    p += n;
    at += n;
    left -= n;
  }
  writeBlock_.clear();
  return true;
}

int64_t FileHandle::Read(void* buffer, int64_t count) {
  if (fd_ < 0 || count < 0) return -1;
  if (!FlushWrites()) return -1;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    if (position_ >= readStart_ && position_ < readStart_ + readCount_) {
      const int64_t n = std::min(count - done, readStart_ + readCount_ - position_);
      std::memcpy(out + done, readBlock_.data() + (position_ - readStart_), static_cast<size_t>(n));
      done += n;
      position_ += n;
      continue;
    }
    if (count - done >= kBlock) {
      // Large reads go straight to the caller's buffer.
      const ssize_t n = ::pread(fd_, out + done, static_cast<size_t>(count - done), position_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return done > 0 ? done : -1;
      if (n == 0) break;
      done += n;
      position_ += n;
      continue;
    }
    readBlock_.resize(kBlock);
    const ssize_t n = ::pread(fd_, readBlock_.data(), kBlock, position_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? done : -1;
    readStart_ = position_;
    readCount_ = n;
    if (n == 0) break;
  }
  return done;
}

bool FileHandle::Write(const void* buffer, int64_t count) {
  if (fd_ < 0 || readOnly_ || count < 0) return false;
  if (count == 0) return true;
  // Bytes already read ahead would go stale.
  if (position_ < readStart_ + readCount_ && position_ + count > readStart_) readCount_ = 0;
  const int64_t pending = static_cast<int64_t>(writeBlock_.size());
  if (pending > 0 && position_ != writeStart_ + pending) {
    if (!FlushWrites()) return false;
  }
  if (writeBlock_.empty()) writeStart_ = position_;
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  writeBlock_.insert(writeBlock_.end(), p, p + count);
  position_ += count;
  if (position_ > length_) length_ = position_;
  if (static_cast<int64_t>(writeBlock_.size()) >= kBlock) return FlushWrites();
  return true;
}

bool FileHandle::SetLength(int64_t length) {
  if (fd_ < 0 || readOnly_ || length < 0) return false;
  if (!FlushWrites()) return false;
  Unmap();
  if (::ftruncate(fd_, length) != 0) return false;
  length_ = length;
  position_ = 0;
  readCount_ = 0;
  return true;
}

bool FileHandle::Flush() { return FlushWrites(); }

bool PathExists(const std::wstring& path) {
  struct stat st;
  return ::stat(ToMultibyte(path).c_str(), &st) == 0;
}

bool RemovePath(const std::wstring& path) { return ::unlink(ToMultibyte(path).c_str()) == 0; }

bool MovePath(const std::wstring& from, const std::wstring& to) {
  if (PathExists(to)) return false;
  return ::rename(ToMultibyte(from).c_str(), ToMultibyte(to).c_str()) == 0;
}

bool CopyPath(const std::wstring& from, const std::wstring& to) {
  auto source = FileHandle::Open(from, true, true, false);
  if (!source) return false;
  auto target = FileHandle::Create(to);
  if (!target) return false;
  std::vector<uint8_t> block(kBlock);
  for (;;) {
    const int64_t n = source->Read(block.data(), kBlock);
    if (n < 0) return false;
    if (n == 0) break;
    if (!target->Write(block.data(), n)) return false;
  }
  return target->Flush();
}

std::wstring TemporaryFileName(const std::wstring& prefix, const std::wstring& extension) {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = (dir && *dir) ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  std::wstring wfolder(folder.begin(), folder.end());
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[32];
    std::swprintf(name, 32, L"%08X", static_cast<unsigned>(rd()));
    std::wstring candidate = wfolder + prefix + name + extension;
    if (!PathExists(candidate)) return candidate;
  }
  return std::wstring();
}

}  // namespace pagestore
