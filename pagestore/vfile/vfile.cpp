// The record file with a fixed index: reading, writing, deleting and compacting numbered records.
#include <pagestore/vfile.h>

#include <algorithm>
#include <cstring>
#include <cwctype>

#include <pagestore/endian.h>
#include <pagestore/file_io.h>

namespace pagestore {

using pagestore::LoadI32;
using pagestore::StoreI32;

namespace {

constexpr int kCopyBlock = 4096;

bool IsFileCode(int32_t code) { return code >= 9991 && code <= 9994; }

// Swaps the seven leading words of a header copy between host and big-endian order.
void SwapHeaderWords(VFile::HeaderRec& h) {
  int32_t* words[] = {&h.fileCode,    &h.userType,    &h.recordLength, &h.reserved[0],
                      &h.reserved[1], &h.reserved[2], &h.fileLength};
  for (int32_t* w : words) *w = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(*w)));
}

}  // namespace

VFile::VFile(const std::wstring& path) : path_(path) {}

VFile::~VFile() { Close(); }

std::wstring VFile::S_IndexPath(const std::wstring& path) {
  std::wstring result = path;
  const size_t n = result.size();
  if (n == 0) return result;
  if (n >= 7 && std::towlower(result[n - 4]) == L'.' && std::towlower(result[n - 3]) == L'a' &&
      std::towlower(result[n - 2]) == L'd' && std::towlower(result[n - 1]) == L'f') {
    result[n - 5] = std::iswupper(result[n - 5]) ? L'X' : L'x';
  } else {
    result[n - 1] = std::iswupper(result[n - 1]) ? L'X' : L'x';
  }
  return result;
}

void VFile::DropFiles() {
  data_.reset();
  index_.reset();
}

int64_t VFile::DataLength() const { return data_ ? data_->Length() : 0; }

bool VFile::Open(Mode mode, AccessMethod method, bool share, bool memoryMap) {
  if (data_) Close();
  data_ = pagestore::FileHandle::Open(path_, mode == ReadOnly, share, memoryMap);
  if (!data_) return false;
  mode_ = mode;
  method_ = method;

  uint8_t head[260];
  std::memset(head, 0, sizeof head);
  data_->Seek(0);
  const int64_t got = data_->Read(head, sizeof head);
  fileType_ = FileTypeUnknown;
  if (got >= 4 && IsFileCode(LoadI32(head, true))) {
    fileType_ = FileTypeBigEndian;
    headerOffset_ = 0;
  } else if (got >= 260 && IsFileCode(LoadI32(head + 256, false))) {
    fileType_ = FileTypeLittleEndian;
    headerOffset_ = 256;
  }
  if (fileType_ == FileTypeUnknown) {
    DropFiles();
    return false;
  }
  // The whole header must be present before it is trusted.
  const int64_t dataLength = DataLength();
  if (dataLength < headerOffset_ + kHeaderLength || !data_->Seek(headerOffset_) ||
      data_->Read(&dataHeader_, kHeaderLength) != kHeaderLength) {
    DropFiles();
    fileType_ = FileTypeUnknown;
    return false;
  }
  if (BigEndian()) SwapHeaderWords(dataHeader_);

  const int64_t bodyStart = headerOffset_ + kHeaderLength;
  if (dataHeader_.recordLength > 0) {
    const int64_t recBytes = int64_t{dataHeader_.recordLength} * 2;
    int64_t count = (int64_t{dataHeader_.fileLength} * 2 - kHeaderLength) / recBytes;
    // Never count records beyond the bytes that the file holds.
    count = std::clamp<int64_t>(count, 0, (dataLength - bodyStart) / recBytes);
    numRecs_ = static_cast<int>(std::min<int64_t>(count, INT32_MAX));
  } else if (method == Sequential) {
    numRecs_ = -1;
  } else {
    index_ = pagestore::FileHandle::Open(S_IndexPath(path_), mode == ReadOnly, share, memoryMap);
    if (!index_) {
      DropFiles();
      return false;
    }
    const int64_t indexLength = index_->Length();
    if (indexLength < headerOffset_ + kHeaderLength || !index_->Seek(headerOffset_) ||
        index_->Read(&indexHeader_, kHeaderLength) != kHeaderLength) {
      DropFiles();
      return false;
    }
    if (BigEndian()) SwapHeaderWords(indexHeader_);
    int64_t count = (int64_t{indexHeader_.fileLength} * 2 - kHeaderLength) / 8;
    count = std::clamp<int64_t>(count, 0, (indexLength - bodyStart) / 8);
    numRecs_ = static_cast<int>(std::min<int64_t>(count, INT32_MAX));
  }
  current_ = 0;
  currentDeleted_ = false;
  headerChanged_ = false;
  hasDeletions_ = false;
  temporary_ = false;
  return true;
}

