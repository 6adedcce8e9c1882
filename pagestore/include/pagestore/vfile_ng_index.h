// The record-id index file of a VFileNG: record number -> position of the record's block in the
// data file, in blocks of 1024 numbers that exist only once one of their numbers is used, with a
// bit map of the blocks present after the last block. Also holds, in memory only, the record
// numbers reserved before their records are written.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <pagestore/vfile_ng.h>
#include <platform/api.h>

namespace recordkitlib {
class BitSet;
class BlockBitset;
}  // namespace recordkitlib

namespace pagestore {

class OVIX_EXPORT VFileNGIndex {
 public:
  static constexpr int32_t cCurVers = 3;
  static constexpr int32_t kEntriesPerBlock = 1024;
  static constexpr int64_t kHeaderSize = 16;

  struct Header {
    int32_t version = cCurVers;
    int32_t blockCount = 0;
    int32_t highestRecord = 0;
    int32_t width = 5;
  };

  explicit VFileNGIndex(const wchar_t* dataPath);
  ~VFileNGIndex();
  VFileNGIndex(const VFileNGIndex&) = delete;
  VFileNGIndex& operator=(const VFileNGIndex&) = delete;

  // The index path of a data path: X.abc -> X.abx (".adf" files change the letter before it).
  static std::wstring S_IndexPath(const std::wstring& dataPath);

  bool Create(VFileNG::Mode mode, int width, bool flag);
  bool Open(VFileNG::Mode mode, bool share, bool memoryMap);
  void Close(bool deleteFile);
  bool DeleteFileW();
  void Flush();
  bool RefreshHeader();
  bool SetSharing(bool share, bool memoryMap);
  bool RenameFile(const wchar_t* dataPath);
  void UpdateName(const wchar_t* dataPath);
  bool CopyFileW(const wchar_t* dataPath) const;

  bool IsValidRecordNumber(int n) const;
  bool IsRecordDeleted(int n);
  bool RecordExists(int n) { return !IsRecordDeleted(n); }
  bool IsLiveRecord(int n);
  int64_t GetFilePosition(int n);
  bool SetFilePosition(int n, int64_t position);
  bool DeleteRecord(int n);
  int GetMinRecordNumber();
  int GetMaxRecordNumber(bool skipDeleted);
  // One above the highest record id in use or reserved; -1 when that is the largest id there is.
  int GetNextRecordNumber() {
    int highest = GetMaxRecordNumber(false);
    return highest == std::numeric_limits<int>::max() ? -1 : highest + 1;
  }

  int InsertReservedRecordNumber();
  bool RemoveReservedRecordNumber(int n);
  bool ReleaseReservedRecordNumbers();
  bool IsReservedRecordNumber(int n) const;
  int GetReservedRecordCount() const;

  bool IsOpen() const { return file_ != nullptr; }
  const Header& GetHeader() const { return header_; }
  const std::wstring& Path() const { return path_; }
  bool IsMemoryMapped() const;

  // The code of the last failure; also set by the const copy.
  mutable int32_t lastError = 0;

 private:
  int64_t GetIndexPosition(int n);
  bool ReadIndex(int n);
  bool WriteIndex(int n);
  bool ReadHeader();
  bool WriteHeader();
  bool AddBlock(int32_t block);
  int64_t BlocksEnd() const;
  void SetSizes();

  std::wstring path_;
  VFileNG::Mode mode_ = VFileNG::ReadOnly;
  Header header_;
  std::unique_ptr<FileHandle> file_;
  std::unique_ptr<recordkitlib::BitSet> blocks_;
  int64_t entrySize_ = 5;
  int64_t blockSize_ = 5 * 1024;
  int64_t maxPosition_ = 0;
  std::unique_ptr<recordkitlib::BlockBitset> reserved_;
  int32_t highestReserved_ = 0;
  int32_t cachedNumber_ = 0;
  int64_t cachedValue_ = 0;
  int32_t cachedBlock_ = -1;
  int32_t cachedRank_ = -1;
};

}  // namespace pagestore
