// The dBASE table file: opening and creating, the header and field descriptors, the current record,
// deletions and compaction, the code page companion and the field-name repairs made on opening.
#include <pagestore/dbase.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include <pagestore/file_io.h>
#include <zyqcore/file.h>
#include <zyqcore/locale.h>

namespace pagestore {

using pagestore::FileHandle;

namespace {

constexpr uint8_t kHeaderEnd = 0x0D;
constexpr uint8_t kFileEnd = 0x1A;

bool ReadExact(FileHandle& f, void* buffer, int64_t n) { return f.Read(buffer, n) == n; }

}  // namespace

DBase::DBase() : codePage_(CodePage::ovixCodePageDefault) { fields_.reserve(5); }

DBase::DBase(const String& path) : path_(path), codePage_(CodePage::ovixCodePageDefault) {
  fields_.reserve(5);
}

DBase::~DBase() { Close(); }

int DBase::MapFileError(int fileError) {
  static const int map[] = {0, 1, 5, 3, 4, 22, 22, 15, 2, 20, 21};
  return fileError >= 0 && fileError <= 10 ? map[fileError] : 2;
}

void DBase::SetToday(HeaderRecord& header) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  header.year = static_cast<uint8_t>(local.tm_year);
  header.month = static_cast<uint8_t>(local.tm_mon + 1);
  header.day = static_cast<uint8_t>(local.tm_mday);
}

void DBase::UpdateHeaderTimeStamp() { SetToday(header_); }

bool DBase::Exists() const { return !path_.IsEmpty() && pagestore::PathExists(path_.str()); }

void DBase::GetCPGPath(FileSystemPath& path) const {
  path = FileSystemPath(path_);
  path.SetExtension(L".cpg");
}

bool DBase::GetLocaleIDFromFile(String& name) const {
  if (path_.IsEmpty()) return false;
  FileSystemPath cpg;
  GetCPGPath(cpg);
  if (!cpg.Exists()) return false;
  FILE* f = std::fopen(pagestore::ToMultibyte(cpg.GetPathName().str()).c_str(), "r");
  if (!f) return false;
  char line[32];
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return false;
  if (!read) line[0] = 0;
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  name = String(pagestore::FromMultibyte(text).c_str());
  return true;
}

bool DBase::WriteCodePageName(const String& name) const {
  if (name.IsEmpty()) return false;
  FileSystemPath cpg;
  GetCPGPath(cpg);
  FILE* f = std::fopen(pagestore::ToMultibyte(cpg.GetPathName().str()).c_str(), "w");
  if (!f) return false;
  const std::string bytes = pagestore::ToMultibyte(name.str());
  std::fputs(bytes.c_str(), f);
  const bool failed = std::ferror(f) != 0;
  return (std::fclose(f) == 0) && !failed;
}

bool DBase::ReadHeader() {
  if (!file_ || !file_->Seek(0) || !ReadExact(*file_, &header_, sizeof header_)) {
    error_ = 22;
    return false;
  }
  return true;
}

bool DBase::Open(bool readOnly, bool share, CodePage::ovixCodePageEnum kind) {
  if (file_) Close();
  readOnly_ = readOnly;
  share_ = share;
  int fileError = 0;
  file_ = FileHandle::Open(path_.str(), readOnly, share, false, &fileError);
  if (!file_) {
    error_ = MapFileError(fileError);
    return false;
  }
  if (!ReadHeader()) {
    file_.reset();
    return false;
  }
  const int64_t fileLength = file_->Length();
  // The header must describe a layout that the file holds: at least the deletion flag in every
  // record, a header inside the file, and the records it counts.
  const int64_t headerLength = header_.headerLength;
  const int64_t recordLength = header_.recordLength;
  if (headerLength < 32 || headerLength > fileLength || recordLength < 1 ||
      header_.numRecords < 0 || headerLength + recordLength * header_.numRecords > fileLength) {
    error_ = 22;
    file_.reset();
    return false;
  }

  const uint8_t languageDriver = header_.reserved[17];
  if (languageDriver != 0) {
    codePage_.SetCodePage(static_cast<unsigned char>(languageDriver));
  } else {
    String name;
    if (GetLocaleIDFromFile(name) && !name.IsEmpty()) {
      if (!codePage_.SetCodePage(name)) codePage_.SetCodePage(kind);
    } else {
      codePage_.SetCodePage(kind);
    }
  }

  const int count = static_cast<int>((headerLength - 32) / 32);
  const size_t textSize =
      recordLength <= 10 ? 512 : std::max<size_t>(static_cast<size_t>(recordLength) + 1, 512);
  record_.assign(static_cast<size_t>(recordLength) + 1, ' ');
  fieldText_.assign(textSize, 0);
  wideText_.assign(textSize, 0);
  names_.RemoveAll();
  fields_.clear();
  int offset = 1;
  for (int i = 0; i < count; ++i) {
    FieldRecord d;
    if (!ReadExact(*file_, &d, sizeof d)) {
      error_ = 22;
      file_.reset();
      return false;
    }
    if (d.name[0] == kHeaderEnd) break;  // the descriptors end early
    // A field reaching past the record would be read and written outside the record buffer.
    if (offset + d.width > recordLength) {
      error_ = 22;
      file_.reset();
      names_.RemoveAll();
      fields_.clear();
      return false;
    }
    char name[12] = {};
    std::memcpy(name, d.name, 11);
    wchar_t wide[12] = {};
    codePage_.Source2Native(name, wide, 12);
    names_.Insert(String(wide));
    fields_.push_back(FieldInfo{i, d.type, d.width, d.decimals, offset});
    offset += d.width;
  }
  RemoveUnnecessarySpaces(names_);
  FixDuplicatedFieldNames(names_);
  current_ = -1;
  loaded_ = -1;
  error_ = 0;
  headerChanged_ = recordChanged_ = appendPending_ = compactNeeded_ = false;
  if (!MoveTo(0)) error_ = 11;
  return true;
}

