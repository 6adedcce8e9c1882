// Searching a spatial bin index: the header and bin map are read once; a search walks the bins
// whose cells meet the window and reads only their records.
#include <pagestore/bin_index.h>

#include <algorithm>
#include <cmath>

#include <pagestore/endian.h>
#include <pagestore/file_io.h>
#include <recordkitlib/rec_num_set.h>
#include <zyqcore/critical_section.h>

namespace pagestore {

namespace {

// Bin indexes are opened, and their bins read, by one thread at a time in the process.
ZyqCriticalSection& BinIndexLock() {
  static ZyqCriticalSection lock;
  return lock;
}

// A grid coordinate of a position, cut to the grid.
int GridValue(double position, double origin, double scale, double add) {
  const double v = (position - origin) * scale + add;
  if (!(v > 0)) return 0;  // also for NaN
  if (v >= 255) return 255;
  return static_cast<int>(v);
}

}  // namespace

bool BinIndex::IndexExists(const FileSystemPath& path) { return FileExists(path) != FALSE; }

bool BinIndex::DeleteIndex(const FileSystemPath& path) {
  VFile file(path.GetPathName().str());
  return file.DeleteFileW();
}

BinIndex::BinIndex(const FileSystemPath& path) {
  ZyqCriticalSection::Scope guard(BinIndexLock());
  auto file = std::make_unique<VFile>(path.GetPathName().str());
  if (!file->Open(VFile::ReadOnly, VFile::Indexed, false, false)) return;
  fileType_ = file->GetFileType();
  const bool big = fileType_ == VFile::FileTypeBigEndian;
  uint8_t header[72];
  file->ReadUserHeader(header, 72);
  featureCount_ = pagestore::LoadI32(header, big);
  if (file->GetUserType() < 0) {
    xmin_ = pagestore::LoadF64(header + 4, big);
    ymin_ = pagestore::LoadF64(header + 12, big);
    xmax_ = pagestore::LoadF64(header + 20, big);
    ymax_ = pagestore::LoadF64(header + 28, big);
  } else {
    xmin_ = pagestore::LoadF32(header + 4, big);
    ymin_ = pagestore::LoadF32(header + 8, big);
    xmax_ = pagestore::LoadF32(header + 12, big);
    ymax_ = pagestore::LoadF32(header + 16, big);
  }
  // A zero-wide extent puts every box on grid line 0, as the builder does.
  scaleX_ = xmax_ > xmin_ ? 255.0 / (xmax_ - xmin_) : 255.0;
  scaleY_ = ymax_ > ymin_ ? 255.0 / (ymax_ - ymin_) : 255.0;
  if (!std::isfinite(scaleX_)) scaleX_ = 0;
  if (!std::isfinite(scaleY_)) scaleY_ = 0;
  if (file->GetNumRecs() > 0 && !file->IsRecordDeleted(0)) {
    const int64_t length = file->GetRecordLength(0);
    // The bin map is checked against the data file before it is read.
    if (length > 0 && length <= file->GetFileLength()) {
      std::vector<uint8_t> map(static_cast<size_t>(length));
      if (file->ReadRecord(0, map.data(), length)) {
        const size_t n = static_cast<size_t>(length / 8);
        binFirst_.resize(n);
        binCount_.resize(n);
        for (size_t i = 0; i < n; ++i) {
          binFirst_[i] = pagestore::LoadI32(&map[i * 8], big);
          binCount_[i] = pagestore::LoadI32(&map[i * 8 + 4], big);
        }
      }
    }
  }
  file_ = std::move(file);
}

BinIndex::~BinIndex() = default;

bool BinIndex::IsOver(const SearchBox& a, const SearchBox& b) {
  const bool x = (b.xmin >= a.xmin && b.xmin <= a.xmax) || (b.xmax >= a.xmin && b.xmax <= a.xmax) ||
                 (a.xmin >= b.xmin && a.xmax <= b.xmax);
  const bool y = (b.ymin >= a.ymin && b.ymin <= a.ymax) || (b.ymax >= a.ymin && b.ymax <= a.ymax) ||
                 (a.ymin >= b.ymin && a.ymax <= b.ymax);
  return x && y;
}

int BinIndex::Search(IEnvelope* envelope, recordkitlib::RecNumSet* result) {
  if (!file_) return -1;
  if (!envelope || !result) return -1;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (FAILED(envelope->get_IsEmpty(&empty))) return -1;
  if (empty) return 0;
  WKSEnvelope box;
  if (FAILED(envelope->QueryCoords(&box.XMin, &box.YMin, &box.XMax, &box.YMax))) return -1;
  return Search(box, result);
}

int BinIndex::Search(const WKSEnvelope& box, recordkitlib::RecNumSet* result) {
  if (!file_ || !result) return -1;
  if (featureCount_ <= 0) return 0;
  // A window over the whole extent takes every feature without reading a bin, unless the header
  // counts more features than the file could list: then only the bins are believed.
  if (box.XMin <= xmin_ && box.YMin <= ymin_ && box.XMax >= xmax_ && box.YMax >= ymax_ &&
      featureCount_ <= file_->GetFileLength() / 8) {
    result->AddRange(1, featureCount_);
    return featureCount_;
  }
  if (!(box.XMin <= xmax_ && box.XMax >= xmin_ && box.YMin <= ymax_ && box.YMax >= ymin_)) return 0;
  const SearchBox search{static_cast<uint8_t>(GridValue(box.XMin, xmin_, scaleX_, 0)),
                         static_cast<uint8_t>(GridValue(box.YMin, ymin_, scaleY_, 0)),
                         static_cast<uint8_t>(GridValue(box.XMax, xmin_, scaleX_, 1.0)),
                         static_cast<uint8_t>(GridValue(box.YMax, ymin_, scaleY_, 1.0))};
  int hits = 0;
  SearchCell(1, 0, search, SearchBox{0, 0, 255, 255}, result, hits);
  return hits;
}

void BinIndex::SearchCell(int bin, int level, const SearchBox& search, const SearchBox& parent,
                          recordkitlib::RecNumSet* result, int& hits) {
  const int n = static_cast<int>(binCount_.size());
  if (bin > n) return;
  SearchBox cell = parent;
  if (level > 0) {
    if (level % 2 == 1) {
      const int mid = parent.xmin + (parent.xmax - parent.xmin) / 2;
      if (bin % 2 == 1)
        cell.xmax = static_cast<uint8_t>(mid);
      else
        cell.xmin = static_cast<uint8_t>(mid);
    } else {
      const int mid = parent.ymin + (parent.ymax - parent.ymin) / 2;
      if (bin % 2 == 1)
        cell.ymax = static_cast<uint8_t>(mid);
      else
        cell.ymin = static_cast<uint8_t>(mid);
    }
  }
  if (!IsOver(cell, search)) return;
  ReadCellMapRecord(bin, search, result, hits);
  if (2 * bin <= n) {
    SearchCell(2 * bin, level + 1, search, cell, result, hits);
    SearchCell(2 * bin + 1, level + 1, search, cell, result, hits);
  }
}

void BinIndex::ReadCellMapRecord(int bin, const SearchBox& search, recordkitlib::RecNumSet* result,
                                 int& hits) {
  ZyqCriticalSection::Scope guard(BinIndexLock());
  if (bin < 1 || bin > static_cast<int>(binCount_.size())) return;
  int64_t remaining = binCount_[bin - 1];
  const int32_t first = binFirst_[bin - 1];
  if (remaining <= 0 || first < 2) return;
  const bool big = fileType_ == VFile::FileTypeBigEndian;
  // Entries are read record after record until the bin's count is reached or the file ends.
  for (int record = first - 1; remaining > 0 && record < file_->GetNumRecs(); ++record) {
    if (file_->IsRecordDeleted(record)) break;
    const int64_t length = file_->GetRecordLength(record);
    if (length <= 0 || length > file_->GetFileLength()) break;
    if (buffer_.size() < static_cast<size_t>(length)) buffer_.resize(static_cast<size_t>(length));
    if (!file_->ReadRecord(record, buffer_.data(), length)) break;
    const int64_t entries = std::min<int64_t>(length / 8, remaining);
    for (int64_t e = 0; e < entries; ++e) {
      const uint8_t* p = &buffer_[static_cast<size_t>(e * 8)];
      const SearchBox box{p[0], p[1], p[2], p[3]};
      if (IsOver(box, search)) {
        result->Add(pagestore::LoadI32(p + 4, big));
        ++hits;
      }
    }
    remaining -= entries;
  }
}

}  // namespace pagestore
