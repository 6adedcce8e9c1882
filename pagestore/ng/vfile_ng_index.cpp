#include <pagestore/vfile_ng_index.h>

#include <algorithm>
#include <cwctype>
#include <limits>
#include <vector>

#include <pagestore/endian.h>
#include <pagestore/file_io.h>
#include <zyqcore/file.h>
#include <recordkitlib/bit_set.h>
#include <recordkitlib/block_bitset.h>

#include "file_read.h"

namespace pagestore {

namespace {
constexpr int32_t kOutOfRange = 5;
constexpr int32_t kIoError = File::ErrorHardIo;
// Bits of the block map: 2^31 record numbers need at most this many blocks.
constexpr int32_t kMaxBlocks = (1 << 21) + 1;

uint64_t LoadUnsigned(const uint8_t* p, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
void StoreUnsigned(uint8_t* p, uint64_t v, int width) {
  for (int i = 0; i < width; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}
}  // namespace

VFileNGIndex::VFileNGIndex(const wchar_t* dataPath)
    : path_(S_IndexPath(dataPath ? dataPath : L"")) {
  SetSizes();
}

VFileNGIndex::~VFileNGIndex() { Close(false); }

std::wstring VFileNGIndex::S_IndexPath(const std::wstring& dataPath) {
  std::wstring path = dataPath;
  if (path.empty()) return path;
  size_t n = path.size();
  bool adf = n >= 7 && path[n - 4] == L'.' && std::towlower(path[n - 3]) == L'a' &&
             std::towlower(path[n - 2]) == L'd' && std::towlower(path[n - 1]) == L'f';
  if (adf)
    path[n - 5] = L'x';
  else
    path[n - 1] = L'x';
  return path;
}

void VFileNGIndex::SetSizes() {
  entrySize_ = header_.width;
  blockSize_ = entrySize_ * kEntriesPerBlock;
  maxPosition_ = VFileNG::GetMaxDatafileLength(header_.width);
}

int64_t VFileNGIndex::BlocksEnd() const {
  return kHeaderSize + int64_t{header_.blockCount} * blockSize_;
}

bool VFileNGIndex::IsMemoryMapped() const { return file_ && file_->IsMapped(); }

bool VFileNGIndex::Create(VFileNG::Mode mode, int width, bool) {
  if (file_) Close(false);
  int error = 0;
  file_ = FileHandle::Create(path_, &error);
  if (!file_) {
    lastError = error;
    return false;
  }
  mode_ = mode;
  blocks_ = std::make_unique<recordkitlib::BitSet>();
  header_ = Header{};
  header_.width = width;
  SetSizes();
  cachedNumber_ = 0;
  cachedBlock_ = cachedRank_ = -1;
  return WriteHeader();
}

bool VFileNGIndex::Open(VFileNG::Mode mode, bool share, bool memoryMap) {
  if (file_) Close(false);
  mode_ = mode;
  int error = 0;
  file_ = FileHandle::Open(path_, mode == VFileNG::ReadOnly, share, memoryMap, &error);
  if (!file_) {
    lastError = error;
    return false;
  }
  if (!ReadHeader()) {
    file_.reset();
    blocks_.reset();
    return false;
  }
  return true;
}

void VFileNGIndex::Close(bool deleteFile) {
  if (!file_) return;
  if (mode_ == VFileNG::ReadWrite) WriteHeader();
  file_->Flush();
  file_.reset();
  if (deleteFile) RemovePath(path_);
  blocks_.reset();
  cachedNumber_ = 0;
  cachedBlock_ = cachedRank_ = -1;
}

bool VFileNGIndex::DeleteFileW() {
  if (file_) Close(false);
  return RemovePath(path_);
}

void VFileNGIndex::Flush() {
  if (!file_) return;
  if (mode_ == VFileNG::ReadWrite) WriteHeader();
  file_->Flush();
}

bool VFileNGIndex::RefreshHeader() {
  cachedNumber_ = 0;
  cachedBlock_ = cachedRank_ = -1;
  if (file_ && !file_->Refresh()) return false;
  return ReadHeader();
}

bool VFileNGIndex::SetSharing(bool share, bool) {
  if (!file_) return false;
  return file_->Reopen(mode_ == VFileNG::ReadOnly, share);
}

bool VFileNGIndex::RenameFile(const wchar_t* dataPath) {
  std::wstring target = S_IndexPath(dataPath ? dataPath : L"");
  if (!MovePath(path_, target)) {
    lastError = 1;
    return false;
  }
  path_ = target;
  return true;
}

void VFileNGIndex::UpdateName(const wchar_t* dataPath) {
  path_ = S_IndexPath(dataPath ? dataPath : L"");
}

bool VFileNGIndex::CopyFileW(const wchar_t* dataPath) const {
  std::wstring target = S_IndexPath(dataPath ? dataPath : L"");
  if (PathExists(target) && !RemovePath(target)) return false;
  if (file_) file_->Flush();
  if (!CopyPath(path_, target)) {
    lastError = 1;
    return false;
  }
  return true;
}

bool VFileNGIndex::ReadHeader() {
  if (!file_) return false;
  Header h;
  uint8_t bytes[16] = {};
  if (!file_->Seek(0)) {
    lastError = File::ErrorBadSeek;
    return false;
  }
  int64_t got = file_->Read(bytes, 16);
  if (got < 0) {
    lastError = kIoError;
    return false;
  }
  // A short read keeps the defaults of the fields it did not reach.
  int32_t* fields[4] = {&h.version, &h.blockCount, &h.highestRecord, &h.width};
  for (int i = 0; i < 4 && (i + 1) * 4 <= got; ++i) *fields[i] = LoadI32(bytes + 4 * i, false);
  int64_t length = file_->Length();
  if (h.width < 1 || h.width > 8 || h.blockCount < 0 || h.blockCount > kMaxBlocks ||
      h.highestRecord < 0) {
    lastError = kOutOfRange;
    return false;
  }
  int64_t blocksEnd = kHeaderSize + int64_t{h.blockCount} * h.width * kEntriesPerBlock;
  if (blocksEnd > length) {
    lastError = kOutOfRange;
    return false;
  }
  std::unique_ptr<recordkitlib::BitSet> map;
  if (blocksEnd == length) {
    // No block map: every block is present (older writers leave it out).
    map = std::make_unique<recordkitlib::BitSet>();
    map->Extend(h.blockCount, true);
  } else {
    uint8_t head[16];
    if (!file_->Seek(blocksEnd) || file_->Read(head, 16) != 16) {
      lastError = kIoError;
      return false;
    }
    int32_t words = LoadI32(head, false);
    int32_t size = LoadI32(head + 4, false);
    int32_t setCount = LoadI32(head + 8, false);
    int32_t used = LoadI32(head + 12, false);
    if (words < 0 || size < 0 || size > kMaxBlocks ||
        int64_t{words} * 4 > length - blocksEnd - 16) {
      lastError = kOutOfRange;
      return false;
    }
    std::vector<uint32_t> bits(static_cast<size_t>(words));
    if (words > 0) {
      std::vector<uint8_t> raw(static_cast<size_t>(words) * 4);
      if (file_->Read(raw.data(), static_cast<int64_t>(raw.size())) !=
          static_cast<int64_t>(raw.size())) {
        lastError = kIoError;
        return false;
      }
      for (int32_t i = 0; i < words; ++i) bits[i] = LoadU32(raw.data() + 4 * i, false);
    }
    map = std::make_unique<recordkitlib::BitSet>(bits.data(), words, size, setCount, used);
    // The map must describe exactly the blocks stored, or ranks would point outside them.
    if (map->Count() != h.blockCount) {
      lastError = kOutOfRange;
      return false;
    }
  }
  header_ = h;
  blocks_ = std::move(map);
  SetSizes();
  return true;
}

bool VFileNGIndex::WriteHeader() {
  if (!file_) return false;
  uint8_t bytes[16];
  StoreI32(bytes, header_.version, false);
  StoreI32(bytes + 4, header_.blockCount, false);
  StoreI32(bytes + 8, header_.highestRecord, false);
  StoreI32(bytes + 12, header_.width, false);
  if (!file_->Seek(0) || !file_->Write(bytes, 16)) {
    lastError = kIoError;
    return false;
  }
  if (!blocks_) return file_->Flush();
  const uint32_t* words = nullptr;
  int32_t count = 0, size = 0, setCount = 0, used = 0;
  blocks_->Export(words, count, size, setCount, used);
  std::vector<uint8_t> map(16 + static_cast<size_t>(count) * 4);
  StoreI32(map.data(), count, false);
  StoreI32(map.data() + 4, size, false);
  StoreI32(map.data() + 8, setCount, false);
  StoreI32(map.data() + 12, used, false);
  for (int32_t i = 0; i < count; ++i) StoreU32(map.data() + 16 + 4 * i, words[i], false);
  if (!file_->Seek(BlocksEnd()) || !file_->Write(map.data(), static_cast<int64_t>(map.size())) ||
      !file_->Flush()) {
    lastError = kIoError;
    return false;
  }
  return true;
}

int64_t VFileNGIndex::GetIndexPosition(int n) {
  if (!file_ || !blocks_ || n < 1) return -1;
  int32_t b = (n - 1) / kEntriesPerBlock;
  int32_t rank;
  if (b == cachedBlock_) {
    rank = cachedRank_;
  } else {
    if (b >= blocks_->GetSize() || !blocks_->IsSet(b)) return -1;
    if (blocks_->AllSet())
      rank = b;
    else if (cachedBlock_ >= 0 && blocks_->GetNextSet(cachedBlock_) == b)
      rank = cachedRank_ + 1;
    else
      rank = blocks_->Count(b) - 1;
    cachedBlock_ = b;
    cachedRank_ = rank;
  }
  return kHeaderSize + int64_t{rank} * blockSize_ +
         int64_t{(n - 1) % kEntriesPerBlock} * entrySize_;
}

bool VFileNGIndex::ReadIndex(int n) {
  if (!file_) return false;
  if (n == cachedNumber_ && n != 0) return true;
  int64_t at = GetIndexPosition(n);
  uint8_t bytes[8] = {};
  if (at < 0) {
    lastError = File::ErrorBadSeek;
    return false;
  }
  if (ReadAtPosition(*file_, at, bytes, entrySize_) != entrySize_) {
    lastError = kIoError;
    return false;
  }
  cachedNumber_ = n;
  cachedValue_ = static_cast<int64_t>(LoadUnsigned(bytes, static_cast<int>(entrySize_)));
  return true;
}

bool VFileNGIndex::AddBlock(int32_t b) {
  std::vector<uint8_t> buffer(static_cast<size_t>(blockSize_), 0);
  int64_t end = BlocksEnd();
  if (b < blocks_->GetSize()) {
    // A gap between existing blocks: move every later block up by one, from the last backwards.
    int32_t high = blocks_->GetSize() - 1;
    if (!blocks_->IsSet(high)) high = blocks_->GetPrevSet(high);
    while (high > b) {
      end -= blockSize_;
      if (!file_->Seek(end) || file_->Read(buffer.data(), blockSize_) != blockSize_ ||
          !file_->Seek(end + blockSize_) || !file_->Write(buffer.data(), blockSize_)) {
        lastError = kIoError;
        cachedBlock_ = cachedRank_ = -1;
        return false;
      }
      high = blocks_->GetPrevSet(high);
    }
    blocks_->Set(b);
    std::fill(buffer.begin(), buffer.end(), 0);
  } else if (b == blocks_->GetSize()) {
    blocks_->Extend(1, true);
  } else {
    blocks_->SetSize(b + 1);
    blocks_->Set(b);
  }
  // Ranks of later blocks have changed.
  cachedBlock_ = cachedRank_ = -1;
  if (!file_->Seek(end) || !file_->Write(buffer.data(), blockSize_)) {
    lastError = kIoError;
    return false;
  }
  ++header_.blockCount;
  return true;
}

bool VFileNGIndex::WriteIndex(int n) {
  if (!file_ || n < 1) return false;
  int64_t at = GetIndexPosition(n);
  if (at < 0) {
    if (!AddBlock((n - 1) / kEntriesPerBlock)) return false;
    at = GetIndexPosition(n);
    if (at < 0) return false;
  }
  uint8_t bytes[8] = {};
  StoreUnsigned(bytes, static_cast<uint64_t>(cachedValue_), static_cast<int>(entrySize_));
  if (!file_->Seek(at) || !file_->Write(bytes, entrySize_)) {
    lastError = kIoError;
    return false;
  }
  return true;
}

bool VFileNGIndex::IsValidRecordNumber(int n) const {
  return n >= 1 && (n <= header_.highestRecord || n <= highestReserved_);
}

bool VFileNGIndex::IsRecordDeleted(int n) {
  if (!IsValidRecordNumber(n)) return true;
  if (!ReadIndex(n)) {
    lastError = 0;
    return true;
  }
  return cachedValue_ == 0;
}

bool VFileNGIndex::IsLiveRecord(int n) {
  if (!IsValidRecordNumber(n)) return false;
  if (IsReservedRecordNumber(n)) return true;
  return ReadIndex(n) && cachedValue_ > 0;
}

int64_t VFileNGIndex::GetFilePosition(int n) {
  if (!IsValidRecordNumber(n)) {
    lastError = kOutOfRange;
    return -1;
  }
  if (IsReservedRecordNumber(n)) return -1;
  if (!ReadIndex(n)) return 0;
  return cachedValue_;
}

bool VFileNGIndex::SetFilePosition(int n, int64_t position) {
  if (n < 1 || position < 0 || position > maxPosition_) {
    lastError = kOutOfRange;
    return false;
  }
  if (!file_ || mode_ != VFileNG::ReadWrite) {
    lastError = File::ErrorAccessDenied;
    return false;
  }
  cachedNumber_ = n;
  cachedValue_ = position;
  if (!WriteIndex(n)) {
    cachedNumber_ = 0;
    return false;
  }
  if (header_.highestRecord < n) header_.highestRecord = n;
  return WriteHeader();
}

bool VFileNGIndex::DeleteRecord(int n) {
  if (!IsValidRecordNumber(n)) return true;
  cachedNumber_ = n;
  cachedValue_ = 0;
  bool ok = WriteIndex(n);
  cachedNumber_ = 0;
  return ok;
}

int VFileNGIndex::GetMinRecordNumber() {
  if (!file_ || !blocks_ || header_.blockCount == 0) return -1;
  int32_t first = blocks_->GetNextSet(-1);
  if (first < 0) return -1;
  for (int64_t n = int64_t{first} * kEntriesPerBlock + 1; n <= header_.highestRecord; ++n) {
    if (!IsRecordDeleted(static_cast<int>(n))) return static_cast<int>(n);
  }
  return -1;
}

int VFileNGIndex::GetMaxRecordNumber(bool skipDeleted) {
  if (highestReserved_ > header_.highestRecord) return highestReserved_;
  int n = header_.highestRecord;
  if (!skipDeleted) return n;
  while (n > 0 && IsRecordDeleted(n)) --n;
  if (n != header_.highestRecord && mode_ == VFileNG::ReadWrite && file_) {
    header_.highestRecord = n;
    WriteHeader();
  }
  return n;
}

int VFileNGIndex::InsertReservedRecordNumber() {
  int32_t highest = std::max(highestReserved_, header_.highestRecord);
  if (highest == std::numeric_limits<int32_t>::max()) return -1;
  int32_t n = highest + 1;
  if (!reserved_) reserved_ = std::make_unique<recordkitlib::BlockBitset>(-1);
  if (!reserved_->Set(n)) return -1;
  highestReserved_ = n;
  return n;
}

bool VFileNGIndex::RemoveReservedRecordNumber(int n) {
  if (!reserved_ || !reserved_->Clear(n)) return false;
  if (reserved_->Count(-1) == 0) ReleaseReservedRecordNumbers();
  return true;
}

bool VFileNGIndex::ReleaseReservedRecordNumbers() {
  reserved_.reset();
  highestReserved_ = 0;
  return true;
}

bool VFileNGIndex::IsReservedRecordNumber(int n) const { return reserved_ && reserved_->IsSet(n); }

int VFileNGIndex::GetReservedRecordCount() const {
  return reserved_ ? static_cast<int>(reserved_->Count(-1)) : 0;
}

}  // namespace pagestore