bool DBase::Create(CodePage::ovixCodePageEnum kind) {
  int fileError = 0;
  auto file = FileHandle::Create(path_.str(), &fileError);
  if (!file) {
    error_ = MapFileError(fileError);
    return false;
  }
  codePage_.SetCodePage(kind);
  std::memset(&header_, 0, sizeof header_);
  header_.version = 3;
  SetToday(header_);
  header_.headerLength = 33;
  header_.recordLength = 1;
  header_.reserved[17] = codePage_.GetDBaseLDId();
  if (header_.reserved[17] == 0) WriteCodePageName(codePage_.GetCodePageName());
  const uint8_t tail[2] = {kHeaderEnd, kFileEnd};
  if (!file->Seek(0) || !file->Write(&header_, sizeof header_) || !file->Write(tail, 2) ||
      !file->Flush()) {
    file.reset();
    pagestore::RemovePath(path_.str());
    error_ = 15;
    return false;
  }
  file.reset();
  error_ = 0;
  return true;
}

void DBase::Close() {
  if (!file_) return;
  if (recordChanged_) FlushDirtyRecord();
  if (headerChanged_) WriteHeader();
  if (compactNeeded_) CompactFile();
  file_.reset();
  record_.clear();
  fieldText_.clear();
  wideText_.clear();
  names_.RemoveAll();
  fields_.clear();
  current_ = -1;
  loaded_ = -1;
  recordChanged_ = appendPending_ = headerChanged_ = compactNeeded_ = false;
  error_ = 0;
}

bool DBase::Flush() {
  const bool record = FlushDirtyRecord();
  const bool header = WriteHeader();
  if (file_) file_->Flush();
  return record && header;
}

bool DBase::CommitChanges() {
  if (!FlushDirtyRecord() || !WriteHeader()) return false;
  if (compactNeeded_ && !CompactFile()) {
    error_ = 15;
    return false;
  }
  if (file_) file_->Flush();
  error_ = 0;
  return true;
}

bool DBase::DeleteFileW() {
  if (file_) Close();
  pagestore::RemovePath(path_.str());
  FileSystemPath cpg;
  GetCPGPath(cpg);
  pagestore::RemovePath(cpg.GetPathName().str());
  return true;
}

bool DBase::SetFileMode(bool readOnly, bool share) {
  if (!file_) return false;
  if (!file_->Reopen(readOnly, share)) return false;
  readOnly_ = readOnly;
  share_ = share;
  loaded_ = -1;
  return true;
}

// ---- Schema queries ----

String DBase::GetFieldName(int index) const {
  if (index < 0 || index >= names_.GetCount()) return String(L"");
  return names_[index];
}

int DBase::GetFieldType(int index) const {
  return index >= 0 && index < static_cast<int>(fields_.size()) ? fields_[index].type : 0;
}

int DBase::GetFieldWidth(int index) const {
  return index >= 0 && index < static_cast<int>(fields_.size()) ? fields_[index].width : 0;
}

int DBase::GetFieldDecimals(int index) const {
  return index >= 0 && index < static_cast<int>(fields_.size()) ? fields_[index].decimals : 0;
}

int DBase::GetFieldNumber(const String& name) const {
  const String wanted = name.Left(10);
  for (int i = 0; i < names_.GetCount(); ++i)
    if (names_[i].CompareNoCase(wanted) == 0) return i;
  return -1;
}

