// BinIndexBuilder: writes a spatial bin index (.sbn and .sbx) from the features' envelopes. The
// tree depth follows the feature count; each feature goes to the smallest bin whose cell holds its
// box; features are sorted by bin through an external sort, sparse bins fold into their parents,
// and the bins are written as records of at most 100 entries.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <interfaces/geometry/geometry.h>
#include <pagestore/vfile.h>
#include <zyqcore/file_system_path.h>

namespace recordkitlib {
class ExternalSort;
}  // namespace recordkitlib

namespace pagestore {

class OVIX_EXPORT BinIndexBuilder {
 public:
  struct IntBox {
    uint8_t xmin, ymin, xmax, ymax;
  };
  // One 8-byte entry of the file: the box bytes and the feature number, big-endian.
  struct BinFeatureRec {
    uint8_t box[4];
    uint8_t feature[4];
  };

  BinIndexBuilder();
  ~BinIndexBuilder();
  BinIndexBuilder(const BinIndexBuilder&) = delete;
  BinIndexBuilder& operator=(const BinIndexBuilder&) = delete;

  bool Create(const FileSystemPath& path, int featureCount, IEnvelope* extent);
  bool Create(const FileSystemPath& path, int featureCount, const WKSEnvelope& extent);
  bool AddFeature(int featureNumber, IEnvelope* envelope);
  bool AddFeature(int featureNumber, const WKSEnvelope& envelope);
  bool Finish();

  int FindBin(const IntBox& box) const;
  void CollapseBins();
  void CollapseBins(int parent, int child);
  bool WriteRecord(int bin, int entry, const BinFeatureRec* entries);
  int GetLevels() const { return levels_; }
  // The feature count a bin holds (after folding, when CollapseBins has run); 0 outside the tree.
  int GetBinCount(int bin) const;
  int GetHighestBin() const { return highestBin_; }

 private:
  struct Bin {
    int32_t first;
    int32_t count;
  };

  int featureCount_ = 0;
  WKSEnvelope extent_{0, 0, -1, -1};
  double scaleX_ = 0, scaleY_ = 0;
  int levels_ = 0;
  std::vector<Bin> bins_;  // index 0 unused
  int highestBin_ = 0;
  std::unique_ptr<VFile> file_;
  std::unique_ptr<recordkitlib::ExternalSort> sorter_;
  std::wstring path_;
};

}  // namespace pagestore
