// Adding and dropping dBASE columns: in place for a table without records, otherwise by rewriting
// the table through a temporary file (which also drops the records marked deleted).
#include <pagestore/dbase.h>

#include <cstring>

#include <pagestore/file_io.h>

namespace pagestore {

using pagestore::FileHandle;

namespace {

constexpr uint8_t kHeaderEnd = 0x0D;
constexpr uint8_t kFileEnd = 0x1A;
// The header's lengths are signed 16-bit numbers.
constexpr int kMaxLength = 32767;

}  // namespace

bool DBase::AddColumn(const String& name, ovixDataType type, int width, int decimals) {
  StringArray names;
  names.Insert(name);
  return AddColumns(names, &type, &width, &decimals);
}

bool DBase::AddColumns(const StringArray& names, const ovixDataType* types, const int* widths,
                       const int* decimals) {
  const int count = names.GetCount();
  if (count == 0) return true;
  if (!types || !widths || !decimals) {
    error_ = 16;
    return false;
  }
  const bool wasOpen = IsOpen();
  const bool wasReadOnly = readOnly_, wasShare = share_;
  if (wasOpen) Close();
  headerChanged_ = recordChanged_ = appendPending_ = compactNeeded_ = false;
  fields_.clear();
  names_.RemoveAll();

  int fileError = 0;
  file_ = FileHandle::Open(path_.str(), false, false, false, &fileError);
  if (!file_) {
    error_ = MapFileError(fileError);
    return false;
  }
  auto fail = [&](int code) {
    file_.reset();
    error_ = code;
    return false;
  };
  if (!ReadHeader()) return fail(22);
  if (header_.reserved[17] != 0) {
    codePage_.SetCodePage(static_cast<unsigned char>(header_.reserved[17]));
  } else {
    String cpgName;
    if (GetLocaleIDFromFile(cpgName) && !cpgName.IsEmpty()) codePage_.SetCodePage(cpgName);
  }
  const int existing = header_.headerLength >= 32 ? (header_.headerLength - 32) / 32 : 0;
  StringArray all;
  int64_t usedWidth = 1;
  int descriptors = 0;
  for (int i = 0; i < existing; ++i) {
    FieldRecord d;
    if (file_->Read(&d, sizeof d) != static_cast<int64_t>(sizeof d)) return fail(22);
    if (d.name[0] == kHeaderEnd) break;
    char name[12] = {};
    std::memcpy(name, d.name, 11);
    wchar_t wide[12] = {};
    codePage_.Source2Native(name, wide, 11);
    all.Insert(String(wide));
    usedWidth += d.width;
    ++descriptors;
  }
  const int64_t endOfDescriptors = 32 + int64_t{32} * descriptors;

  std::vector<FieldRecord> added(static_cast<size_t>(count));
  int64_t addedWidth = 0;
  for (int i = 0; i < count; ++i) {
    const String name = names[i].Left(10);
    for (int j = 0; j < all.GetCount(); ++j)
      if (all[j].CompareNoCase(name) == 0) return fail(19);
    all.Insert(name);
    const int code =
        SetFieldRecord(name, types[i], widths[i], decimals[i], added[static_cast<size_t>(i)]);
    error_ = code;
    if (code != 0) return fail(code);
    addedWidth += added[static_cast<size_t>(i)].width;
  }
  // The header cannot describe more than its 16-bit lengths hold.
  if (int64_t{header_.recordLength} + addedWidth > kMaxLength ||
      usedWidth + addedWidth > kMaxLength ||
      endOfDescriptors + 32 * int64_t{count} + 1 > kMaxLength)
    return fail(16);

  if (header_.numRecords == 0) {
    bool ok = file_->Seek(endOfDescriptors);
    for (int i = 0; ok && i < count; ++i) {
      ok = file_->Write(&added[static_cast<size_t>(i)], sizeof(FieldRecord));
      header_.recordLength =
          static_cast<uint16_t>(header_.recordLength + added[static_cast<size_t>(i)].width);
      if (added[static_cast<size_t>(i)].type == 'F') header_.version = 3;
    }
    header_.headerLength = static_cast<uint16_t>(endOfDescriptors + 32 * count + 1);
    const uint8_t tail[2] = {kHeaderEnd, kFileEnd};
    if (!ok || !file_->Write(tail, 2)) return fail(15);
    // Anything behind the new end (extra header bytes of another writer) goes.
    if (file_->Length() > int64_t{header_.headerLength} + 1)
      file_->SetLength(int64_t{header_.headerLength} + 1);
    headerChanged_ = true;
    fields_.clear();
    names_.RemoveAll();
    if (!WriteHeader()) return fail(22);
    file_.reset();
    if (wasOpen && !Open(wasReadOnly, wasShare, CodePage::ovixCodePageDefault)) return false;
    error_ = 0;
    return true;
  }
  return AddColumnsToFile(count, added.data());
}

bool DBase::OpenForRewrite() {
  if (IsOpen()) Close();
  if (!Open(false, true, CodePage::ovixCodePageDefault)) return false;
  // A record made current by opening is of no interest to a rewrite.
  error_ = 0;
  return true;
}

bool DBase::AddColumnsToFile(int count, const FieldRecord* descriptors) {
  if (!OpenForRewrite()) return false;
  if (count <= 0 || !descriptors) return true;
  int64_t addedWidth = 0;
  for (int i = 0; i < count; ++i) addedWidth += descriptors[i].width;
  const int64_t newRecordLength = int64_t{header_.recordLength} + addedWidth;
  const int64_t newHeaderLength =
      32 + 32 * static_cast<int64_t>(fields_.size() + static_cast<size_t>(count)) + 1;
  if (newRecordLength > kMaxLength || newHeaderLength > kMaxLength) {
    error_ = 16;
    return false;
  }
  std::vector<FieldRecord> all;
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) all.push_back(ExistingDescriptor(i));
  all.insert(all.end(), descriptors, descriptors + count);
  const int64_t oldLength = header_.recordLength;
  HeaderRecord copy;
  // New fields of existing records hold zero bytes.
  const auto widen = [oldLength, newRecordLength](const uint8_t* in, uint8_t* out) {
    std::memcpy(out, in, static_cast<size_t>(oldLength));
    std::memset(out + oldLength, 0, static_cast<size_t>(newRecordLength - oldLength));
  };
  const uint8_t version = header_.version;
  for (int i = 0; i < count; ++i)
    if (descriptors[i].type == 'F') header_.version = 3;
  if (!RewriteTable(all, newRecordLength, widen, copy)) {
    header_.version = version;
    return false;
  }
  header_ = copy;
  int offset = static_cast<int>(oldLength);
  for (int i = 0; i < count; ++i) {
    char name[12] = {};
    std::memcpy(name, descriptors[i].name, 11);
    wchar_t wide[12] = {};
    codePage_.Source2Native(name, wide, 11);
    names_.Insert(String(wide));
    fields_.push_back(FieldInfo{static_cast<int>(fields_.size()), descriptors[i].type,
                                descriptors[i].width, descriptors[i].decimals, offset});
    offset += descriptors[i].width;
  }
  record_.assign(static_cast<size_t>(newRecordLength) + 1, ' ');
  const size_t textSize = std::max<size_t>(static_cast<size_t>(newRecordLength) + 1, 512);
  fieldText_.assign(textSize, 0);
  wideText_.assign(textSize, 0);
  compactNeeded_ = false;
  current_ = -1;
  loaded_ = -1;
  MoveTo(0);
  return true;
}

