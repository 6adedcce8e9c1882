// SwapFile: a pair of temporary files that hold the encoded bytes of an in-memory class's rows
// when the class keeps them out of memory. The data file is a run of slots (a 32-bit capacity, then
// the record's bytes and zero padding up to the capacity); the index file holds one 12-byte row per
// record number from 1 (the 64-bit offset of the record's slot and its 32-bit length, negated while
// the record is deleted). Records are rewritten in place while they fit and move to the end of the
// data file when they grow. Both files are made in the temporary folder and deleted with the
// object.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <platform/api.h>
#include <platform/types.h>

class File;

namespace geostore {

class OVIX_EXPORT SwapFile {
 public:
  // A walk over the live records in record-number order. The in-memory class's own walks keep a
  // list of object IDs here instead, and then position and count run over that list.
  struct SwapRecordEnum {
    bool hasIdList = false;
    std::vector<int32_t> ids;
    int32_t position = -1;
    int32_t count = 0;
  };

  // A unique path in the temporary folder that starts with the prefix and names no file yet.
  static std::wstring TemporaryName(const wchar_t* prefix);
  // The index file's name: the data file's with its last character replaced by "x".
  static std::wstring IndexName(const std::wstring& dataName);

  explicit SwapFile(const wchar_t* name);
  ~SwapFile();
  SwapFile(const SwapFile&) = delete;
  SwapFile& operator=(const SwapFile&) = delete;

  // Creates both files (replacing open ones). A growth factor outside 1 to 10 gives 1.0.
  bool Create(double growthFactor);
  const std::wstring& GetName() const { return name_; }
  int32_t GetNextRecordNumber() const { return recordCount_ + 1; }
  int32_t GetRecordCount() const { return recordCount_; }
  double GetGrowthFactor() const { return growthFactor_; }
  bool HasDeadSpace() const { return deadSpace_; }
  int64_t GetDataLength() const { return dataLength_; }

  // The new record number, or 0 for null bytes, a length of 0 or less, or a failed write.
  int32_t InsertRecord(const uint8_t* bytes, int32_t length);
  bool WriteRecord(int32_t number, const uint8_t* bytes, int32_t length);
  bool ReadRecord(int32_t number, uint8_t* buffer, int32_t size);
  // The stored length, also of a deleted record; 0 when out of range or unreadable.
  int32_t GetRecordLength(int32_t number);
  bool IsRecordDeleted(int32_t number);
  bool DeleteRecord(int32_t number);
  bool UnDeleteRecord(int32_t number);
  bool Flush();
  bool PurgeFile();
  // Rewrites both files without dead space; live records are numbered anew from 1 in their order.
  bool CompactFile();
  bool CommitChanges(bool compact);

  bool RecordEnum(SwapRecordEnum* walk);
  // The next live record into the buffer. False at the end (number -1) and when the record is
  // longer than the buffer (number and length reported, position unchanged).
  bool NextRecord(SwapRecordEnum* walk, int32_t* number, uint8_t* buffer, int32_t size,
                  int32_t* length);

 private:
  struct IndexRow {
    int64_t offset = 0;
    int32_t length = 0;
  };
  bool ReadIndexRow(int32_t number, IndexRow* row);
  bool WriteIndexRow(int32_t number, const IndexRow& row);
  bool AppendSlot(const uint8_t* bytes, int32_t length, int32_t capacity);
  void CloseFiles();
  static bool CopyFile(File& from, File& to, int64_t* length);

  std::wstring name_;
  int32_t recordCount_ = 0;
  int32_t cachedNumber_ = 0;
  IndexRow cachedRow_;
  double growthFactor_ = 1.0;
  std::unique_ptr<File> data_;
  std::unique_ptr<File> index_;
  bool deadSpace_ = false;
  int64_t indexLength_ = 0;
  int64_t dataLength_ = 0;
  // The slot being appended, kept between appends so that a row costs no allocation.
  std::vector<uint8_t> slot_;
};

}  // namespace geostore
