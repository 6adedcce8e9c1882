#include "registry/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "registry/registry_text.h"

namespace platform::registry {

namespace {

// Appended lines may grow to this much beyond twice the rewritten size before the next rewrite.
constexpr off_t kAppendAllowance = 64 * 1024;
// A header line is far shorter than this.
constexpr size_t kHeaderLimit = 256;

LONG ReadError(int error) {
  return (error == EACCES || error == EPERM) ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
}

LONG WriteError(int error) {
  return (error == EACCES || error == EPERM || error == EROFS) ? ERROR_ACCESS_DENIED
                                                               : ERROR_CANTWRITE;
}

uint64_t NewGeneration() {
  uint64_t value = 0;
  if (getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) return value;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<uint64_t>(now) ^ (static_cast<uint64_t>(getpid()) << 40);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads `length` bytes at `offset`; false when the file ends before or the read fails.
bool ReadAt(int fd, off_t offset, size_t length, std::string* text) {
  text->resize(length);
  size_t done = 0;
  while (done < length) {
    const ssize_t n =
        pread(fd, text->data() + done, length - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The generation named by the file's header line and the length of that line with its newline.
bool ReadHeader(int fd, off_t fileSize, std::string_view rootName, uint64_t* generation,
                size_t* length) {
  std::string head;
  if (!ReadAt(fd, 0, static_cast<size_t>(std::min<off_t>(fileSize, kHeaderLimit)), &head))
    return false;
  const size_t end = head.find('\n');
  if (end == std::string::npos) return false;
  *length = end + 1;
  return ParseHeaderLine(std::string_view(head).substr(0, end), rootName, generation);
}

// A lock on the registry's lock file, held for the object's life.
class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing the only descriptor releases the lock
  }

  // Opened afresh for every lock: a descriptor inherited across fork would share its lock with the
  // parent's.
  LONG Acquire(const std::string& path, int operation) {
    if (fd_ >= 0) close(fd_);
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS)) {
      const int error = errno;  // a lock file that exists can still be locked for reading
      fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd_ < 0) return WriteError(error);
    }
    if (fd_ < 0) return WriteError(errno);
    while (flock(fd_, operation) != 0) {
      if (errno != EINTR) return WriteError(errno);
    }
    return ERROR_SUCCESS;
  }

