// Buffered access over the framework's File: one read-ahead block and one write-behind block.
#include <pagestore/file_io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <pagestore/unicode_text.h>
#include <platform/files.h>
#include <zyqcore/file.h>
#include <zyqcore/file_system_path.h>

namespace pagestore {

namespace {

constexpr int64_t kBlock = 65536;
// What a read that does not continue the block before it reads ahead: a record read by its ID
// somewhere in the file needs its own bytes, not the next 64 kB.
constexpr int64_t kRandomBlock = 4096;

}  // namespace

std::string ToMultibyte(const std::wstring& path) {
  std::string out(unicode::Utf8Length(path.data(), path.size()), '\0');
  unicode::ToUtf8(path.data(), path.size(), reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

std::wstring FromMultibyte(const std::string& text) {
  std::wstring out(text.size(), L'\0');
  out.resize(
      unicode::FromUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out.data()));
  return out;
}

FileHandle::~FileHandle() {
  if (file_) {
    FlushWrites();
    file_->Close();
  }
}

std::unique_ptr<FileHandle> FileHandle::Open(const std::wstring& path, bool readOnly, bool share,
                                             bool memoryMap, int* error) {
  auto file = std::make_unique<File>(path.c_str());
  if (!file->Open(readOnly ? TRUE : FALSE, 1, share ? TRUE : FALSE, memoryMap ? TRUE : FALSE, 0)) {
    if (error) *error = file->GetError();
    return nullptr;
  }
  std::unique_ptr<FileHandle> f(new FileHandle);
  f->path_ = path;
  f->readOnly_ = readOnly;
  f->length_ = file->GetLengthEx();
  f->file_ = std::move(file);
  if (error) *error = File::ErrorNone;
  return f;
}

std::unique_ptr<FileHandle> FileHandle::Create(const std::wstring& path, int* error) {
  auto file = std::make_unique<File>(path.c_str());
  if (!file->Create(TRUE, 0)) {
    if (error) *error = file->GetError();
    return nullptr;
  }
  std::unique_ptr<FileHandle> f(new FileHandle);
  f->path_ = path;
  f->readOnly_ = false;
  f->file_ = std::move(file);
  if (error) *error = File::ErrorNone;
  return f;
}

bool FileHandle::Reopen(bool readOnly, bool share) {
  if (!FlushWrites()) return false;
  file_->Close();
  readCount_ = 0;
  mapBase_ = nullptr;
  mapLength_ = 0;
  if (!file_->Open(readOnly ? TRUE : FALSE, 1, share ? TRUE : FALSE, FALSE, 0)) return false;
  readOnly_ = readOnly;
  length_ = file_->GetLengthEx();
  return true;
}

bool FileHandle::IsMapped() const { return file_ && file_->IsMemoryMapped(); }

const uint8_t* FileHandle::Mapped(int64_t position, int64_t count) {
  if (!IsMapped() || position < 0 || count < 0 || position > length_ || count > length_ - position)
    return nullptr;
  if (position + count > mapLength_) {
    if (!FlushWrites() || !file_->SeekEx(0, File::Begin) || length_ > UINT32_MAX) return nullptr;
    const BYTE* base = nullptr;
    const DWORD n = file_->GetMemory(&base, static_cast<DWORD>(length_));
    if (n != length_ || !base) return nullptr;
    mapBase_ = base;
    mapLength_ = length_;
  }
  return mapBase_ + position;
}

bool FileHandle::Seek(int64_t position) {
  if (position < 0) return false;
  position_ = position;
  return true;
}

bool FileHandle::FlushWrites() {
  if (writeBlock_.empty()) return true;
  const bool ok = file_->SeekEx(writeStart_, File::Begin) &&
                  file_->Write(writeBlock_.data(), static_cast<DWORD>(writeBlock_.size())) ==
                      writeBlock_.size();
  writeBlock_.clear();
  return ok;
}

int64_t FileHandle::ReadAt(void* buffer, int64_t count, int64_t position) {
  if (position >= length_) return 0;
  count = std::min(count, length_ - position);
  if (!file_->SeekEx(position, File::Begin)) return -1;
  return file_->Read(buffer, static_cast<DWORD>(count));
}

int64_t FileHandle::Read(void* buffer, int64_t count) {
  if (!file_ || count < 0) return -1;
  // Most reads of records and index entries lie inside the block read ahead.
  if (writeBlock_.empty() && position_ >= readStart_ &&
      position_ + count <= readStart_ + readCount_) {
    std::memcpy(buffer, readBlock_.data() + (position_ - readStart_), static_cast<size_t>(count));
    position_ += count;
    return count;
  }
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
      const int64_t n = ReadAt(out + done, std::min<int64_t>(count - done, INT32_MAX), position_);
      if (n < 0) return done > 0 ? done : -1;
      if (n == 0) break;
      done += n;
      position_ += n;
      continue;
    }
    // Reading on from the end of the block reads the next 64 kB ahead; a jump elsewhere reads
    // what it asks for, from a page at least.
    const bool onward = position_ == readStart_ + readCount_;
    const int64_t block = onward ? kBlock : std::max(kRandomBlock, count - done);
    readBlock_.resize(kBlock);
    const int64_t n = ReadAt(readBlock_.data(), block, position_);
    if (n < 0) return done > 0 ? done : -1;
    readStart_ = position_;
    readCount_ = n;
    if (n == 0) break;
  }
  return done;
}