int DBase::CheckLengthAndScale(int type, int& width, int& decimals) {
  switch (type) {
    case 'C':
      if (width < 1 || width > 255) return 16;
      if (width == 255) width = 254;
      decimals = 0;
      return 0;
    case 'D':
      width = 8;
      decimals = 0;
      return 0;
    case 'L':
      width = 1;
      decimals = 0;
      return 0;
    case 'F':
    case 'N':
      if (width < 1 || width > 19 || decimals < 0) return 16;
      if (width == 1 && decimals != 0) return 16;
      if (decimals > 0 && decimals + 2 > width) return 16;
      return 0;
    default: return 16;
  }
}

int DBase::SetFieldRecord(const String& name, int type, int width, int decimals, FieldRecord& out) {
  int w = width, d = decimals;
  const int code = CheckLengthAndScale(type, w, d);
  std::memset(&out, 0, sizeof out);
  char bytes[11] = {};
  codePage_.Native2Source(name.c_str(), bytes, 11);
  const int length = std::min(codePage_.GetByteLength(name.c_str()), 10);
  std::memcpy(out.name, bytes, static_cast<size_t>(std::max(length, 0)));
  out.type = static_cast<uint8_t>(type);
  out.width = static_cast<uint8_t>(std::clamp(w, 0, 255));
  out.decimals = static_cast<uint8_t>(std::clamp(d, 0, 255));
  return code;
}

DBase::FieldRecord DBase::ExistingDescriptor(int index) {
  FieldRecord d;
  const FieldInfo& f = fields_[index];
  SetFieldRecord(names_[index], f.type, f.width, f.decimals, d);
  // Existing fields keep the layout they have in the records.
  d.width = f.width;
  d.decimals = f.decimals;
  return d;
}

bool DBase::WriteDescriptors(FileHandle& target) {
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
    const FieldRecord d = ExistingDescriptor(i);
    if (!target.Write(&d, sizeof d)) return false;
  }
  return true;
}

bool DBase::IndexExists(int field, FileSystemPath& indexPath, bool& current) const {
  current = false;
  FileSystemPath table(path_);
  wchar_t name[600];
  std::swprintf(name, 600, L"%ls.%ls.atx", table.GetBaseName().c_str(),
                GetFieldName(field).c_str());
  String folder = table.GetPath(true);
  indexPath = FileSystemPath(folder + name);
  struct stat indexStat, tableStat;
  if (::stat(pagestore::ToMultibyte(indexPath.GetPathName().str()).c_str(), &indexStat) != 0 ||
      ::stat(pagestore::ToMultibyte(path_.str()).c_str(), &tableStat) != 0)
    return false;
  current = indexStat.st_mtime >= tableStat.st_mtime;
  return true;
}

// ---- Header ----

bool DBase::WriteHeader() {
  if (!headerChanged_) return true;
  if (!file_) return false;
  SetToday(header_);
  headerChanged_ = false;
  header_.reserved[17] = codePage_.GetDBaseLDId();
  if (header_.reserved[17] == 0) WriteCodePageName(codePage_.GetCodePageName());
  if (!file_->Seek(0) || !file_->Write(&header_, sizeof header_)) {
    error_ = 22;
    return false;
  }
  return WriteDescriptors(*file_);
}

// ---- Records ----

bool DBase::MoveTo(int record) {
  if (!file_ || record < 0 || record >= header_.numRecords) return false;
  FlushDirtyRecord();
  current_ = record;
  loaded_ = -1;
  return true;
}

bool DBase::SeekToCurrent() {
  if (!file_ || current_ < 0) return false;
  const int64_t position = int64_t{header_.headerLength} + int64_t{header_.recordLength} * current_;
  if (loaded_ == position) return true;
  const int64_t length = header_.recordLength;
  if (!file_->Seek(position)) return false;
  const int64_t got = file_->Read(record_.data(), length);
  if (got < 0) return false;
  // An appended record not yet written reads as blanks (or the end-of-file marker).
  if (got < length) std::fill(record_.begin() + got, record_.begin() + length, ' ');
  if (record_[0] == kFileEnd) record_[0] = ' ';
  loaded_ = position;
  return true;
}

bool DBase::FlushDirtyRecord() {
  if (!recordChanged_) return true;
  recordChanged_ = false;
  if (!file_ || current_ < 0) return false;
  const int64_t position = int64_t{header_.headerLength} + int64_t{header_.recordLength} * current_;
  if (!file_->Seek(position) || !file_->Write(record_.data(), header_.recordLength)) {
    appendPending_ = false;
    current_ = -1;
    loaded_ = -1;
    return false;
  }
  if (appendPending_) {
    appendPending_ = false;
    const uint8_t end = kFileEnd;
    if (!file_->Write(&end, 1)) {
      current_ = -1;
      loaded_ = -1;
      return false;
    }
  }
  headerChanged_ = true;
  return true;
}