 private:
  int fd_ = -1;
};

// An open file descriptor closed with the object.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

RegistryStore::RegistryStore(std::string folder, std::string rootName)
    : folder_(std::move(folder)),
      rootName_(std::move(rootName)),
      filePath_(folder_ + "/" + rootName_ + ".reg"),
      lockPath_(folder_ + "/" + rootName_ + ".lock"),
      tempPath_(folder_ + "/" + rootName_ + ".reg.new"),
      tree_(std::make_unique<RegistryNode>(std::wstring())) {}

RegistryStore::Identity RegistryStore::IdentityOf(const struct stat& st) {
  return Identity{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool RegistryStore::SameIdentity(const Identity& a, const Identity& b) {
  if (!a.exists || !b.exists) return a.exists == b.exists;
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

void RegistryStore::Forget() {
  current_ = false;
  seen_ = Identity{};
}

LONG RegistryStore::Refresh() {
  if (current_) {
    struct stat st;
    Identity now;
    if (stat(filePath_.c_str(), &st) == 0)
      now = IdentityOf(st);
    else if (errno != ENOENT)
      return ReadError(errno);
    if (SameIdentity(now, seen_)) return ERROR_SUCCESS;
  }
  // Without a lock file (a folder not yet made, or one this process may not write) there is no
  // writer to wait for, or none that can be held off: read as things stand.
  FileLock lock;
  if (access(folder_.c_str(), F_OK) == 0) lock.Acquire(lockPath_, LOCK_SH);
  return RefreshLocked();
}

LONG RegistryStore::RefreshLocked() {
  FileHandle file(open(filePath_.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno != ENOENT) return ReadError(errno);
    if (!current_ || seen_.exists) tree_ = std::make_unique<RegistryNode>(std::wstring());
    seen_ = Identity{};
    generation_ = 0;
    rewrittenSize_ = 0;
    current_ = true;
    return ERROR_SUCCESS;
  }
  struct stat st;
  if (fstat(file.get(), &st) != 0) return ReadError(errno);
  const Identity id = IdentityOf(st);
  if (current_ && SameIdentity(id, seen_)) return ERROR_SUCCESS;
  // A file that only grew since it was read is the same file with lines appended; the header's
  // generation tells it from a rewritten file that happens to reuse the inode.
  uint64_t generation = 0;
  size_t headerLength = 0;
  if (current_ && seen_.exists && id.device == seen_.device && id.inode == seen_.inode &&
      id.size > seen_.size &&
      ReadHeader(file.get(), id.size, rootName_, &generation, &headerLength) &&
      generation == generation_) {
    return ReadAppended(file.get(), id);
  }
  return ReadWhole(file.get(), id);
}

LONG RegistryStore::ReadAppended(int fd, const Identity& id) {
  std::string text;
  if (!ReadAt(fd, seen_.size, static_cast<size_t>(id.size - seen_.size), &text)) {
    Forget();
    return ERROR_CANTREAD;
  }
  if (!ApplyText(text, *tree_)) {
    Forget();
    return ERROR_BADDB;
  }
  seen_ = id;
  return ERROR_SUCCESS;
}

LONG RegistryStore::ReadWhole(int fd, const Identity& id) {
  Forget();
  uint64_t generation = 0;
  size_t headerLength = 0;
  if (!ReadHeader(fd, id.size, rootName_, &generation, &headerLength)) return ERROR_BADDB;
  std::string text;
  if (!ReadAt(fd, 0, static_cast<size_t>(id.size), &text)) return ERROR_CANTREAD;
  auto tree = std::make_unique<RegistryNode>(std::wstring());
  if (!ApplyText(std::string_view(text).substr(headerLength), *tree)) return ERROR_BADDB;
  tree_ = std::move(tree);
  seen_ = id;
  generation_ = generation;
  rewrittenSize_ = id.size;
  current_ = true;
  return ERROR_SUCCESS;
}

LONG RegistryStore::Write(const Change& change) {
  FileLock lock;
  LONG result = lock.Acquire(lockPath_, LOCK_EX);
  if (result != ERROR_SUCCESS) {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    result = lock.Acquire(lockPath_, LOCK_EX);
  }
  if (result == ERROR_SUCCESS) result = RefreshLocked();
  if (result != ERROR_SUCCESS) return result;
  try {
    std::string record;
    result = change(*tree_, &record);
    if (result != ERROR_SUCCESS || record.empty()) return result;
    result = Append(record);
  } catch (...) {
    Forget();  // the change may be half made in the tree: read the file again
    throw;
  }
  if (result != ERROR_SUCCESS) {
    Forget();  // the tree holds a change the file does not: read it again
    return result;
  }
  if (seen_.size > 2 * rewrittenSize_ + kAppendAllowance) Rewrite();
  return ERROR_SUCCESS;
}

LONG RegistryStore::Append(const std::string& record) {
  FileHandle file(open(filePath_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (file.get() < 0) return WriteError(errno);
  struct stat st;
  if (fstat(file.get(), &st) != 0) return WriteError(errno);
  const off_t before = st.st_size;
  std::string text;
  if (before == 0) {
    generation_ = NewGeneration();
    text = HeaderLine(rootName_, generation_);
  }
  text += record;
  if (!WriteAll(file.get(), text)) {
    const LONG result = WriteError(errno);
    // Leave the file as it was: a partial line would make it unreadable.
    if (before == 0) {
      unlink(filePath_.c_str());
    } else if (ftruncate(file.get(), before) != 0) {
      return ERROR_CANTWRITE;
    }
    return result;
  }
  if (fstat(file.get(), &st) != 0) return WriteError(errno);
  seen_ = IdentityOf(st);
  if (before == 0) rewrittenSize_ = 0;
  return ERROR_SUCCESS;
}

void RegistryStore::Rewrite() {
  const uint64_t generation = NewGeneration();
  std::string text = HeaderLine(rootName_, generation);
  AppendTree(&text, *tree_);
  struct stat st;
  bool written = false;
  {
    FileHandle file(open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    written = file.get() >= 0 && WriteAll(file.get(), text) && fdatasync(file.get()) == 0 &&
              fstat(file.get(), &st) == 0;
  }
  // A failed rewrite loses nothing: the appended file still holds every change.
  if (!written || rename(tempPath_.c_str(), filePath_.c_str()) != 0) {
    unlink(tempPath_.c_str());
    return;
  }
  seen_ = IdentityOf(st);
  generation_ = generation;
  rewrittenSize_ = st.st_size;
}

}  // namespace platform::registry