bool FileHandle::Write(const void* buffer, int64_t count) {
  if (!file_ || readOnly_ || count < 0) return false;
  if (count == 0) return true;
  // Bytes already read ahead would go stale.
  if (position_ < readStart_ + readCount_ && position_ + count > readStart_) readCount_ = 0;
  // A write that starts inside the pending block or right after it joins the block, where it
  // overwrites what it covers as it would in the file: a record rewritten after a trailing
  // marker costs no system call.
  const int64_t pending = static_cast<int64_t>(writeBlock_.size());
  if (pending > 0 && (position_ < writeStart_ || position_ > writeStart_ + pending)) {
    if (!FlushWrites()) return false;
  }
  if (writeBlock_.empty()) writeStart_ = position_;
  const size_t at = static_cast<size_t>(position_ - writeStart_);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  const size_t over = std::min(static_cast<size_t>(count), writeBlock_.size() - at);
  if (over > 0) std::memcpy(writeBlock_.data() + at, bytes, over);
  writeBlock_.insert(writeBlock_.end(), bytes + over, bytes + count);
  position_ += count;
  if (position_ > length_) length_ = position_;
  if (static_cast<int64_t>(writeBlock_.size()) >= kBlock) return FlushWrites();
  return true;
}

bool FileHandle::SetLength(int64_t length) {
  if (!file_ || readOnly_ || length < 0) return false;
  if (!FlushWrites()) return false;
  if (!file_->SetLength(length)) return false;
  mapBase_ = nullptr;
  mapLength_ = 0;
  length_ = length;
  position_ = 0;
  readCount_ = 0;
  return true;
}

bool FileHandle::Flush() { return FlushWrites(); }

bool FileHandle::Refresh() {
  if (!file_ || !FlushWrites()) return false;
  readCount_ = 0;
  const int64_t length = file_->GetLengthEx();
  if (length < 0) return false;
  length_ = length;
  return true;
}

bool PathExists(const std::wstring& path) { return FileExists(path.c_str()) != FALSE; }

bool RemovePath(const std::wstring& path) { return std::remove(ToMultibyte(path).c_str()) == 0; }

bool MovePath(const std::wstring& from, const std::wstring& to) {
  if (PathExists(to)) return false;
  return std::rename(ToMultibyte(from).c_str(), ToMultibyte(to).c_str()) == 0;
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
  wchar_t folder[4096];
  const DWORD n = GetTempPathW(4096, folder);
  if (n == 0 || n >= 4096) return std::wstring();
  return GenerateFileName(folder, prefix.c_str(), extension.c_str()).str();
}

}  // namespace pagestore