bool VFile::Create(int userType, Mode mode, bool temporary, AccessMethod method, int recordLength) {
  if (data_) Close();
  data_ = pagestore::FileHandle::Create(path_);
  if (!data_) return false;
  mode_ = mode;
  method_ = method;
  temporary_ = temporary;
  fileType_ = FileTypeBigEndian;
  headerOffset_ = 0;
  numRecs_ = 0;
  current_ = -1;
  currentDeleted_ = false;
  hasDeletions_ = false;
  headerChanged_ = false;

  std::memset(&dataHeader_, 0, sizeof dataHeader_);
  const bool fixed = recordLength > 0;
  if (method == Indexed)
    dataHeader_.fileCode = fixed ? 9993 : 9994;
  else
    dataHeader_.fileCode = fixed ? 9991 : 9992;
  dataHeader_.userType = userType;
  dataHeader_.recordLength = recordLength;
  if (!WriteHeaderTo(*data_, dataHeader_)) {
    DropFiles();
    return false;
  }
  if (dataHeader_.fileCode == 9994) {
    index_ = pagestore::FileHandle::Create(S_IndexPath(path_));
    if (!index_) {
      DropFiles();
      return false;
    }
    indexHeader_ = dataHeader_;
    if (!WriteHeaderTo(*index_, indexHeader_)) {
      DropFiles();
      return false;
    }
  }
  return true;
}

bool VFile::WriteHeaderTo(pagestore::FileHandle& file, const HeaderRec& header) {
  HeaderRec copy = header;
  if (BigEndian()) SwapHeaderWords(copy);
  return file.Seek(headerOffset_) && file.Write(&copy, kHeaderLength) && file.Flush();
}

bool VFile::WriteHeader(HeaderRec header) {
  if (!data_) return false;
  dataHeader_ = header;
  dataHeader_.fileLength = static_cast<int32_t>(DataLength() / 2);
  bool ok = WriteHeaderTo(*data_, dataHeader_);
  current_ = -1;
  headerChanged_ = false;
  if (index_) {
    indexHeader_ = header;
    indexHeader_.fileLength = static_cast<int32_t>(index_->Length() / 2);
    ok = WriteHeaderTo(*index_, indexHeader_) && ok;
  }
  return ok;
}

bool VFile::ReadUserHeader(void* buffer, int length) const {
  if (!buffer || length < 0) return false;
  std::memcpy(buffer, dataHeader_.userHeader, std::min(length, 72));
  return true;
}

bool VFile::WriteUserHeader(const void* buffer, int length) {
  if (!data_ || !buffer || length < 0) return false;
  const int n = std::min(length, 72);
  std::memcpy(dataHeader_.userHeader, buffer, n);
  bool ok = WriteHeaderTo(*data_, dataHeader_);
  current_ = -1;
  if (index_) {
    std::memcpy(indexHeader_.userHeader, buffer, n);
    ok = WriteHeaderTo(*index_, indexHeader_) && ok;
  }
  return ok;
}

