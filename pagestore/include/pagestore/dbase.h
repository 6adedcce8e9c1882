// DBase: one dBASE table file (.dbf): header and field descriptors, one current record in a
// buffer, field values as text, appends, deletions with compaction, added and dropped columns,
// and the table's code page named by the header's language-driver byte or a .cpg companion.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pagestore/code_page.h>
#include <platform/oleauto.h>
#include <zyqcore/file_system_path.h>
#include <zyqcore/string.h>

namespace pagestore {

class FileHandle;

class OVIX_EXPORT DBase {
 public:
  enum ovixDataType : unsigned char {
    ovixCharacter = 'C',
    ovixDate = 'D',
    ovixFloat = 'F',
    ovixLogical = 'L',
    ovixMemo = 'M',
    ovixNumeric = 'N',
  };

#pragma pack(push, 1)
  struct HeaderRecord {
    uint8_t version;
    uint8_t year;  // minus 1900
    uint8_t month;
    uint8_t day;
    int32_t numRecords;
    uint16_t headerLength;
    uint16_t recordLength;
    uint8_t reserved[20];  // byte 29 of the header is reserved[17], the language-driver id
  };
  struct FieldRecord {
    uint8_t name[11];
    uint8_t type;
    uint8_t reserved1[4];
    uint8_t width;
    uint8_t decimals;
    uint8_t reserved2[14];
  };
#pragma pack(pop)
  static_assert(sizeof(HeaderRecord) == 32);
  static_assert(sizeof(FieldRecord) == 32);

  struct FieldInfo {
    int index;
    uint8_t type;
    uint8_t width;
    uint8_t decimals;
    int offset;
  };

  // A date as YYYYMMDD, without terminator.
  struct DateRec {
    wchar_t text[8];
  };

  DBase();
  explicit DBase(const String& path);
  ~DBase();
  DBase(const DBase&) = delete;
  DBase& operator=(const DBase&) = delete;

  // Files.
  bool Open(bool readOnly, bool share, CodePage::ovixCodePageEnum kind);
  bool Create(CodePage::ovixCodePageEnum kind);
  void Close();
  bool Flush();
  bool CommitChanges();
  bool DeleteFileW();
  bool IsOpen() const { return file_ != nullptr; }
  bool Exists() const;
  const String& GetFilePath() const { return path_; }
  bool SetFileMode(bool readOnly, bool share);
  CodePage::ovixCodePageEnum GetCodePage() const { return codePage_.GetCodePageType(); }
  bool SetCodePage(CodePage::ovixCodePageEnum kind) { return codePage_.SetCodePage(kind); }
  CodePage& GetCodePageConverter() { return codePage_; }
  void GetCPGPath(FileSystemPath& path) const;
  bool GetLocaleIDFromFile(String& name) const;
  bool WriteCodePageName(const String& name) const;
  int GetLastError() const { return error_; }

  // Schema.
  int GetNumFields() const { return names_.GetCount(); }
  String GetFieldName(int index) const;
  int GetFieldType(int index) const;
  int GetFieldWidth(int index) const;
  int GetFieldDecimals(int index) const;
  int GetFieldNumber(const String& name) const;
  static int CheckLengthAndScale(int type, int& width, int& decimals);
  int SetFieldRecord(const String& name, int type, int width, int decimals, FieldRecord& out);
  bool IndexExists(int field, FileSystemPath& indexPath, bool& current) const;

  bool AddColumn(const String& name, ovixDataType type, int width, int decimals);
  bool AddColumns(const StringArray& names, const ovixDataType* types, const int* widths,
                  const int* decimals);
  bool AddColumnsToFile(int count, const FieldRecord* descriptors);
  bool DropColumn(const String& name);

  // Records.
  int GetNumRecords() const { return header_.numRecords; }
  bool MoveTo(int record);
  bool SeekToCurrent();
  bool AddRecord();
  bool DeleteRecord(int record);
  bool IsRecordDeleted(int record);
  bool FlushDirtyRecord();
  bool CopyRecordBuffer(int from, int to);
  bool ReadHeader();
  bool WriteHeader();
  void UpdateHeaderTimeStamp();
  bool CompactFile();
  const HeaderRecord& GetHeader() const { return header_; }

  // Field-name repairs made when a table is opened.
  static void RemoveUnnecessarySpaces(StringArray& names);
  static bool FixDuplicatedFieldNames(StringArray& names);
  static bool CheckDuplicateFieldName(int index, const StringArray& names);
  static bool CorrectDuplicateFieldName(int index, StringArray& names);
  static void FindAddOnChar(const String& name, wchar_t& out);
  static void FindAddOnString(const String& name, String& out);

  // Values of the current record.
  const char* GetFieldPointer(int index);
  String GetFieldString(int index);
  double GetFieldDouble(int index);
  int GetFieldInteger(int index);
  bool GetFieldLogical(int index);
  DateRec GetFieldDate(int index);
  bool GetValue(LONG index, VARIANT& value);
  bool SetFieldNull(int index);
  bool SetFieldDate(int index, const DateRec& date);
  bool SetFieldLogical(int index, bool value);
  bool SetFieldString(int index, const String& text);
  bool SetFieldInteger(int index, int value);
  bool SetFieldDouble(int index, double value);
  bool SetFieldFloat(int index, float value);
  bool PutValue(LONG index, VARIANT& value);

 private:
  static int MapFileError(int fileError);
  bool ValidField(int index);
  bool WritableField(int index);
  // The descriptor of an existing field with the width and decimals it has in the record.
  FieldRecord ExistingDescriptor(int index);
  bool WriteDescriptors(pagestore::FileHandle& target);
  // Rewrites the table through a temporary file with other descriptors and records of another
  // length: every live record goes through `reshape` (old record in, new record out), records
  // marked deleted are dropped, and the result is copied over the table. The table file is
  // untouched unless the temporary file was complete. The new header is left in `result`.
  bool RewriteTable(const std::vector<FieldRecord>& descriptors, int64_t recordLength,
                    const std::function<void(const uint8_t*, uint8_t*)>& reshape,
                    HeaderRecord& result);
  // Writes the rewritten table over this one and removes the temporary file.
  bool CopyBack(pagestore::FileHandle& temp, const std::wstring& tempPath);
  bool OpenForRewrite();
  void PutFieldBytes(int index, const char* bytes, size_t length);
  static void SetToday(HeaderRecord& header);

  String path_;
  std::unique_ptr<pagestore::FileHandle> file_;
  bool readOnly_ = true;
  bool share_ = false;
  std::vector<uint8_t> record_;
  std::vector<char> fieldText_;
  std::vector<wchar_t> wideText_;
  StringArray names_;
  std::vector<FieldInfo> fields_;
  HeaderRecord header_{};
  bool headerChanged_ = false;
  bool recordChanged_ = false;
  bool appendPending_ = false;
  bool compactNeeded_ = false;
  int current_ = -1;
  int64_t loaded_ = -1;
  int error_ = 0;
  CodePage codePage_;
};

}  // namespace pagestore
