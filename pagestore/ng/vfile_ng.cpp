#include <pagestore/vfile_ng.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include <pagestore/endian.h>
#include <pagestore/file_io.h>
#include <pagestore/free_list.h>
#include <pagestore/vfile_ng_index.h>
#include <zyqcore/file.h>

#include "file_read.h"

namespace pagestore {

namespace {
constexpr int32_t kGeneric = 1;
constexpr int32_t kReadOnlyFile = 2;
constexpr int32_t kTempCreateFailed = 4;
constexpr int32_t kOutOfRange = 5;
constexpr int32_t kDamaged = 6;
constexpr int32_t kNotOpen = 8;
constexpr int32_t kIoError = File::ErrorHardIo;

void StoreI64(uint8_t* p, int64_t v) {
  for (int i = 0; i < 8; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}
int64_t LoadI64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int64_t>(v);
}

// Splits a path into everything before the extension's dot and the extension (with its dot).
void SplitExtension(const std::wstring& path, std::wstring& stem, std::wstring& extension) {
  size_t slash = path.find_last_of(L'/');
  size_t dot = path.find_last_of(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) {
    stem = path;
    extension.clear();
  } else {
    stem = path.substr(0, dot);
    extension = path.substr(dot);
  }
}

std::wstring WithBaseSuffix(const std::wstring& path, const std::wstring& suffix) {
  std::wstring stem, extension;
  SplitExtension(path, stem, extension);
  return stem + suffix + extension;
}

// Moves the three files of a record file; on failure moves back what was moved.
bool MoveRecordFiles(const std::wstring& from, const std::wstring& to) {
  std::wstring fromIndex = VFileNGIndex::S_IndexPath(from), toIndex = VFileNGIndex::S_IndexPath(to);
  std::wstring fromList = FreeList::ListPath(from), toList = FreeList::ListPath(to);
  if (!MovePath(from, to)) return false;
  if (!MovePath(fromIndex, toIndex)) {
    MovePath(to, from);
    return false;
  }
  if (PathExists(fromList) && !MovePath(fromList, toList)) {
    MovePath(toIndex, fromIndex);
    MovePath(to, from);
    return false;
  }
  return true;
}

void RemoveRecordFiles(const std::wstring& path) {
  RemovePath(path);
  RemovePath(VFileNGIndex::S_IndexPath(path));
  RemovePath(FreeList::ListPath(path));
}
}  // namespace

VFileNG::VFileNG(const wchar_t* path)
    : path_(path ? path : L""), index_(std::make_unique<VFileNGIndex>(path_.c_str())) {
  maxLength_ = GetMaxDatafileLength(header_.pointerWidth);
}

VFileNG::~VFileNG() { Close(false); }

int64_t VFileNG::GetMaxDatafileLength(int width) {
  switch (width) {
    case 4: return int64_t{1} << 32;
    case 5: return int64_t{1} << 40;
    case 6: return int64_t{1} << 48;
    case 7: return int64_t{1} << 56;
    default: return 0;
  }
}

std::wstring VFileNG::ReplaceExtension(const std::wstring& path, const std::wstring& extension) {
  std::wstring stem, old;
  SplitExtension(path, stem, old);
  return stem + L"." + extension;
}

bool VFileNG::IsMemoryMapped() const { return file_ && file_->IsMapped(); }

bool VFileNG::ReadHeader() {
  uint8_t b[kHeaderSize];
  if (!file_->Seek(0)) {
    lastError = File::ErrorBadSeek;
    return false;
  }
  if (file_->Read(b, kHeaderSize) != kHeaderSize) {
    lastError = kDamaged;
    return false;
  }
  FileHeader h;
  h.version = LoadI32(b, false);
  h.recordCount = LoadI32(b + 4, false);
  h.largestRecord = LoadI32(b + 8, false);
  h.pointerWidth = LoadI32(b + 12, false);
  h.freeBytes = LoadI64(b + 16);
  h.endOfData = LoadI64(b + 24);
  h.userHeaderPosition = LoadI64(b + 32);
  if (h.version > cCurVers && h.version != c_vfile_marker) {
    lastError = kGeneric;
    return false;
  }
  // A width beyond 8 bytes cannot be a position; the record header of version 1 holds one.
  if (h.pointerWidth < 1 || h.pointerWidth > 8) {
    lastError = kDamaged;
    return false;
  }
  // Older versions do not keep the end of data; and no new block may ever start inside the bytes
  // the file already holds, whatever a damaged header says.
  if (h.version < 3 || h.endOfData < file_->Length() || h.endOfData < kHeaderSize)
    h.endOfData = file_->Length();
  header_ = h;
  recordHeaderSize_ = header_.version == 1 ? 4 + header_.pointerWidth : 4;
  maxLength_ = GetMaxDatafileLength(header_.pointerWidth);
  if (header_.freeBytes > 0) hasFreeSpace_ = true;
  if (header_.freeBytes == 0) hasFreeSpace_ = false;
  cachedPosition_ = -1;
  return true;
}

bool VFileNG::WriteHeader() {
  if (!file_) {
    lastError = kNotOpen;
    return false;
  }
  uint8_t b[kHeaderSize];
  StoreI32(b, header_.version, false);
  StoreI32(b + 4, header_.recordCount, false);
  StoreI32(b + 8, header_.largestRecord, false);
  StoreI32(b + 12, header_.pointerWidth, false);
  StoreI64(b + 16, header_.freeBytes);
  StoreI64(b + 24, header_.endOfData);
  StoreI64(b + 32, header_.userHeaderPosition);
  // Every change ends with the header: pushing the writes out here makes a failure show in the
  // operation that caused it, and lets other readers of the shared file see the change.
  if (!file_->Seek(0) || !file_->Write(b, kHeaderSize) || !file_->Flush()) {
    lastError = kIoError;
    return false;
  }
  return true;
}

bool VFileNG::ReadRecordHeader(int64_t position) {
  if (position == cachedPosition_ && position >= 0) return true;
  RecordHeader h;
  if (!ReadRecordHeader(position, h)) {
    cachedPosition_ = -1;
    return false;
  }
  cachedPosition_ = position;
  cachedHeader_ = h;
  return true;
}

bool VFileNG::ReadRecordHeader(int64_t position, RecordHeader& header) {
  uint8_t b[12] = {};
  if (position < kHeaderSize ||
      ReadAtPosition(*file_, position, b, recordHeaderSize_) != recordHeaderSize_) {
    lastError = kIoError;
    return false;
  }
  header.length = LoadI32(b, false);
  header.recordNumber = 0;
  for (int i = recordHeaderSize_ - 1; i >= 4; --i)
    header.recordNumber = (header.recordNumber << 8) | b[i];
  return true;
}

bool VFileNG::WriteRecordHeader(int64_t position, RecordHeader& header) {
  uint8_t b[12] = {};
  StoreI32(b, header.length, false);
  uint64_t n = static_cast<uint64_t>(header.recordNumber);
  for (int i = 4; i < recordHeaderSize_; ++i, n >>= 8) b[i] = static_cast<uint8_t>(n);
  if (position == cachedPosition_) cachedHeader_ = header;
  if (!file_->Seek(position) || !file_->Write(b, recordHeaderSize_)) {
    if (position == cachedPosition_) cachedPosition_ = -1;
    lastError = kIoError;
    return false;
  }
  return true;
}

bool VFileNG::IsValidFilePosition(int64_t position, int length) const {
  return position >= kHeaderSize && length >= 0 && position < maxLength_ &&
         position + recordHeaderSize_ + length < maxLength_;
}

bool VFileNG::EnsureFreeList() {
  if (!freeList_) freeList_ = std::make_unique<FreeList>(path_.c_str(), width_);
  return true;
}

int64_t VFileNG::GetFreeDataBlock(int size) {
  int64_t position = 0;
  if (header_.version > 2) {
    EnsureFreeList();
    if (FAILED(freeList_->GetBlock(size, position))) position = 0;
  }
  if (position > 0) {
    // The list is only a hint: the place must be a free block of the data file large enough.
    RecordHeader h;
    bool usable = IsValidFilePosition(position, 0) && ReadRecordHeader(position, h) &&
                  h.length < 0 && int64_t{recordHeaderSize_} - h.length >= size &&
                  position + recordHeaderSize_ - int64_t{h.length} <= header_.endOfData;
    if (usable) {
      int64_t remaining = int64_t{recordHeaderSize_} - h.length - size;
      if (remaining > recordHeaderSize_) {
        RecordHeader free{static_cast<int32_t>(recordHeaderSize_ - remaining), 0};
        WriteRecordHeader(position + size, free);
      }
      header_.freeBytes -= size;
      if (header_.freeBytes < 0) header_.freeBytes = 0;
      if (cachedPosition_ == position) cachedPosition_ = -1;
      return position;
    }
  }
  return header_.endOfData;
}

bool VFileNG::InternalWriteRecord(int number, int64_t& position, const unsigned char* data,
                                  int length, WriteError* error) {
  *error = WriteOk;
  if (position < kHeaderSize) position = GetFreeDataBlock(length + recordHeaderSize_);
  if (!IsValidFilePosition(position, length < 0 ? -length : length)) {
    lastError = kOutOfRange;
    *error = WriteBadPosition;
    return false;
  }
  RecordHeader h{length, number};
  if (!WriteRecordHeader(position, h)) {
    if (position < header_.endOfData)
      InternalDeleteRecord(position, int64_t{length} + recordHeaderSize_);
    *error = WriteHeaderFailed;
    return false;
  }
  header_.endOfData = std::max(header_.endOfData, position + recordHeaderSize_);
  if (length > 0 && !file_->Write(data, length)) {
    // The file layer cannot tell how much of a failed write reached the disk: treat it as
    // incomplete so that no record is left pointing at half-written bytes.
    lastError = kIoError;
    *error = WriteIncomplete;
    InternalDeleteRecord(position, int64_t{length} + recordHeaderSize_);
    return false;
  }
  header_.endOfData = std::max(header_.endOfData, position + recordHeaderSize_ + length);
  if (number >= 1 && !index_->SetFilePosition(number, position)) {
    lastError = index_->lastError;
    *error = WriteIndexFailed;
    InternalDeleteRecord(position, int64_t{length} + recordHeaderSize_);
    return false;
  }
  header_.largestRecord = std::max(header_.largestRecord, length);
  return true;
}

bool VFileNG::InternalDeleteRecord(int64_t position, int64_t blockSize) {
  if (!file_) {
    lastError = kNotOpen;
    return false;
  }
  if (mode_ != ReadWrite) {
    lastError = kReadOnlyFile;
    return false;
  }
  if (blockSize < recordHeaderSize_) return true;
  if (blockSize - recordHeaderSize_ > 0x7FFFFFFF) return false;
  RecordHeader free{static_cast<int32_t>(recordHeaderSize_ - blockSize), 0};
  if (!WriteRecordHeader(position, free)) return false;
  if (header_.version > 2 && blockSize > recordHeaderSize_ && blockSize <= 0x7FFFFFFF) {
    EnsureFreeList();
    freeList_->AddBlock(static_cast<int32_t>(blockSize), position);
  }
  header_.freeBytes += blockSize;
  hasFreeSpace_ = true;
  return true;
}

bool VFileNG::FreeTail(int64_t position, int64_t size) {
  return InternalDeleteRecord(position, size);
}

// Checks shared by the operations that change the data file.
#define OVIX_REQUIRE_WRITABLE() \
  if (!file_) {                 \
    lastError = kNotOpen;       \
    return false;               \
  }                             \
  if (mode_ != ReadWrite) {     \
    lastError = kReadOnlyFile;  \
    return false;               \
  }

bool VFileNG::InsertRecord(unsigned char* data, int length, int* number) {
  if (number) *number = -1;
  OVIX_REQUIRE_WRITABLE();
  if (length < 0 || (length > 0 && !data)) {
    lastError = kGeneric;
    return false;
  }
  int n = index_->GetNextRecordNumber();
  if (n < 1) {
    lastError = kOutOfRange;
    return false;
  }
  int64_t position = 0;
  WriteError error;
  if (!InternalWriteRecord(n, position, data, length, &error)) return false;
  ++header_.recordCount;
  if (number) *number = n;
  return WriteHeader();
}

bool VFileNG::InsertRecordWithId(int number, unsigned char* data, int length) {
  if (number < 1) {
    lastError = kOutOfRange;
    return false;
  }
  OVIX_REQUIRE_WRITABLE();
  if (length < 0 || (length > 0 && !data)) {
    lastError = kGeneric;
    return false;
  }
  if (index_->IsValidRecordNumber(number)) {
    if (index_->IsReservedRecordNumber(number)) {
      index_->RemoveReservedRecordNumber(number);
    } else if (index_->RecordExists(number)) {
      lastError = kGeneric;
      return false;
    }
  }
  int64_t position = 0;
  WriteError error;
  if (!InternalWriteRecord(number, position, data, length, &error)) return false;
  ++header_.recordCount;
  return WriteHeader();
}

bool VFileNG::UpdateRecord(int number, unsigned char* data, int length) {
  OVIX_REQUIRE_WRITABLE();
  if (length < 0 || (length > 0 && !data)) {
    lastError = kGeneric;
    return false;
  }
  if (!index_->IsValidRecordNumber(number)) {
    lastError = kGeneric;
    return false;
  }
  int64_t oldPosition = index_->GetFilePosition(number);
  if (oldPosition < 1) {
    lastError = kGeneric;
    return false;
  }
  RecordHeader old;
  if (!ReadRecordHeader(oldPosition, old)) return false;
  if (old.length < 0 || !IsValidFilePosition(oldPosition, old.length)) {
    lastError = kOutOfRange;  // the index points at a free or impossible block
    return false;
  }
  int oldLength = old.length;
  bool lastBlock = oldPosition + recordHeaderSize_ + oldLength == header_.endOfData;
  bool inPlace = length == oldLength || length + recordHeaderSize_ <= oldLength || lastBlock;
  WriteError error;
  if (inPlace) {
    int64_t position = oldPosition;
    if (!InternalWriteRecord(number, position, data, length, &error)) {
      if (error == WriteIncomplete) {
        index_->DeleteRecord(number);
        --header_.recordCount;
        WriteHeader();
      }
      return false;
    }
    if (length < oldLength)
      FreeTail(oldPosition + recordHeaderSize_ + length, int64_t{oldLength} - length);
  } else {
    int64_t position = 0;
    if (!InternalWriteRecord(number, position, data, length, &error)) return false;
    if (IsValidFilePosition(oldPosition, oldLength))
      InternalDeleteRecord(oldPosition, int64_t{oldLength} + recordHeaderSize_);
  }
  return WriteHeader();
}

bool VFileNG::DeleteRecord(int number) {
  if (!file_ || mode_ != ReadWrite || !index_->IsValidRecordNumber(number)) return false;
  int64_t position = index_->GetFilePosition(number);
  if (position == -1 && index_->IsReservedRecordNumber(number))
    return index_->RemoveReservedRecordNumber(number);
  if (!IsValidFilePosition(position, 0)) return true;
  RecordHeader h;
  if (!ReadRecordHeader(position, h)) return false;
  if (!index_->DeleteRecord(number)) {
    lastError = index_->lastError;
    return false;
  }
  if (h.length < 0) return WriteHeader();  // the block was already free: only the entry goes
  if (!InternalDeleteRecord(position, int64_t{h.length} + recordHeaderSize_)) return false;
  --header_.recordCount;
  return WriteHeader();
}

bool VFileNG::ReadRecord(int number, unsigned char* buffer, int bufferLength, int* recordLength) {
  if (recordLength) *recordLength = -1;
  if (!file_) {
    lastError = kNotOpen;
    return false;
  }
  if (!index_->IsValidRecordNumber(number)) {
    lastError = kOutOfRange;
    return false;
  }
  int64_t position = index_->GetFilePosition(number);
  if (position < 1) {
    if (index_->IsReservedRecordNumber(number))
      lastError = kGeneric;
    else
      lastError = index_->lastError ? index_->lastError : kOutOfRange;
    return false;
  }
  if (!IsValidFilePosition(position, 0)) {
    lastError = kOutOfRange;
    return false;
  }
  if (!ReadRecordHeader(position)) return false;
  int32_t length = cachedHeader_.length;
  if (length == INT32_MIN || std::abs(length) > header_.largestRecord) {
    lastError = kDamaged;
    return false;
  }
  if (length < 0) {
    lastError = kOutOfRange;
    return false;
  }
  if (recordLength) *recordLength = length;
  if (!buffer || bufferLength < length) {
    lastError = kGeneric;
    return false;
  }
  if (length > 0 &&
      ReadAtPosition(*file_, position + recordHeaderSize_, buffer, length) != length) {
    lastError = kIoError;
    return false;
  }
  return true;
}

int VFileNG::GetRecordLength(int number) {
  if (!file_ || !index_->IsValidRecordNumber(number)) return 0;
  int64_t position = index_->GetFilePosition(number);
  if (!IsValidFilePosition(position, 0) || !ReadRecordHeader(position)) return 0;
  int32_t length = cachedHeader_.length;
  return length == INT32_MIN ? 0 : std::abs(length);
}

bool VFileNG::RecordExists(int number) { return index_->RecordExists(number); }
bool VFileNG::IsRecordDeleted(int number) { return index_->IsRecordDeleted(number); }
bool VFileNG::IsReservedRecordNumber(int number) const {
  return index_->IsReservedRecordNumber(number);
}
int VFileNG::GetRecordCount() const {
  return header_.recordCount + index_->GetReservedRecordCount();
}
int VFileNG::GetMinRecordNumber() { return index_->GetMinRecordNumber(); }
int VFileNG::GetMaxRecordNumber(bool skipDeleted) const {
  return index_->GetMaxRecordNumber(skipDeleted);
}
int VFileNG::GetNextRecordNumber() const { return index_->GetNextRecordNumber(); }
int VFileNG::AllocateReservedRecordNumber() { return index_->InsertReservedRecordNumber(); }
bool VFileNG::ReleaseReservedRecordNumber(int number) {
  return index_->RemoveReservedRecordNumber(number);
}
bool VFileNG::ReleaseAllReservedRecordNumbers() { return index_->ReleaseReservedRecordNumbers(); }

int VFileNG::GetUserHeaderLength() {
  if (!file_ || header_.userHeaderPosition == 0) return 0;
  if (!IsValidFilePosition(header_.userHeaderPosition, 0) ||
      !ReadRecordHeader(header_.userHeaderPosition))
    return 0;
  int32_t length = cachedHeader_.length;
  return length == INT32_MIN ? 0 : std::abs(length);
}

bool VFileNG::ReadUserHeader(unsigned char* buffer, int length) {
  int size = GetUserHeaderLength();
  if (size == 0 || !buffer || length < size) {
    lastError = kGeneric;
    return false;
  }
  if (ReadAtPosition(*file_, header_.userHeaderPosition + recordHeaderSize_, buffer, size) !=
      size) {
    lastError = kIoError;
    return false;
  }
  return true;
}

bool VFileNG::WriteUserHeader(unsigned char* data, int length) {
  OVIX_REQUIRE_WRITABLE();
  if (length < 0 || (length > 0 && !data)) {
    lastError = kGeneric;
    return false;
  }
  // A user header position that cannot be right is treated as no user header.
  int64_t oldPosition =
      IsValidFilePosition(header_.userHeaderPosition, 0) ? header_.userHeaderPosition : 0;
  int oldLength = oldPosition ? GetUserHeaderLength() : 0;
  bool relocate =
      oldPosition == 0 ||
      (length > oldLength && oldPosition + recordHeaderSize_ + oldLength < header_.endOfData);
  int written = length;
  if (!relocate && length < oldLength && oldLength - length < recordHeaderSize_)
    written = oldLength;
  std::vector<unsigned char> bytes(data, data + length);
  bytes.resize(static_cast<size_t>(written), 0);
  int64_t position = relocate ? 0 : oldPosition;
  WriteError error;
  if (!InternalWriteRecord(0, position, bytes.data(), written, &error)) return false;
  header_.userHeaderPosition = position;
  if (relocate && oldPosition != 0 && oldLength > 0)
    InternalDeleteRecord(oldPosition, int64_t{oldLength} + recordHeaderSize_);
  if (!relocate && written < oldLength)
    FreeTail(oldPosition + recordHeaderSize_ + written,
             int64_t{oldLength} - recordHeaderSize_ - written);
  return WriteHeader();
}

#undef OVIX_REQUIRE_WRITABLE

bool VFileNG::Create(Mode mode, bool temporary, int width, bool indexFlag) {
  if (file_) Close(false);
  int error = 0;
  file_ = FileHandle::Create(path_, &error);
  if (!file_) {
    lastError = error;
    return false;
  }
  mode_ = mode;
  temporary_ = temporary;
  hasFreeSpace_ = false;
  cachedPosition_ = -1;
  header_ = FileHeader{};
  header_.pointerWidth = width;
  width_ = width;
  recordHeaderSize_ = 4;
  maxLength_ = GetMaxDatafileLength(width);
  // A list left by an earlier file at this path describes blocks that no longer exist.
  freeList_.reset();
  RemovePath(FreeList::ListPath(path_));
  if (!WriteHeader()) {
    file_.reset();
    return false;
  }
  if (!index_->Create(mode, width, indexFlag)) {
    lastError = index_->lastError;
    file_.reset();
    return false;
  }
  return true;
}

bool VFileNG::Open(Mode mode, bool share, bool memoryMap) {
  if (file_) {
    if (mode == mode_ && share == share_ && memoryMap == memoryMap_) return RefreshHeader();
    Close(false);
  }
  mode_ = mode;
  share_ = share;
  memoryMap_ = memoryMap;
  int error = 0;
  file_ = FileHandle::Open(path_, mode == ReadOnly, share, memoryMap, &error);
  if (!file_) {
    lastError = error;
    return false;
  }
  if (!ReadHeader()) {
    file_.reset();
    return false;
  }
  if (!index_->Open(mode, share, memoryMap)) {
    lastError = index_->lastError;
    file_.reset();
    return false;
  }
  TakeIndexWidth();
  if (mode == ReadWrite && hasFreeSpace_) {
    EnsureFreeList();
    freeList_->Open(FreeList::OpenExisting);
  }
  if (mode == ReadWrite && header_.version == 2) ConvertOldFreeList();
  return true;
}

void VFileNG::TakeIndexWidth() {
  width_ = index_->GetHeader().width;
  maxLength_ = GetMaxDatafileLength(width_);
}

void VFileNG::ConvertOldFreeList() {
  header_.version = cCurVers;
  recordHeaderSize_ = 4;
  std::wstring flat = FreeList::ListPath(path_);
  if (!PathExists(flat)) return;
  std::wstring old = ReplaceExtension(path_, L"oldfreelist");
  if (!MovePath(flat, old)) return;
  if (auto in = FileHandle::Open(old, true, true, false)) {
    EnsureFreeList();
    uint8_t entry[16];
    while (in->Read(entry, 16) == 16) {
      int32_t size = LoadI32(entry, false);
      int64_t position = LoadI64(entry + 8);
      freeList_->AddBlock(size, position);
    }
  }
  RemovePath(old);
  WriteHeader();
}

void VFileNG::Close(bool compact) {
  if (!file_) return;
  if (compact && mode_ == ReadWrite && hasFreeSpace_ && !temporary_) CompactFile(true);
  if (!file_) return;  // a failed compaction that could not reopen leaves it closed
  file_->Flush();
  file_.reset();
  if (temporary_) RemovePath(path_);
  cachedPosition_ = -1;
  index_->Close(temporary_);
  if (freeList_) freeList_->Close();
}

void VFileNG::Flush() {
  if (!file_ || mode_ != ReadWrite) return;
  WriteHeader();
  file_->Flush();
  index_->Flush();
}

bool VFileNG::RefreshHeader() {
  if (!file_ || !file_->Refresh() || !ReadHeader()) return false;
  cachedPosition_ = -1;
  if (!index_->RefreshHeader()) {
    lastError = index_->lastError;
    return false;
  }
  TakeIndexWidth();
  if (freeList_ && FAILED(freeList_->RefreshHeader())) return false;
  if (mode_ == ReadWrite && hasFreeSpace_) {
    EnsureFreeList();
    freeList_->Open(FreeList::OpenExisting);
  }
  return true;
}

bool VFileNG::SetSharing(bool share) {
  if (!file_) return false;
  if (share == share_) return true;
  share_ = share;
  if (!file_->Reopen(mode_ == ReadOnly, share)) {
    lastError = kIoError;
    return false;
  }
  if (!index_->SetSharing(share, memoryMap_)) {
    lastError = index_->lastError;
    return false;
  }
  return true;
}

bool VFileNG::RenameFile(const wchar_t* newPath) {
  if (!newPath || !*newPath) {
    lastError = kGeneric;
    return false;
  }
  Close(false);
  freeList_.reset();
  if (!MoveRecordFiles(path_, newPath)) {
    lastError = kGeneric;
    return false;
  }
  path_ = newPath;
  index_->UpdateName(newPath);
  return Open(mode_, share_, memoryMap_);
}

bool VFileNG::DeleteFileW() {
  Close(false);
  freeList_.reset();
  for (const std::wstring& p :
       {path_, VFileNGIndex::S_IndexPath(path_), FreeList::ListPath(path_)}) {
    if (!RemovePath(p) && errno != ENOENT) {
      lastError = (errno == EACCES || errno == EPERM) ? kReadOnlyFile : kGeneric;
      return false;
    }
  }
  return true;
}

bool VFileNG::CopyFileW(const wchar_t* destination) const {
  if (!destination) return false;
  std::wstring target = destination;
  if (PathExists(target) && !RemovePath(target)) return false;
  if (file_) file_->Flush();
  if (!CopyPath(path_, target) || !PathExists(target)) return false;
  return index_->CopyFileW(destination);
}

bool VFileNG::Truncate() {
  Close(false);
  freeList_.reset();
  RemovePath(FreeList::ListPath(path_));
  Create(mode_, false, width_, false);
  return true;
}

bool VFileNG::CompactFile(bool renumber) {
  if (!file_ || mode_ != ReadWrite) {
    lastError = file_ ? kReadOnlyFile : kNotOpen;
    return false;
  }
  if (header_.version == cCurVers && !hasFreeSpace_ && header_.freeBytes == 0) return true;
  std::wstring tempPath = WithBaseSuffix(path_, L"_compress");
  bool ok = true;
  {
    VFileNG copy(tempPath.c_str());
    if (!copy.Create(ReadWrite, false, width_, false)) {
      lastError = kTempCreateFailed;
      return false;
    }
    int userLength = GetUserHeaderLength();
    size_t size =
        static_cast<size_t>(std::max(header_.largestRecord, userLength)) / 1024 * 1024 + 1024;
    std::vector<unsigned char> buffer;
    try {
      buffer.resize(size);
    } catch (...) {
      copy.DeleteFileW();
      lastError = kGeneric;
      return false;
    }
    if (userLength > 0)
      ok = ReadUserHeader(buffer.data(), static_cast<int>(buffer.size())) &&
           copy.WriteUserHeader(buffer.data(), userLength);
    else
      ok = copy.WriteUserHeader(buffer.data(), 0);
    // Counted in 64 bits: the highest number may be the largest 32-bit one.
    for (int64_t next = 1; ok && next <= index_->GetMaxRecordNumber(false); ++next) {
      const int n = static_cast<int>(next);
      if (index_->IsRecordDeleted(n)) continue;
      int length = 0;
      if (!ReadRecord(n, buffer.data(), static_cast<int>(buffer.size()), &length)) {
        if (length < 0 || static_cast<size_t>(length) <= buffer.size()) {
          ok = false;
          break;
        }
        buffer.assign(static_cast<size_t>(length) + 1024, 0);
        if (!ReadRecord(n, buffer.data(), static_cast<int>(buffer.size()), &length)) {
          ok = false;
          break;
        }
      }
      int newNumber;
      ok = renumber ? copy.InsertRecord(buffer.data(), length, &newNumber)
                    : copy.InsertRecordWithId(n, buffer.data(), length);
    }
    copy.Close(false);
    if (!ok) {
      copy.DeleteFileW();
      lastError = kGeneric;
      return false;
    }
  }
  // Swap the files: the old ones aside, the new ones in, the old ones removed.
  Mode mode = mode_;
  Close(false);
  freeList_.reset();
  std::wstring aside = WithBaseSuffix(path_, L"tmp");
  if (!MoveRecordFiles(path_, aside)) {
    RemoveRecordFiles(tempPath);
    lastError = kGeneric;
    Open(mode, share_, memoryMap_);
    return false;
  }
  bool moved = MoveRecordFiles(tempPath, path_);
  if (!moved) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    moved = MoveRecordFiles(tempPath, path_);
  }
  if (!moved) {
    const int waits[] = {100, 1000, 10000};
    bool back = MoveRecordFiles(aside, path_);
    for (int i = 0; !back && i < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(waits[i]));
      back = MoveRecordFiles(aside, path_);
    }
    RemoveRecordFiles(tempPath);
    lastError = kGeneric;
    if (back) Open(mode, share_, memoryMap_);
    return false;
  }
  RemoveRecordFiles(aside);
  index_->UpdateName(path_.c_str());
  RemovePath(FreeList::ListPath(path_));
  bool reopened = Open(mode, share_, memoryMap_);
  lastError = reopened ? 0 : kGeneric;
  return reopened;
}

}  // namespace pagestore
