// BinIndex: a spatial bin index (.sbn with its .sbx) opened for searching. Every feature's box lies
// on a 256 x 256 grid over the data extent, filed in one bin of a binary tree of bins; a search
// answers the numbers of the features whose boxes meet a window.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <interfaces/geometry/geometry.h>
#include <pagestore/vfile.h>
#include <zyqcore/file_system_path.h>

namespace recordkitlib {
class RecNumSet;
}  // namespace recordkitlib

namespace pagestore {

class OVIX_EXPORT BinIndex {
 public:
  struct SearchBox {
    uint8_t xmin, ymin, xmax, ymax;
  };

  static bool IndexExists(const FileSystemPath& path);
  static bool DeleteIndex(const FileSystemPath& path);

  explicit BinIndex(const FileSystemPath& path);
  ~BinIndex();
  BinIndex(const BinIndex&) = delete;
  BinIndex& operator=(const BinIndex&) = delete;

  // -1 when the index is not usable; otherwise the count of feature numbers (1-based) added to
  // the set, which may already hold others.
  int Search(IEnvelope* envelope, recordkitlib::RecNumSet* result);
  int Search(const WKSEnvelope& envelope, recordkitlib::RecNumSet* result);

  int GetFeatureCount() const { return featureCount_; }
  bool IsOpen() const { return file_ != nullptr; }

  static bool IsOver(const SearchBox& a, const SearchBox& b);

 private:
  void SearchCell(int bin, int level, const SearchBox& search, const SearchBox& parent,
                  recordkitlib::RecNumSet* result, int& hits);
  void ReadCellMapRecord(int bin, const SearchBox& search, recordkitlib::RecNumSet* result,
                         int& hits);

  std::unique_ptr<VFile> file_;
  VFile::FileType fileType_ = VFile::FileTypeUnknown;
  int featureCount_ = 0;
  double xmin_ = 0, ymin_ = 0, xmax_ = 0, ymax_ = 0;
  double scaleX_ = 0, scaleY_ = 0;
  std::vector<int32_t> binFirst_;
  std::vector<int32_t> binCount_;
  std::vector<uint8_t> buffer_;
};

}  // namespace pagestore
