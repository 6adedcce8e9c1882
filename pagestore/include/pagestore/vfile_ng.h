// A file of variable-length records addressed by positive record numbers: the data file (a 40-byte
// header and blocks, each a record header and the record's bytes), its record-id index file
// (VFileNGIndex) and its free-space list (FreeList). Also holds one opaque user header block.
// Failures answer false and leave the reason in lastError. One thread at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <platform/api.h>

namespace pagestore {

class FileHandle;
class FreeList;
class VFileNGIndex;

class OVIX_EXPORT VFileNG {
 public:
  enum Mode : int { ReadOnly = 0, ReadWrite = 1 };
  enum WriteError : int {
    WriteOk = 0,
    WriteBadPosition = 1,
    WriteHeaderFailed = 2,
    WriteNothing = 3,
    WriteIncomplete = 4,
    WriteIndexFailed = 5,
  };

  static constexpr int32_t cCurVers = 3;
  static constexpr int32_t c_vfile_marker = 9996;
  static constexpr int32_t kHeaderSize = 40;

  struct FileHeader {
    int32_t version = cCurVers;
    int32_t recordCount = 0;
    int32_t largestRecord = 0;
    int32_t pointerWidth = 5;
    int64_t freeBytes = 0;
    int64_t endOfData = kHeaderSize;
    int64_t userHeaderPosition = 0;
  };
  struct RecordHeader {
    int32_t length = 0;
    int64_t recordNumber = 0;
  };

  explicit VFileNG(const wchar_t* path);
  ~VFileNG();
  VFileNG(const VFileNG&) = delete;
  VFileNG& operator=(const VFileNG&) = delete;

  bool Create(Mode mode, bool temporary, int width, bool indexFlag);
  bool Open(Mode mode, bool share, bool memoryMap);
  void Close(bool compact);
  void Flush();
  bool RefreshHeader();
  bool SetSharing(bool share);
  bool RenameFile(const wchar_t* newPath);
  bool DeleteFileW();
  bool CopyFileW(const wchar_t* destination) const;
  bool Truncate();
  bool CompactFile(bool renumber);

  std::wstring GetName() const { return path_; }
  // The width of record positions in the record-id index (the data header may record another).
  int GetFilePointerLength() const { return width_; }
  bool IsMemoryMapped() const;
  bool GetRecycleRecordNumbers() const { return false; }
  bool IsOpen() const { return file_ != nullptr; }
  const FileHeader& Header() const { return header_; }

  bool InsertRecord(unsigned char* data, int length, int* number);
  bool InsertRecordWithId(int number, unsigned char* data, int length);
  bool UpdateRecord(int number, unsigned char* data, int length);
  bool DeleteRecord(int number);
  bool ReadRecord(int number, unsigned char* buffer, int bufferLength, int* recordLength);
  int GetRecordLength(int number);
  bool RecordExists(int number);
  bool IsRecordDeleted(int number);
  bool IsReservedRecordNumber(int number) const;
  int GetRecordCount() const;
  int GetMinRecordNumber();
  int GetMaxRecordNumber(bool skipDeleted) const;
  int GetNextRecordNumber() const;
  int AllocateReservedRecordNumber();
  bool ReleaseReservedRecordNumber(int number);
  bool ReleaseAllReservedRecordNumbers();

  int GetUserHeaderLength();
  bool ReadUserHeader(unsigned char* buffer, int length);
  bool WriteUserHeader(unsigned char* data, int length);

  // The greatest data file length that positions of this width can address; 0 for a bad width.
  static int64_t GetMaxDatafileLength(int width);
  // The data path with its extension replaced.
  static std::wstring ReplaceExtension(const std::wstring& path, const std::wstring& extension);

  int32_t lastError = 0;

 private:
  bool ReadHeader();
  bool WriteHeader();
  bool ReadRecordHeader(int64_t position);
  bool ReadRecordHeader(int64_t position, RecordHeader& header);
  bool WriteRecordHeader(int64_t position, RecordHeader& header);
  bool IsValidFilePosition(int64_t position, int length) const;
  int64_t GetFreeDataBlock(int size);
  bool InternalWriteRecord(int number, int64_t& position, const unsigned char* data, int length,
                           WriteError* error);
  bool InternalDeleteRecord(int64_t position, int64_t blockSize);
  bool EnsureFreeList();
  void ConvertOldFreeList();
  bool FreeTail(int64_t position, int64_t size);
  void TakeIndexWidth();

  std::wstring path_;
  Mode mode_ = ReadOnly;
  bool share_ = true;
  bool memoryMap_ = false;
  bool temporary_ = false;
  bool hasFreeSpace_ = false;
  FileHeader header_;
  int32_t recordHeaderSize_ = 4;
  int64_t maxLength_ = 0;
  // Position width in force: the index file's, which other writers keep apart from the data
  // header's field.
  int32_t width_ = 5;
  std::unique_ptr<FileHandle> file_;
  std::unique_ptr<VFileNGIndex> index_;
  std::unique_ptr<FreeList> freeList_;
  int64_t cachedPosition_ = -1;
  RecordHeader cachedHeader_;
};

}  // namespace pagestore
