// Building a spatial bin index: features go to bins by their grid boxes, are sorted by bin on
// disk, sparse bins fold into their parents, and the bins are written in record-number order.
#include <pagestore/bin_index_builder.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <pagestore/endian.h>
#include <recordkitlib/external_sort.h>

namespace pagestore {

namespace {

constexpr int kEntriesPerRecord = 100;

struct SortElement {
  uint8_t box[4];
  int32_t feature;
  int32_t bin;
};
static_assert(sizeof(SortElement) == 12);

int Compare(const recordkitlib::ExternalSort::SortElement* a,
            const recordkitlib::ExternalSort::SortElement* b) {
  SortElement x, y;
  std::memcpy(&x, a->data, sizeof x);
  std::memcpy(&y, b->data, sizeof y);
  if (x.bin != y.bin) return x.bin < y.bin ? -1 : 1;
  if (x.feature != y.feature) return x.feature < y.feature ? -1 : 1;
  return 0;
}

bool IsEmpty(const WKSEnvelope& e) { return !(e.XMin <= e.XMax) || !(e.YMin <= e.YMax); }

// A grid coordinate: truncated toward zero, cut to the grid.
uint8_t Grid(double position, double origin, double scale, int add) {
  const double v = std::trunc((position - origin) * scale) + add;
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

bool ReadEnvelope(IEnvelope* envelope, WKSEnvelope& box, bool& empty) {
  if (!envelope) return false;
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  if (FAILED(envelope->get_IsEmpty(&isEmpty))) return false;
  empty = isEmpty != VARIANT_FALSE;
  if (empty) return true;
  return SUCCEEDED(envelope->QueryCoords(&box.XMin, &box.YMin, &box.XMax, &box.YMax));
}

}  // namespace

BinIndexBuilder::BinIndexBuilder() = default;

BinIndexBuilder::~BinIndexBuilder() = default;

int BinIndexBuilder::GetBinCount(int bin) const {
  return bin >= 1 && bin < static_cast<int>(bins_.size()) ? bins_[static_cast<size_t>(bin)].count
                                                          : 0;
}

bool BinIndexBuilder::Create(const FileSystemPath& path, int featureCount, IEnvelope* extent) {
  WKSEnvelope box{0, 0, 0, 0};
  bool empty = false;
  if (!ReadEnvelope(extent, box, empty)) return false;
  if (empty) box = WKSEnvelope{0, 0, 0, 0};
  return Create(path, featureCount, box);
}

bool BinIndexBuilder::Create(const FileSystemPath& path, int featureCount,
                             const WKSEnvelope& extent) {
  featureCount_ = std::max(featureCount, 0);
  extent_ = extent;
  const double width = extent.XMax - extent.XMin, height = extent.YMax - extent.YMin;
  scaleX_ = width > 0 && std::isfinite(255.0 / width) ? 255.0 / width : 255.0;
  scaleY_ = height > 0 && std::isfinite(255.0 / height) ? 255.0 / height : 255.0;
  levels_ = 2;
  while (levels_ < 19 && 8.0 * ((1 << levels_) - 1) < featureCount_) ++levels_;
  bins_.assign(static_cast<size_t>(1) << levels_, Bin{-1, 0});
  highestBin_ = 0;
  sorter_ = std::make_unique<recordkitlib::ExternalSort>();
  if (sorter_->Init(Compare, 4194304, 1024) < 0) return false;
  path_ = path.GetPathName().str();
  file_ = std::make_unique<VFile>(path_);
  if (!file_->Create(-400, VFile::ReadWrite, false, VFile::Indexed, 0)) {
    file_.reset();
    return false;
  }
  return true;
}

bool BinIndexBuilder::AddFeature(int featureNumber, IEnvelope* envelope) {
  if (!file_) return false;
  WKSEnvelope box{0, 0, -1, -1};
  bool empty = false;
  if (!ReadEnvelope(envelope, box, empty)) return false;
  if (empty) return true;
  return AddFeature(featureNumber, box);
}

bool BinIndexBuilder::AddFeature(int featureNumber, const WKSEnvelope& envelope) {
  if (!file_) return false;
  if (IsEmpty(envelope)) return true;
  SortElement element;
  element.box[0] = Grid(envelope.XMin, extent_.XMin, scaleX_, 0);
  element.box[1] = Grid(envelope.YMin, extent_.YMin, scaleY_, 0);
  element.box[2] = Grid(envelope.XMax, extent_.XMin, scaleX_, 1);
  element.box[3] = Grid(envelope.YMax, extent_.YMin, scaleY_, 1);
  element.feature = featureNumber;
  element.bin = FindBin(IntBox{element.box[0], element.box[1], element.box[2], element.box[3]});
  highestBin_ = std::max(highestBin_, element.bin);
  if (sorter_->Add(sizeof element, &element) >= 0) ++bins_[static_cast<size_t>(element.bin)].count;
  return true;
}

int BinIndexBuilder::FindBin(const IntBox& box) const {
  int bin = 1;
  int xmin = 0, xmax = 256, ymin = 0, ymax = 256;
  for (int level = 2; level <= levels_; ++level) {
    const bool alongX = level % 2 == 0;
    int& low = alongX ? xmin : ymin;
    int& high = alongX ? xmax : ymax;
    const int boxMin = alongX ? box.xmin : box.ymin;
    const int boxMax = alongX ? box.xmax : box.ymax;
    const int mid = (low + high) / 2;
    if (boxMin > mid) {
      low = mid;
      bin = 2 * bin;
    } else if (boxMax > mid) {
      break;
    } else {
      high = mid;
      bin = 2 * bin + 1;
    }
  }
  return bin;
}

void BinIndexBuilder::CollapseBins(int parent, int child) {
  bins_[static_cast<size_t>(parent)].count += bins_[static_cast<size_t>(child)].count;
  bins_[static_cast<size_t>(child)].count = 0;
}

void BinIndexBuilder::CollapseBins() {
  auto count = [&](int bin) { return GetBinCount(bin); };
  for (int level = levels_ - 1; level >= 2; --level) {
    for (int p = 1 << (level - 1); p <= (1 << level) - 1; ++p) {
      const int own = count(p);
      const int children = count(2 * p) + count(2 * p + 1);
      const int grandchildren =
          count(4 * p) + count(4 * p + 1) + count(4 * p + 2) + count(4 * p + 3);
      if (own <= 7 && children >= 1 && own + children <= 8 && grandchildren == 0) {
        CollapseBins(p, 2 * p);
        CollapseBins(p, 2 * p + 1);
      }
    }
  }
  while (highestBin_ > 0 && count(highestBin_) == 0) --highestBin_;
}

bool BinIndexBuilder::WriteRecord(int bin, int entry, const BinFeatureRec* entries) {
  const Bin& b = bins_[static_cast<size_t>(bin)];
  const int record = b.first - 1 + (entry - 1) / kEntriesPerRecord;
  int n = entry % kEntriesPerRecord;
  if (n == 0) n = kEntriesPerRecord;
  if (b.count <= kEntriesPerRecord && n < b.count) n = b.count;
  return file_->WriteRecord(record, entries, int64_t{n} * 8);
}

bool BinIndexBuilder::Finish() {
  if (!file_) return false;
  CollapseBins();
  bool ok = true;

  uint8_t header[36];
  pagestore::StoreI32(header, featureCount_, true);
  pagestore::StoreF64(header + 4, extent_.XMin, true);
  pagestore::StoreF64(header + 12, extent_.YMin, true);
  pagestore::StoreF64(header + 20, extent_.XMax, true);
  pagestore::StoreF64(header + 28, extent_.YMax, true);
  ok = file_->WriteUserHeader(header, sizeof header);

  int32_t next = 1;
  for (int bin = 1; bin <= highestBin_; ++bin) {
    Bin& b = bins_[static_cast<size_t>(bin)];
    if (b.count > 0) {
      b.first = next + 1;
      next += (b.count + kEntriesPerRecord - 1) / kEntriesPerRecord;
    }
  }
  std::vector<uint8_t> map(static_cast<size_t>(highestBin_) * 8);
  for (int bin = 1; bin <= highestBin_; ++bin) {
    const Bin& b = bins_[static_cast<size_t>(bin)];
    pagestore::StoreI32(&map[static_cast<size_t>(bin - 1) * 8], b.count > 0 ? b.first : -1, true);
    pagestore::StoreI32(&map[static_cast<size_t>(bin - 1) * 8 + 4], b.count, true);
  }
  if (ok && highestBin_ > 0)
    ok = file_->WriteNextRecord(map.data(), static_cast<int64_t>(map.size())) == 0;
  if (ok) ok = sorter_->Sort() >= 0;

  std::vector<BinFeatureRec> buffer(kEntriesPerRecord);
  std::vector<int> written(bins_.size(), 0);
  int current = 0;
  while (ok) {
    size_t length = 0;
    const void* data = nullptr;
    if (sorter_->Next(length, data) != 0) break;
    if (length != sizeof(SortElement)) {
      ok = false;
      break;
    }
    SortElement element;
    std::memcpy(&element, data, sizeof element);
    int target = element.bin;
    while (target > 1 && GetBinCount(target) == 0) target /= 2;
    if (target != current) {
      if (current != 0 && written[static_cast<size_t>(current)] % kEntriesPerRecord != 0)
        ok = WriteRecord(current, written[static_cast<size_t>(current)], buffer.data());
      std::fill(buffer.begin(), buffer.end(), BinFeatureRec{});
      // Bins that hold only folded features reach the file in their turn, as placeholders.
      for (int bin = current + 1; ok && bin < element.bin; ++bin) {
        if (bin < static_cast<int>(bins_.size()) && GetBinCount(bin) > 0 &&
            written[static_cast<size_t>(bin)] == 0 && bin != target)
          ok = WriteRecord(bin, GetBinCount(bin), buffer.data());
      }
      current = target;
      const int done = written[static_cast<size_t>(current)];
      if (ok && done % kEntriesPerRecord != 0) {
        const Bin& b = bins_[static_cast<size_t>(current)];
        const int record = b.first - 1 + done / kEntriesPerRecord;
        const int64_t n = file_->GetRecordLength(record);
        ok = n > 0 && n <= kEntriesPerRecord * 8 && file_->ReadRecord(record, buffer.data(), n);
      }
      if (!ok) break;
    }
    int& done = written[static_cast<size_t>(current)];
    BinFeatureRec& entry = buffer[static_cast<size_t>(done % kEntriesPerRecord)];
    std::memcpy(entry.box, element.box, 4);
    pagestore::StoreI32(entry.feature, element.feature, true);
    ++done;
    if (done % kEntriesPerRecord == 0) ok = WriteRecord(current, done, buffer.data());
  }
  if (ok && current != 0 && written[static_cast<size_t>(current)] % kEntriesPerRecord != 0)
    ok = WriteRecord(current, written[static_cast<size_t>(current)], buffer.data());

  sorter_.reset();
  // The last buffered writes reach the files only as they close.
  ok = file_->Close() && ok;
  file_.reset();
  if (!ok) {
    VFile doomed(path_);
    doomed.DeleteFileW();
  }
  return ok;
}

}  // namespace pagestore