bool DBase::DropColumn(const String& name) {
  if (!OpenForRewrite()) return false;
  int dropped = -1;
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
    if (names_[i].CompareNoCase(name) == 0) {
      dropped = i;
      break;
    }
  }
  // No such column: the table stays as it is.
  if (dropped < 0) {
    error_ = 7;
    return false;
  }
  const FieldInfo gone = fields_[static_cast<size_t>(dropped)];
  std::vector<FieldRecord> kept;
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i)
    if (i != dropped) kept.push_back(ExistingDescriptor(i));
  const int64_t oldLength = header_.recordLength;
  const auto cut = [gone, oldLength](const uint8_t* in, uint8_t* out) {
    std::memcpy(out, in, static_cast<size_t>(gone.offset));
    std::memcpy(out + gone.offset, in + gone.offset + gone.width,
                static_cast<size_t>(oldLength - gone.offset - gone.width));
  };
  HeaderRecord copy;
  if (!RewriteTable(kept, oldLength - gone.width, cut, copy)) return false;
  header_ = copy;
  names_.Remove(dropped);
  fields_.erase(fields_.begin() + dropped);
  for (size_t i = static_cast<size_t>(dropped); i < fields_.size(); ++i) {
    fields_[i].index = static_cast<int>(i);
    fields_[i].offset -= gone.width;
  }
  compactNeeded_ = false;
  current_ = -1;
  loaded_ = -1;
  MoveTo(0);
  return true;
}

}  // namespace pagestore