bool VFile::ReadIndexEntry(int record, int32_t& wordOffset, int32_t& wordLength) {
  if (!index_ || record < 0) return false;
  const int64_t position = headerOffset_ + kHeaderLength + int64_t{record} * 8;
  uint8_t bytes[8];
  const uint8_t* p = nullptr;
  if (index_->IsMapped()) {
    p = index_->Mapped(position, 8);
    if (!p) return false;
  } else {
    if (!index_->Seek(position) || index_->Read(bytes, 8) != 8) return false;
    p = bytes;
  }
  wordOffset = LoadI32(p, BigEndian());
  wordLength = LoadI32(p + 4, BigEndian());
  return true;
}

bool VFile::ReadIndex(int record, IndexRec& entry) {
  if (record == -1) record = current_ + 1;
  int32_t off, len;
  if (!ReadIndexEntry(record, off, len)) return false;
  entry.offset = int64_t{off} * 2;
  entry.length = int64_t{len} * 2;
  return true;
}

bool VFile::WriteIndex(int record, const IndexRec& entry) {
  if (record == -1) record = current_ + 1;
  if (!index_ || record < 0) return false;
  uint8_t bytes[8];
  StoreI32(bytes, static_cast<int32_t>(entry.offset / 2), BigEndian());
  StoreI32(bytes + 4, static_cast<int32_t>(entry.length / 2), BigEndian());
  const int64_t position = headerOffset_ + kHeaderLength + int64_t{record} * 8;
  return index_->Seek(position) && index_->Write(bytes, 8);
}

bool VFile::GetRecordLengthFromIndex(int record, int64_t& length) {
  IndexRec e;
  if (!ReadIndex(record, e)) return false;
  length = e.length;
  return true;
}

bool VFile::GetRecordPositionFromIndex(int record, int64_t& position) {
  IndexRec e;
  if (!ReadIndex(record, e)) return false;
  position = e.offset;
  return true;
}

int64_t VFile::GetFilePosition(int record) {
  if (record < 0) return headerOffset_ + kHeaderLength;
  if (dataHeader_.recordLength > 0)
    return headerOffset_ + kHeaderLength + int64_t{record} * dataHeader_.recordLength * 2;
  int32_t off, len;
  if (!ReadIndexEntry(record, off, len)) return 0;
  const int64_t position = int64_t{off} * 2 + headerOffset_;
  return position < headerOffset_ + kHeaderLength ? 0 : position;
}

int64_t VFile::GetRecordLength(int record) {
  if (record < 0 || record >= numRecs_) return 0;
  if (dataHeader_.recordLength > 0) return int64_t{dataHeader_.recordLength} * 2;
  int32_t off, len;
  if (!ReadIndexEntry(record, off, len)) return 0;
  // A record placed before the records or reaching past the end of the data file is not
  // trusted: it is unreadable.
  const int64_t position = int64_t{off} * 2 + headerOffset_;
  if (len > 0 &&
      (position < headerOffset_ + kHeaderLength || position + 8 + int64_t{len} * 2 > DataLength()))
    return 0;
  return int64_t{len} * 2;
}

bool VFile::ReadRecord(int record, void* buffer, int64_t length) {
  if (!data_ || record < 0 || record >= numRecs_ || length < 0) return false;
  const int64_t position = GetFilePosition(record);
  if (position <= 0 || !data_->Seek(position)) return false;
  current_ = record;
  bool deleted;
  if (dataHeader_.recordLength > 0) {
    if (data_->Read(buffer, length) != length) return false;
    deleted = length >= 4 && LoadI32(buffer, BigEndian()) == kDeleteMarker;
  } else {
    uint8_t head[8];
    if (data_->Read(head, 8) != 8) return false;
    const int32_t words = LoadI32(head + 4, BigEndian());
    if (words > 0) {
      if (data_->Read(buffer, length) != length) return false;
      deleted = false;
    } else {
      deleted = true;
    }
  }
  currentDeleted_ = deleted;
  return !deleted;
}

