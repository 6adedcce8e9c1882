// Shapefile main, index and projection files over the record file pair.
#include <pagestore/shp_file.h>

#include <cstdio>
#include <cstring>

#include <pagestore/endian.h>
#include <pagestore/file_io.h>
#include <zyqcore/critical_section.h>

namespace pagestore {

namespace {

// Shapefiles are opened by one thread at a time in the process.
ZyqCriticalSection& OpenLock() {
  static ZyqCriticalSection lock;
  return lock;
}

// The class identifier text of the unknown coordinate system: no projection file is kept for it.
constexpr const wchar_t* kUnknownCoordinateSystem = L"{B286C06B-0879-11D2-AACA-00C04FA33C20}";

}  // namespace

ShpFile::ShpFile(const std::wstring& path) : path_(path), file_(path) {}

ShpFile::~ShpFile() { Close(); }

std::wstring ShpFile::CompanionPath(const wchar_t* extension) const {
  const size_t slash = path_.find_last_of(L'/');
  const size_t dot = path_.find_last_of(L'.');
  std::wstring base = (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
                          ? path_.substr(0, dot)
                          : path_;
  return base + extension;
}

void ShpFile::EncodeHeader(uint8_t b[72]) const {
  std::memset(b, 0, 72);
  pagestore::StoreI32(b + 0, header_.version, false);
  pagestore::StoreI32(b + 4, header_.shapeType, false);
  const double values[8] = {header_.extent.xmin, header_.extent.ymin, header_.extent.xmax,
                            header_.extent.ymax, header_.z.zmin,      header_.z.zmax,
                            header_.m.mmin,      header_.m.mmax};
  for (int i = 0; i < 8; ++i) pagestore::StoreF64(b + 8 + 8 * i, values[i], false);
}

void ShpFile::DecodeHeader(const uint8_t b[72]) {
  header_.version = pagestore::LoadI32(b + 0, false);
  header_.shapeType = pagestore::LoadI32(b + 4, false);
  double v[8];
  for (int i = 0; i < 8; ++i) v[i] = pagestore::LoadF64(b + 8 + 8 * i, false);
  header_.extent = {v[0], v[1], v[2], v[3]};
  header_.z = {v[4], v[5]};
  header_.m = {v[6], v[7]};
}

bool ShpFile::Create(int shapeType, const DOUBLERECT* extent) {
  if (IsOpen()) Close();
  if (!file_.Create(0, VFile::ReadWrite, false, VFile::Indexed, 0)) return false;
  readOnly_ = false;
  share_ = false;
  header_ = Header{};
  header_.shapeType = shapeType;
  if (extent) header_.extent = *extent;
  numRecords_ = 0;
  return WriteHeader();
}

bool ShpFile::Open(bool readOnly, bool share, bool memoryMap) {
  ZyqCriticalSection::Scope guard(OpenLock());
  if (IsOpen()) {
    if (readOnly == readOnly_ && share == share_) return true;
    Close();
  }
  readOnly_ = readOnly;
  share_ = share;
  if (!file_.Open(readOnly ? VFile::ReadOnly : VFile::ReadWrite, VFile::Indexed, share,
                  memoryMap)) {
    readOnly_ = true;
    return false;
  }
  uint8_t user[72];
  file_.ReadUserHeader(user, 72);
  DecodeHeader(user);
  numRecords_ = file_.GetNumRecs();
  OpenProjectionFile();
  return true;
}

bool ShpFile::OpenProjectionFile() {
  projection_.clear();
  if (path_.empty()) return false;
  const std::wstring prj = CompanionPath(L".prj");
  FILE* f = std::fopen(pagestore::ToMultibyte(prj).c_str(), "r");
  if (!f) return false;
  char line[1024];
  bool ok = true;
  if (!std::fgets(line, sizeof line, f)) {
    ok = !std::ferror(f);
    line[0] = '\0';
  }
  std::fclose(f);
  if (!ok) return false;
  projection_ = pagestore::FromMultibyte(line);
  return true;
}

bool ShpFile::IsUnknownCoordinateSystem(const std::wstring& text) {
  return text == kUnknownCoordinateSystem;
}

bool ShpFile::WriteProjectionString() {
  if (projection_.empty()) return false;
  const std::wstring prj = CompanionPath(L".prj");
  if (IsUnknownCoordinateSystem(projection_)) {
    if (!pagestore::RemovePath(prj)) return false;
    projectionChanged_ = false;
    return true;
  }
  FILE* f = std::fopen(pagestore::ToMultibyte(prj).c_str(), "w");
  if (!f) return false;
  const std::string bytes = pagestore::ToMultibyte(projection_);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) return false;
  projectionChanged_ = false;
  return true;
}

bool ShpFile::WriteHeader() {
  if (readOnly_ || !IsOpen()) return false;
  uint8_t user[72];
  EncodeHeader(user);
  if (!file_.WriteUserHeader(user, 72)) return false;
  headerChanged_ = false;
  return true;
}

bool ShpFile::SetExtent(const DOUBLERECT& extent, bool writeNow) {
  if (readOnly_) return false;
  header_.extent = extent;
  if (writeNow)
    WriteHeader();
  else
    headerChanged_ = true;
  return true;
}

bool ShpFile::SetZExtent(const DOUBLEZLINE& z, bool writeNow) {
  if (readOnly_) return false;
  header_.z = z;
  if (writeNow)
    WriteHeader();
  else
    headerChanged_ = true;
  return true;
}

bool ShpFile::SetMExtent(const DOUBLEMLINE& m, bool writeNow) {
  if (readOnly_) return false;
  header_.m = m;
  if (writeNow)
    WriteHeader();
  else
    headerChanged_ = true;
  return true;
}

bool ShpFile::SetProjectionString(const std::wstring& text, bool writeNow) {
  projection_ = text;
  if (writeNow) return WriteProjectionString();
  projectionChanged_ = true;
  return true;
}

bool ShpFile::Close() {
  if (IsOpen()) {
    if (headerChanged_) WriteHeader();
    if (projectionChanged_) WriteProjectionString();
    file_.Close();
  }
  return true;
}

bool ShpFile::CommitChanges() {
  if (!IsOpen()) return true;
  WriteProjectionString();
  return file_.CommitChanges();
}

void ShpFile::Flush() {
  if (IsOpen() && !readOnly_) file_.Flush();
}

bool ShpFile::SetSharing(bool share) {
  if (IsOpen() && share == share_) return true;
  share_ = share;
  return file_.SetSharing(share);
}

bool ShpFile::DeleteFileW() {
  if (IsOpen()) Close();
  if (!file_.DeleteFileW()) return false;
  for (const wchar_t* ext : {L".sbn", L".sbx", L".prj"}) pagestore::RemovePath(CompanionPath(ext));
  return true;
}

const uint8_t* ShpFile::ReadRecord(int record, int& length) {
  length = 0;
  if (!file_.IsMemoryMapped()) {
    const int64_t n = file_.ReadRecordInto(record, buffer_, INT32_MAX);
    length = static_cast<int>(n);
    return n > 0 ? buffer_.data() : nullptr;
  }
  if (file_.IsRecordDeleted(record)) return nullptr;
  const int64_t n = file_.GetRecordLength(record);
  if (n <= 0 || n > INT32_MAX) return nullptr;
  const uint8_t* p = file_.GetRecordBuffer(record);
  if (p) length = static_cast<int>(n);
  return p;
}

bool ShpFile::ReadRecord(int record, uint8_t* buffer) {
  if (!buffer || file_.IsRecordDeleted(record)) return false;
  return file_.ReadRecord(record, buffer, file_.GetRecordLength(record));
}

bool ShpFile::GetRecordMemory(int record, const uint8_t*& pointer) {
  pointer = nullptr;
  if (file_.IsRecordDeleted(record)) return false;
  int64_t n;
  return file_.GetMemory(record, pointer, n);
}

namespace {
const uint8_t kNullShape[4] = {0, 0, 0, 0};
}

bool ShpFile::WriteRecord(int record, const uint8_t* buffer, int length) {
  if (readOnly_) return false;
  if (!buffer || length <= 0) return file_.WriteRecord(record, kNullShape, 4);
  return file_.WriteRecord(record, buffer, length);
}

bool ShpFile::InsertRecord(const uint8_t* buffer, int length) {
  if (readOnly_) return false;
  const bool ok = (!buffer || length <= 0) ? file_.WriteNextRecord(kNullShape, 4) >= 0
                                           : file_.WriteNextRecord(buffer, length) >= 0;
  if (!ok) return false;
  numRecords_ = file_.GetNumRecs();
  return true;
}

}  // namespace pagestore
