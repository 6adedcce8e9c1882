// VFile: a record file of numbered records behind a 100-byte header, optionally paired with an
// index file of 8-byte entries (position and length of each record). Shapefile main and index
// files and spatial bin index files are such pairs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <platform/api.h>
#include <zyqcore/string.h>

namespace pagestore {

class FileHandle;

class OVIX_EXPORT VFile {
 public:
  enum FileType { FileTypeUnknown = -1, FileTypeBigEndian = 0, FileTypeLittleEndian = 1 };
  enum Mode { ReadOnly = 0, ReadWrite = 1 };
  enum AccessMethod { Sequential = 0, Indexed = 1 };

  // The 100-byte header, in host byte order in memory.
  struct HeaderRec {
    int32_t fileCode;
    int32_t userType;
    int32_t recordLength;  // 16-bit words; 0 for variable-length records
    int32_t reserved[3];
    int32_t fileLength;  // 16-bit words
    uint8_t userHeader[72];
  };
  static_assert(sizeof(HeaderRec) == 100);

  // One index entry, in bytes.
  struct IndexRec {
    int64_t offset;
    int64_t length;
  };

  static constexpr int32_t kDeleteMarker = -1999999999;  // 0x88CA6C01
  static constexpr int kHeaderLength = 100;

  explicit VFile(const std::wstring& path);
  explicit VFile(const String& path) : VFile(path.str()) {}
  ~VFile();
  VFile(const VFile&) = delete;
  VFile& operator=(const VFile&) = delete;

  // The index file's path for a data file's path.
  static std::wstring S_IndexPath(const std::wstring& path);

  bool Create(int userType, Mode mode, bool temporary, AccessMethod method, int recordLength);
  bool Open(Mode mode, AccessMethod method, bool share, bool memoryMap);
  // False when a write that closing finishes (headers, buffered bytes) did not reach the files.
  bool Close();
  bool CommitChanges();
  void Flush();
  bool SetSharing(bool share);
  bool DeleteFileW();
  bool RenameFile(const std::wstring& newPath);
  bool CopyFileW(const std::wstring& destination) const;
  bool CompactFile();
  bool IsMemoryMapped() const;
  bool IsOpen() const { return data_ != nullptr; }
  // The data file's length in bytes (0 when closed).
  int64_t GetFileLength() const { return DataLength(); }

  int GetUserType() const { return dataHeader_.userType; }
  int GetRecordLength() const {
    return dataHeader_.recordLength > 0 ? dataHeader_.recordLength * 2 : 0;
  }
  const std::wstring& GetName() const { return path_; }
  int GetNumRecs() const { return numRecs_; }
  FileType GetFileType() const { return fileType_; }

  void ReadHeader(HeaderRec& header) const { header = dataHeader_; }
  bool WriteHeader(HeaderRec header);
  bool ReadUserHeader(void* buffer, int length) const;
  bool WriteUserHeader(const void* buffer, int length);

  int64_t GetRecordLength(int record);
  int64_t GetFilePosition(int record);
  bool GetRecordLengthFromIndex(int record, int64_t& length);
  bool GetRecordPositionFromIndex(int record, int64_t& position);
  bool ReadIndex(int record, IndexRec& entry);
  bool WriteIndex(int record, const IndexRec& entry);

  bool IsRecordDeleted(int record);
  bool IsCurrentRecordDeleted() const { return currentDeleted_; }

  bool ReadRecord(int record, void* buffer, int64_t length);
  // Reads a record into `buffer` (grown in steps of 1 KiB as needed) and answers its length: 0
  // when it is deleted, unreadable, empty or longer than `longest`. The same checks as
  // IsRecordDeleted, GetRecordLength and ReadRecord one after the other, with one index read.
  int64_t ReadRecordInto(int record, std::vector<uint8_t>& buffer, int64_t longest);
  bool WriteRecord(int record, const void* buffer, int64_t length);
  int WriteNextRecord(const void* buffer, int64_t length);
  bool DeleteRecord(int record);

  bool GetMemory(int record, const uint8_t*& pointer, int64_t& length);
  const uint8_t* GetRecordBuffer(int record);
  void Rewind();

 private:
  bool BigEndian() const { return fileType_ != FileTypeLittleEndian; }
  bool WriteHeaderTo(pagestore::FileHandle& file, const HeaderRec& header);
  bool ReadIndexEntry(int record, int32_t& wordOffset, int32_t& wordLength);
  void DropFiles();
  int64_t DataLength() const;
  static bool CopyFileBytes(pagestore::FileHandle& source, pagestore::FileHandle& destination);

  std::wstring path_;
  Mode mode_ = ReadOnly;
  AccessMethod method_ = Sequential;
  HeaderRec dataHeader_{};
  HeaderRec indexHeader_{};
  FileType fileType_ = FileTypeUnknown;
  int64_t headerOffset_ = 0;
  int numRecs_ = 0;
  int current_ = -1;
  bool currentDeleted_ = false;
  bool headerChanged_ = false;
  bool hasDeletions_ = false;
  bool temporary_ = false;
  std::unique_ptr<pagestore::FileHandle> data_;
  std::unique_ptr<pagestore::FileHandle> index_;
};

}  // namespace pagestore