int64_t VFile::ReadRecordInto(int record, std::vector<uint8_t>& buffer, int64_t longest) {
  const auto grow = [&buffer](int64_t n) {
    if (static_cast<int64_t>(buffer.size()) < n)
      buffer.resize(static_cast<size_t>((n / 1024 + 1) * 1024));
  };
  if (dataHeader_.recordLength > 0 || !index_) {
    if (IsRecordDeleted(record)) return 0;
    const int64_t n = GetRecordLength(record);
    if (n <= 0 || n > longest) return 0;
    grow(n);
    return ReadRecord(record, buffer.data(), n) ? n : 0;
  }
  if (record < 0 || record >= numRecs_ || !data_) return 0;
  if (record == current_ && currentDeleted_) return 0;
  int32_t off, len;
  if (!ReadIndexEntry(record, off, len) || len == kDeleteMarker || len <= 0) return 0;
  const int64_t position = int64_t{off} * 2 + headerOffset_;
  const int64_t n = int64_t{len} * 2;
  if (position < headerOffset_ + kHeaderLength || position + 8 + n > DataLength() || n > longest)
    return 0;
  grow(n);
  if (!data_->Seek(position)) return 0;
  current_ = record;
  uint8_t head[8];
  if (data_->Read(head, 8) != 8) return 0;
  const bool deleted = LoadI32(head + 4, BigEndian()) <= 0;
  if (!deleted && data_->Read(buffer.data(), n) != n) return 0;
  currentDeleted_ = deleted;
  return deleted ? 0 : n;
}

bool VFile::GetMemory(int record, const uint8_t*& pointer, int64_t& length) {
  pointer = nullptr;
  length = 0;
  if (!data_ || !data_->IsMapped() || record < 0 || record >= numRecs_) return false;
  const int64_t position = GetFilePosition(record);
  if (position <= 0) return false;
  bool deleted;
  if (dataHeader_.recordLength > 0) {
    const int64_t n = int64_t{dataHeader_.recordLength} * 2;
    const uint8_t* p = data_->Mapped(position, n);
    if (!p) return false;
    deleted = LoadI32(p, BigEndian()) == kDeleteMarker;
    pointer = p;
    length = n;
  } else {
    const uint8_t* head = data_->Mapped(position, 8);
    if (!head) return false;
    const int32_t words = LoadI32(head + 4, BigEndian());
    deleted = words <= 0;
    const int64_t n = deleted ? 0 : int64_t{words} * 2;
    const uint8_t* p = data_->Mapped(position + 8, n);
    if (!p) return false;
    pointer = p;
    length = n;
  }
  current_ = record;
  currentDeleted_ = deleted;
  return !deleted;
}

const uint8_t* VFile::GetRecordBuffer(int record) {
  const uint8_t* p;
  int64_t n;
  return GetMemory(record, p, n) ? p : nullptr;
}

bool VFile::IsMemoryMapped() const { return data_ && data_->IsMapped(); }

bool VFile::IsRecordDeleted(int record) {
  if (record < 0 || record >= numRecs_ || !data_) return true;
  if (record == current_ && currentDeleted_) return true;
  if (dataHeader_.recordLength > 0) {
    uint8_t word[4];
    if (!data_->Seek(GetFilePosition(record)) || data_->Read(word, 4) != 4) return true;
    return LoadI32(word, BigEndian()) == kDeleteMarker;
  }
  int32_t off, len;
  if (!ReadIndexEntry(record, off, len)) return true;
  return len == kDeleteMarker;
}

bool VFile::DeleteRecord(int record) {
  if (!data_ || mode_ != ReadWrite || record < 0 || record >= numRecs_) return false;
  if (record == current_ && currentDeleted_) return true;
  uint8_t marker[4];
  StoreI32(marker, kDeleteMarker, BigEndian());
  if (dataHeader_.recordLength > 0) {
    if (!data_->Seek(GetFilePosition(record)) || !data_->Write(marker, 4)) return false;
  } else {
    const int64_t position = GetFilePosition(record);
    if (position <= 0 || !data_->Seek(position + 4) || !data_->Write(marker, 4)) return false;
    if (index_) {
      const int64_t entry = headerOffset_ + kHeaderLength + int64_t{record} * 8 + 4;
      if (!index_->Seek(entry) || !index_->Write(marker, 4)) return false;
    }
  }
  current_ = -1;
  currentDeleted_ = false;
  hasDeletions_ = true;
  headerChanged_ = true;
  return true;
}

