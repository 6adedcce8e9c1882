#include "geostore/inmemory/swap_file.h"

#include <zyqcore/file.h>
#include <zyqcore/file_system_path.h>

#include <cstring>
#include <new>
#include <vector>

namespace geostore {

namespace {

constexpr int32_t kIndexRowSize = 12;
constexpr int32_t kCopyBufferSize = 10240;
constexpr DWORD kCopyBlock = 4096;

// A slot's capacity is padded by its remainder modulo 4, as the file form fixes (5 gives 6, 7 gives
// 10).
int32_t PaddedCapacity(int32_t capacity) { return capacity + capacity % 4; }

void PutIndexRow(uint8_t* bytes, int64_t offset, int32_t length) {
  std::memcpy(bytes, &offset, 8);
  std::memcpy(bytes + 8, &length, 4);
}

}  // namespace

std::wstring SwapFile::TemporaryName(const wchar_t* prefix) {
  String name = GetTempName(prefix, L".tmp");
  return name.c_str() ? std::wstring(name.c_str()) : std::wstring();
}

std::wstring SwapFile::IndexName(const std::wstring& dataName) {
  std::wstring index = dataName;
  if (!index.empty()) index.back() = L'x';
  return index;
}

SwapFile::SwapFile(const wchar_t* name) : name_(name ? name : L"") {}

SwapFile::~SwapFile() { CloseFiles(); }

void SwapFile::CloseFiles() {
  if (data_) data_->Delete();
  if (index_) index_->Delete();
  data_.reset();
  index_.reset();
}

bool SwapFile::Create(double growthFactor) {
  CloseFiles();
  recordCount_ = 0;
  cachedNumber_ = 0;
  deadSpace_ = false;
  growthFactor_ = growthFactor >= 1.0 && growthFactor <= 10.0 ? growthFactor : 1.0;
  if (name_.empty()) return false;
  auto data = std::make_unique<File>(name_.c_str());
  if (!data->Create(TRUE, 0)) return false;
  auto index = std::make_unique<File>(IndexName(name_).c_str());
  if (!index->Create(TRUE, 0)) {
    data->Delete();
    return false;
  }
  data_ = std::move(data);
  index_ = std::move(index);
  dataLength_ = 0;
  indexLength_ = 0;
  return true;
}

bool SwapFile::ReadIndexRow(int32_t number, IndexRow* row) {
  if (number < 1 || number > recordCount_ || !index_) return false;
  if (number != cachedNumber_) {
    uint8_t bytes[kIndexRowSize];
    if (!index_->SeekEx(int64_t{kIndexRowSize} * (number - 1), File::Begin) ||
        index_->Read(bytes, kIndexRowSize) != kIndexRowSize) {
      cachedNumber_ = 0;
      return false;
    }
    std::memcpy(&cachedRow_.offset, bytes, 8);
    std::memcpy(&cachedRow_.length, bytes + 8, 4);
    cachedNumber_ = number;
  }
  *row = cachedRow_;
  return true;
}

bool SwapFile::WriteIndexRow(int32_t number, const IndexRow& row) {
  uint8_t bytes[kIndexRowSize];
  PutIndexRow(bytes, row.offset, row.length);
  cachedNumber_ = 0;
  if (!index_->SeekEx(int64_t{kIndexRowSize} * (number - 1), File::Begin) ||
      index_->Write(bytes, kIndexRowSize) != kIndexRowSize) {
    return false;
  }
  cachedNumber_ = number;
  cachedRow_ = row;
  return true;
}

bool SwapFile::AppendSlot(const uint8_t* bytes, int32_t length, int32_t capacity) {
  // The capacity word, the bytes and the zero padding go out in one write.
  try {
    slot_.assign(static_cast<size_t>(capacity) + 4, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::memcpy(slot_.data(), &capacity, 4);
  std::memcpy(slot_.data() + 4, bytes, static_cast<size_t>(length));
  const auto size = static_cast<DWORD>(slot_.size());
  if (!data_->SeekEx(dataLength_, File::Begin) || data_->Write(slot_.data(), size) != size) {
    return false;
  }
  dataLength_ += int64_t{capacity} + 4;
  return true;
}

int32_t SwapFile::InsertRecord(const uint8_t* bytes, int32_t length) {
  if (!bytes || length <= 0 || !data_ || !index_) return 0;
  IndexRow row{dataLength_, length};
  uint8_t rowBytes[kIndexRowSize];
  PutIndexRow(rowBytes, row.offset, row.length);
  if (!index_->SeekEx(indexLength_, File::Begin) ||
      index_->Write(rowBytes, kIndexRowSize) != kIndexRowSize) {
    return 0;
  }
  const int32_t number = static_cast<int32_t>(indexLength_ / kIndexRowSize) + 1;
  int64_t grown = static_cast<int64_t>(growthFactor_ * length);
  if (static_cast<double>(grown) < growthFactor_ * length) ++grown;
  if (grown > INT32_MAX - 4) return 0;
  const int32_t capacity = PaddedCapacity(static_cast<int32_t>(grown));
  if (!AppendSlot(bytes, length, capacity)) return 0;
  cachedNumber_ = number;
  cachedRow_ = row;
  recordCount_ = number;
  indexLength_ += kIndexRowSize;
  return number;
}

bool SwapFile::WriteRecord(int32_t number, const uint8_t* bytes, int32_t length) {
  if (number < 1 || number > recordCount_ || !bytes || length < 0) return false;
  cachedNumber_ = 0;
  IndexRow row;
  if (!ReadIndexRow(number, &row) || row.length <= 0) return false;
  int32_t capacity = 0;
  if (!data_->SeekEx(row.offset, File::Begin) || data_->Read(&capacity, 4) != 4) return false;
  if (static_cast<uint32_t>(length) <= static_cast<uint32_t>(capacity)) {
    if (data_->Write(bytes, static_cast<DWORD>(length)) != static_cast<DWORD>(length)) {
      return false;
    }
    row.length = length;
    return WriteIndexRow(number, row);
  }
  row.offset = dataLength_;
  row.length = length;
  if (!WriteIndexRow(number, row)) return false;
  if (!AppendSlot(bytes, length, PaddedCapacity(length))) return false;
  deadSpace_ = true;
  return true;
}

bool SwapFile::ReadRecord(int32_t number, uint8_t* buffer, int32_t size) {
  IndexRow row;
  if (!buffer || !ReadIndexRow(number, &row) || row.length <= 0 || row.length > size) return false;
  return data_->SeekEx(row.offset + 4, File::Begin) &&
         data_->Read(buffer, static_cast<DWORD>(row.length)) == static_cast<DWORD>(row.length);
}

int32_t SwapFile::GetRecordLength(int32_t number) {
  IndexRow row;
  if (!ReadIndexRow(number, &row)) return 0;
  return row.length < 0 ? -row.length : row.length;
}

bool SwapFile::IsRecordDeleted(int32_t number) {
  if (number < 1 || number > recordCount_) return false;
  IndexRow row;
  return !ReadIndexRow(number, &row) || row.length <= 0;
}

bool SwapFile::DeleteRecord(int32_t number) {
  IndexRow row;
  if (!ReadIndexRow(number, &row)) return false;
  if (row.length <= 0) return true;
  row.length = -row.length;
  if (!WriteIndexRow(number, row)) return false;
  deadSpace_ = true;
  return true;
}

bool SwapFile::UnDeleteRecord(int32_t number) {
  IndexRow row;
  if (!ReadIndexRow(number, &row)) return false;
  if (row.length >= 0) return true;
  row.length = -row.length;
  return WriteIndexRow(number, row);
}

bool SwapFile::Flush() {
  bool ok = true;
  if (data_) ok = data_->Flush() && ok;
  if (index_) ok = index_->Flush() && ok;
  return ok;
}

bool SwapFile::PurgeFile() {
  if (!data_ || !index_) return false;
  Flush();
  if (!data_->SetLength(0) || !index_->SetLength(0)) return false;
  dataLength_ = data_->GetLengthEx();
  indexLength_ = index_->GetLengthEx();
  recordCount_ = 0;
  cachedNumber_ = 0;
  deadSpace_ = false;
  return true;
}

bool SwapFile::CopyFile(File& from, File& to, int64_t* length) {
  if (!to.SetLength(0) || !from.SeekEx(0, File::Begin)) return false;
  uint8_t block[kCopyBlock];
  int64_t remaining = from.GetLengthEx();
  while (remaining > 0) {
    const DWORD chunk = remaining < kCopyBlock ? static_cast<DWORD>(remaining) : kCopyBlock;
    if (from.Read(block, chunk) != chunk || to.Write(block, chunk) != chunk) return false;
    remaining -= chunk;
  }
  if (!to.Flush()) return false;
  *length = to.GetLengthEx();
  return true;
}

bool SwapFile::CompactFile() {
  if (!data_ || !index_) return false;
  SwapFile compacted(TemporaryName(L"VFL").c_str());
  if (!compacted.Create(1.0)) return false;
  std::vector<uint8_t> copy(kCopyBufferSize);
  // The own files, count and flags stay as they are until the compacted pair is complete and
  // copied back, so that a failure part-way leaves every record number valid.
  if (!index_->SeekEx(0, File::Begin)) return false;
  for (int64_t rowOffset = 0;; rowOffset += kIndexRowSize) {
    uint8_t rowBytes[kIndexRowSize];
    if (!index_->SeekEx(rowOffset, File::Begin) ||
        index_->Read(rowBytes, kIndexRowSize) != kIndexRowSize) {
      break;
    }
    IndexRow row;
    std::memcpy(&row.offset, rowBytes, 8);
    std::memcpy(&row.length, rowBytes + 8, 4);
    if (row.length <= 0) continue;
    if (static_cast<size_t>(row.length) > copy.size()) {
      copy.resize(static_cast<size_t>(row.length) + kCopyBufferSize);
    }
    if (!data_->SeekEx(row.offset + 4, File::Begin) ||
        data_->Read(copy.data(), static_cast<DWORD>(row.length)) !=
            static_cast<DWORD>(row.length) ||
        compacted.InsertRecord(copy.data(), row.length) == 0) {
      cachedNumber_ = 0;
      return false;
    }
  }
  cachedNumber_ = 0;
  if (!compacted.Flush()) return false;
  int64_t indexLength = 0;
  int64_t dataLength = 0;
  if (!CopyFile(*compacted.index_, *index_, &indexLength) ||
      !CopyFile(*compacted.data_, *data_, &dataLength)) {
    return false;
  }
  indexLength_ = indexLength;
  dataLength_ = dataLength;
  recordCount_ = compacted.recordCount_;
  deadSpace_ = false;
  return true;
}

bool SwapFile::CommitChanges(bool compact) {
  if (!Flush()) return false;
  if (compact && deadSpace_) return CompactFile();
  return true;
}

bool SwapFile::RecordEnum(SwapRecordEnum* walk) {
  if (!walk) return false;
  walk->hasIdList = false;
  walk->ids.clear();
  walk->position = 0;
  walk->count = recordCount_;
  return true;
}

bool SwapFile::NextRecord(SwapRecordEnum* walk, int32_t* number, uint8_t* buffer, int32_t size,
                          int32_t* length) {
  if (!walk || !number || !length) return false;
  *length = 0;
  *number = -1;
  while (walk->position != -1 && walk->position < walk->count) {
    IndexRow row;
    if (!ReadIndexRow(walk->position + 1, &row)) return false;
    if (row.length <= 0) {
      ++walk->position;
      continue;
    }
    *length = row.length;
    *number = walk->position + 1;
    if (row.length > size || !buffer) return false;
    ++walk->position;
    return data_->SeekEx(row.offset + 4, File::Begin) &&
           data_->Read(buffer, static_cast<DWORD>(row.length)) == static_cast<DWORD>(row.length);
  }
  walk->position = -1;
  return false;
}

}  // namespace geostore