bool DBase::AddRecord() {
  if (!FlushDirtyRecord()) {
    error_ = 15;
    return false;
  }
  if (!file_ || readOnly_) {
    error_ = 14;
    return false;
  }
  // The record count is a 32-bit number and the file must stay addressable.
  if (header_.numRecords == INT32_MAX) {
    error_ = 15;
    return false;
  }
  std::fill(record_.begin(), record_.begin() + header_.recordLength, ' ');
  current_ = header_.numRecords;
  ++header_.numRecords;
  headerChanged_ = recordChanged_ = appendPending_ = true;
  loaded_ = int64_t{header_.headerLength} + int64_t{header_.recordLength} * current_;
  error_ = 0;
  return true;
}

bool DBase::DeleteRecord(int record) {
  if (!FlushDirtyRecord()) {
    error_ = 15;
    return false;
  }
  if (record < 0) {
    error_ = 12;
    return false;
  }
  if (record >= header_.numRecords) {
    error_ = 11;
    return false;
  }
  current_ = record;
  error_ = 0;
  if (!SeekToCurrent()) return false;
  if (record_[0] == '*') return true;
  if (appendPending_) {
    --header_.numRecords;
    recordChanged_ = appendPending_ = false;
    headerChanged_ = true;
    current_ = -1;
    loaded_ = -1;
    return true;
  }
  record_[0] = '*';
  recordChanged_ = true;
  compactNeeded_ = true;
  return true;
}

bool DBase::IsRecordDeleted(int record) {
  if (!MoveTo(record)) return true;
  if (!SeekToCurrent()) return true;
  return record_[0] == '*';
}

bool DBase::CopyRecordBuffer(int from, int to) {
  if (!file_ || from < 0 || to < 0 || from >= header_.numRecords || to >= header_.numRecords)
    return false;
  loaded_ = -1;
  const int64_t length = header_.recordLength;
  const int64_t base = header_.headerLength;
  if (!file_->Seek(base + length * from) || !ReadExact(*file_, record_.data(), length))
    return false;
  record_[0] = ' ';
  if (!file_->Seek(base + length * to) || !file_->Write(record_.data(), length)) return false;
  file_->Flush();
  return true;
}

bool DBase::CopyBack(FileHandle& temp, const std::wstring& tempPath) {
  bool ok = temp.Flush();
  if (ok && file_->IsReadOnly()) ok = file_->Reopen(false, true);
  if (ok) ok = temp.Seek(0) && file_->SetLength(0);
  std::vector<uint8_t> block(2048);
  while (ok) {
    const int64_t n = temp.Read(block.data(), static_cast<int64_t>(block.size()));
    if (n < 0) ok = false;
    if (n <= 0) break;
    ok = file_->Write(block.data(), n);
  }
  if (ok) ok = file_->Flush();
  loaded_ = -1;
  pagestore::RemovePath(tempPath);
  return ok;
}

bool DBase::RewriteTable(const std::vector<FieldRecord>& descriptors, int64_t recordLength,
                         const std::function<void(const uint8_t*, uint8_t*)>& reshape,
                         HeaderRecord& result) {
  const std::wstring tempPath = pagestore::TemporaryFileName(L"DBF", L".DBF");
  if (tempPath.empty()) return false;
  auto temp = FileHandle::Create(tempPath);
  if (!temp) return false;
  auto discard = [&] {
    temp.reset();
    pagestore::RemovePath(tempPath);
    return false;
  };
  result = header_;
  result.headerLength = static_cast<uint16_t>(32 + 32 * descriptors.size() + 1);
  result.recordLength = static_cast<uint16_t>(recordLength);
  const uint8_t headerEnd = kHeaderEnd;
  if (!temp->Write(&result, sizeof result) ||
      !temp->Write(descriptors.data(),
                   static_cast<int64_t>(descriptors.size() * sizeof(FieldRecord))) ||
      !temp->Write(&headerEnd, 1))
    return discard();

  const int64_t oldLength = header_.recordLength;
  std::vector<uint8_t> in(static_cast<size_t>(oldLength)),
      out(static_cast<size_t>(recordLength), 0);
  int32_t kept = 0;
  bool failed = !file_->Seek(header_.headerLength);
  for (int32_t i = 0; !failed && i < header_.numRecords; ++i) {
    if (file_->Read(in.data(), oldLength) < oldLength) break;
    if (in[0] == '*') continue;
    reshape(in.data(), out.data());
    if (!temp->Write(out.data(), recordLength))
      failed = true;
    else
      ++kept;
  }
  if (failed) {
    error_ = 15;
    return discard();
  }
  const uint8_t end = kFileEnd;
  if (!temp->Write(&end, 1)) return discard();
  SetToday(result);
  result.numRecords = kept;
  if (!temp->Seek(0) || !temp->Write(&result, sizeof result)) return discard();
  if (!CopyBack(*temp, tempPath)) {
    error_ = 15;
    return false;
  }
  loaded_ = -1;
  compactNeeded_ = false;
  return true;
}