bool VFile::WriteRecord(int record, const void* buffer, int64_t length) {
  if (!data_ || mode_ != ReadWrite || record < 0 || record > numRecs_ || length < 0 || (length & 1))
    return false;
  const bool variable = dataHeader_.recordLength <= 0;
  if (variable && !index_ && record != numRecs_) return false;
  int64_t position;
  if (record == numRecs_) {
    position = DataLength();
    numRecs_ = record + 1;
  } else if (GetRecordLength(record) == length && !IsRecordDeleted(record)) {
    position = GetFilePosition(record);
    if (position <= 0) return false;
  } else {
    if (!IsRecordDeleted(record) && !DeleteRecord(record)) return false;
    position = DataLength();
  }
  if (!data_->Seek(position)) return false;
  if (variable) {
    uint8_t head[8];
    StoreI32(head, record + 1, BigEndian());
    StoreI32(head + 4, static_cast<int32_t>(length / 2), BigEndian());
    if (!data_->Write(head, 8)) return false;
  }
  if (length > 0 && !data_->Write(buffer, length)) return false;
  current_ = record;
  currentDeleted_ = false;
  if (variable && index_) {
    if (!WriteIndex(record, IndexRec{position - headerOffset_, length})) return false;
  }
  headerChanged_ = true;
  return true;
}

int VFile::WriteNextRecord(const void* buffer, int64_t length) {
  const int record = numRecs_ < 0 ? -1 : numRecs_;
  if (record < 0) return -1;
  return WriteRecord(record, buffer, length) ? record : -1;
}

bool VFile::CopyFileBytes(pagestore::FileHandle& source, pagestore::FileHandle& destination) {
  if (!source.Seek(0) || !destination.SetLength(0)) return false;
  uint8_t block[kCopyBlock];
  for (;;) {
    const int64_t n = source.Read(block, kCopyBlock);
    if (n <= 0) break;
    if (!destination.Write(block, n)) return false;
  }
  return true;
}

bool VFile::CompactFile() {
  if (!data_ || mode_ != ReadWrite) return false;
  const std::wstring tempPath = pagestore::TemporaryFileName(L"VFL");
  if (tempPath.empty()) return false;
  VFile temp(tempPath);
  if (!temp.Create(dataHeader_.userType, ReadWrite, true, Indexed, dataHeader_.recordLength))
    return false;
  temp.headerOffset_ = 0;
  if (!temp.WriteUserHeader(dataHeader_.userHeader, 72)) return false;

  std::vector<uint8_t> buffer(kCopyBlock);
  bool ok = true;
  for (int i = 0; i < numRecs_ && ok; ++i) {
    if (IsRecordDeleted(i)) continue;
    const int64_t length = GetRecordLength(i);
    if (length > static_cast<int64_t>(buffer.size())) buffer.resize(length + kCopyBlock);
    ok = ReadRecord(i, buffer.data(), length) && temp.WriteNextRecord(buffer.data(), length) >= 0;
  }
  if (!ok) return false;  // the temporary pair is deleted by its destructor

  // The temporary pair is written big-endian at offset 0 like every file made here; it replaces
  // this pair byte for byte.
  HeaderRec h = temp.dataHeader_;
  h.fileLength = static_cast<int32_t>(temp.DataLength() / 2);
  temp.dataHeader_ = h;
  if (!temp.WriteHeaderTo(*temp.data_, h)) return false;
  if (temp.index_) {
    HeaderRec hi = temp.indexHeader_;
    hi.fileLength = static_cast<int32_t>(temp.index_->Length() / 2);
    if (!temp.WriteHeaderTo(*temp.index_, hi)) return false;
  }
  if (!CopyFileBytes(*temp.data_, *data_)) return false;
  data_->Flush();
  if (index_ && temp.index_) {
    if (!CopyFileBytes(*temp.index_, *index_)) return false;
    index_->Flush();
  }
  hasDeletions_ = false;
  return true;
}

bool VFile::CommitChanges() {
  if (!data_) return true;
  if (mode_ == ReadOnly) {
    currentDeleted_ = false;
    return true;
  }
  if (!WriteHeaderTo(*data_, dataHeader_)) return false;
  if (index_ && !WriteHeaderTo(*index_, indexHeader_)) return false;
  if (hasDeletions_ && !CompactFile()) return false;
  currentDeleted_ = false;
  return true;
}

void VFile::Flush() {
  if (!data_ || mode_ != ReadWrite) return;
  if (headerChanged_) WriteHeader(dataHeader_);
  data_->Flush();
  if (index_) index_->Flush();
}

bool VFile::SetSharing(bool share) {
  if (!data_) return false;
  return data_->Reopen(mode_ == ReadOnly, share);
}

bool VFile::Close() {
  bool ok = true;
  if (data_) {
    if (mode_ == ReadWrite) {
      const int32_t words = static_cast<int32_t>(DataLength() / 2);
      if (words != dataHeader_.fileLength || headerChanged_) {
        dataHeader_.fileLength = words;
        ok = WriteHeaderTo(*data_, dataHeader_) && ok;
      }
      if (hasDeletions_ && !temporary_) ok = CompactFile() && ok;
    }
    ok = data_->Flush() && ok;
    if (temporary_) pagestore::RemovePath(path_);
    data_.reset();
  }
  if (index_) {
    if (mode_ == ReadWrite) {
      const int32_t words = static_cast<int32_t>(index_->Length() / 2);
      if (words != indexHeader_.fileLength || headerChanged_) {
        indexHeader_.fileLength = words;
        ok = WriteHeaderTo(*index_, indexHeader_) && ok;
      }
    }
    ok = index_->Flush() && ok;
    if (temporary_) pagestore::RemovePath(S_IndexPath(path_));
    index_.reset();
  }
  numRecs_ = 0;
  current_ = 0;
  currentDeleted_ = false;
  headerChanged_ = false;
  return ok;
}

void VFile::Rewind() {
  const int64_t start = headerOffset_ + kHeaderLength;
  if (data_) data_->Seek(start);
  if (index_) index_->Seek(start);
  current_ = -1;
  currentDeleted_ = false;
}

bool VFile::DeleteFileW() {
  if (data_) Close();
  if (!pagestore::RemovePath(path_)) return false;
  const std::wstring indexPath = S_IndexPath(path_);
  if (pagestore::PathExists(indexPath) && !pagestore::RemovePath(indexPath)) return false;
  return true;
}

bool VFile::RenameFile(const std::wstring& newPath) {
  if (!pagestore::MovePath(path_, newPath)) return false;
  const std::wstring oldIndex = S_IndexPath(path_);
  if (pagestore::PathExists(oldIndex) && !pagestore::MovePath(oldIndex, S_IndexPath(newPath))) {
    pagestore::MovePath(newPath, path_);
    return false;
  }
  path_ = newPath;
  return true;
}

bool VFile::CopyFileW(const std::wstring& destination) const {
  const std::wstring destIndex = S_IndexPath(destination);
  const bool dataRemoved =
      !pagestore::PathExists(destination) || pagestore::RemovePath(destination);
  if (pagestore::PathExists(destIndex) && !pagestore::RemovePath(destIndex)) return false;
  if (!dataRemoved) return false;
  if (!pagestore::CopyPath(path_, destination) || !pagestore::PathExists(destination)) return false;
  const std::wstring index = S_IndexPath(path_);
  if (pagestore::PathExists(index))
    return pagestore::CopyPath(index, destIndex) && pagestore::PathExists(destIndex);
  return true;
}

}  // namespace pagestore