bool DBase::CompactFile() {
  error_ = 0;
  if (!file_ || !FlushDirtyRecord()) return false;
  std::vector<FieldRecord> descriptors;
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i)
    descriptors.push_back(ExistingDescriptor(i));
  const size_t length = header_.recordLength;
  HeaderRecord result;
  if (!RewriteTable(
          descriptors, header_.recordLength,
          [length](const uint8_t* in, uint8_t* out) { std::memcpy(out, in, length); }, result))
    return false;
  header_ = result;
  current_ = header_.numRecords > 0 ? 0 : -1;
  return true;
}

// ---- Field-name repairs ----

void DBase::RemoveUnnecessarySpaces(StringArray& names) {
  for (int i = 0; i < names.GetCount(); ++i) {
    names[i].TrimLeft(L" ");
    names[i].TrimRight(L" ");
  }
}

bool DBase::FixDuplicatedFieldNames(StringArray& names) {
  if (names.GetCount() == 0) return false;
  for (int i = 0; i < names.GetCount(); ++i)
    if (CheckDuplicateFieldName(i, names)) CorrectDuplicateFieldName(i, names);
  return true;
}

bool DBase::CheckDuplicateFieldName(int index, const StringArray& names) {
  const String& name = names[index];
  for (const wchar_t* reserved : {L"OID", L"FID", L"SHAPE"})
    if (name.CompareNoCase(reserved) == 0) return true;
  for (int j = 0; j < index; ++j)
    if (name.CompareNoCase(names[j]) == 0) return true;
  return false;
}

void DBase::FindAddOnChar(const String& name, wchar_t& out) {
  const wchar_t c = name.IsEmpty() ? L'\0' : name.GetAt(name.GetLength() - 1);
  if (c < L'0')
    out = L'_';
  else if (c >= L'0' && c <= L'8')
    out = static_cast<wchar_t>(c + 1);
  else if (c == L'_')
    out = L'1';
  else
    out = L'_';
}

void DBase::FindAddOnString(const String& name, String& out) {
  const int length = name.GetLength();
  const wchar_t c = length ? name.GetAt(length - 1) : L'\0';
  wchar_t text[16];
  if (c >= L'0' && c <= L'8') {
    std::swprintf(text, 16, L"%lc", static_cast<wint_t>(c + 1));
  } else if (c == L'9') {
    int start = length;
    while (start > 0 && name.GetAt(start - 1) >= L'0' && name.GetAt(start - 1) <= L'9' &&
           length - start < 9)
      --start;
    const long value = std::wcstol(name.Mid(start).c_str(), nullptr, 10);
    std::swprintf(text, 16, L"%ld", value + 1);
  } else if (c == L'_') {
    std::swprintf(text, 16, L"1");
  } else {
    std::swprintf(text, 16, L"_");
  }
  out = text;
}

bool DBase::CorrectDuplicateFieldName(int index, StringArray& names) {
  // Every round lengthens or changes the name; a bound keeps a pathological list from looping.
  for (int round = 0; round < 1000; ++round) {
    String name = names[index];
    const int length = name.GetLength();
    const wchar_t c = length ? name.GetAt(length - 1) : L'\0';
    wchar_t add;
    FindAddOnChar(name, add);
    if (c == L'9') {
      String suffix;
      FindAddOnString(name, suffix);
      if (length + suffix.GetLength() + 1 > 10)
        name = name.Left(std::max(9 - suffix.GetLength(), 0));
      name += add;
      name += suffix;
    } else if (add == L'_') {
      if (length + 2 > 10) name = name.Left(8);
      name += L'_';
      wchar_t next;
      FindAddOnChar(name, next);
      name += next;
    } else {
      if (length + 1 > 10) name = name.Left(9);
      name += add;
    }
    names[index] = name;
    if (!CheckDuplicateFieldName(index, names)) return true;
  }
  return true;
}

}  // namespace pagestore
