// GridIndexNG: the spatial index of a feature table, a grid of up to three levels laid over the
// coordinate space of the table's spatial reference. Each cell is numbered by a 64-bit key
// (level << 62 | column << 31 | row, column and row taken to 31 bits); the keys, with the object
// ID of every feature whose envelope touches the cell, lie in one B-tree file beside the table
// (the table's path with the extension "spx"). A feature is entered at the lowest level at which
// it touches at most 8000 cells (the last level with a size when none does). A search returns the
// object IDs of every cell that the search envelope touches, one B-tree range per grid column and
// level; the caller tests the exact relation.
//
// Version 1 puts the grid's origin at the lower-left corner of the horizon (the area the grid
// covers) and cannot serve a projected coordinate system; version 2 centres the grid on (0, 0),
// its origin at -(size of level 0 x 2^29) in both axes. An index whose level-0 size is 0 is
// embryonic: searches fail and row changes are ignored until a load-only period sizes the grid
// from the table's features (spooled to a temporary extents file while the sizes are unknown).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/geometry/geometry.h>
#include <pagestore/mt_index.h>
#include <platform/types.h>
#include <recordkitlib/grid_size_calc.h>
#include <zyqcore/file.h>
#include <zyqcore/file_system_path.h>

#include "indexes/index_info.h"

namespace folderstore {

class Datafile;

// A feature that would need more cells than the limit, or whose cells lie below the grid.
constexpr HRESULT kGridTooManyCells = static_cast<HRESULT>(0x80041202);
// A grid that cannot cover the horizon of the spatial reference.
constexpr HRESULT kGridHorizonNotCovered = static_cast<HRESULT>(0x8004120F);

class GridIndexNG : public IndexInfo {
 public:
  static constexpr uint32_t kCellLimit = recordkitlib::GridSizeCalc::kCellLimit;
  static constexpr int32_t kLevels = 3;

  // The index over the table at `tablePath` (its file is that path with the extension "spx"),
  // described by `index` (one reference held) and reading the table through `datafile` (not
  // owned). The horizon and origin come from the table's spatial reference; `version` is 1 or 2.
  GridIndexNG(const FileSystemPath& tablePath, IIndex* index, Datafile* datafile, int32_t version);
  ~GridIndexNG() override;
  GridIndexNG(const GridIndexNG&) = delete;
  GridIndexNG& operator=(const GridIndexNG&) = delete;

  bool IsSpatial() override { return true; }
  LONG GetType() override { return version_ == 1 ? 3 : 4; }
  // Binds the shape field: its grid sizes and geometry type. E_UNEXPECTED without a geometry
  // definition; kGridHorizonNotCovered when the grid cannot cover the horizon.
  HRESULT AddField(LONG fieldPosition, IField* field) override;
  HRESULT DeleteIndex() override;
  HRESULT CloseIndex() override;
  HRESULT Truncate() override;
  HRESULT RefreshCache() override;
  std::vector<LONG> GetFieldIndexes() override { return {shapeField_}; }
  HRESULT Insert(LONG objectId, tagFieldValue* values) override;
  HRESULT Delete(LONG objectId, tagFieldValue* values) override;
  HRESULT Update(LONG objectId, tagFieldValue* oldValues, tagFieldValue* newValues) override;
  HRESULT StartLoadOnlyMode(RebuildType type) override;
  HRESULT EndLoadOnlyMode() override;
  using IndexInfo::Search;
  // The candidates of every cell the envelope touches. E_FAIL on an embryonic or unusable index;
  // S_OK with the result untouched when the index holds no entry.
  HRESULT Search(IEnvelope* envelope, IFIDSet** result) override;
  bool IsEmbryonic() override { return sizes_[0] == 0; }
  void SetEmbryonic() override;

  // Opens the B-tree file (for writing when asked); kIndexNeedsRebuild when it is absent.
  HRESULT OpenIndex(bool write);
  // The level at which the envelope (clipped to the horizon) touches at most the cell limit, or
  // the last sized level; false for an empty envelope.
  bool DetermineLevel(IEnvelope* envelope, int32_t& level);
  // The cell range of the envelope (clipped to the horizon) at the level; false when empty.
  bool Convert(IEnvelope* envelope, int32_t level, uint32_t& x0, uint32_t& y0, uint32_t& x1,
               uint32_t& y1);
  static int64_t MakeKey(int32_t level, uint32_t x, uint32_t y);
  // Version 2: moves the origin to -(level-0 size x 2^29) once that size is known.
  void SetOrigin();
  // Whether the grid of 2^30 level-0 cells from the origin covers the horizon.
  bool ContainsHorizon();
  // Writes the grid sizes into the geometry definitions of the table's shape field and of the
  // index definition's field, and has the table rewrite its header.
  void UpdateGridSizes();

  // State, for the index manager and tests.
  double GridSize(int32_t level) const { return sizes_[level]; }
  bool IsUnusable() const { return unusable_; }
  bool IsOpen() const { return open_; }
  WKSEnvelope Horizon() const { return horizon_; }
  double OriginX() const { return originX_; }
  double OriginY() const { return originY_; }
  const FileSystemPath& Path() const { return path_; }

  // The cells x0 to x1 by y0 to y1 of one level.
  struct CellRange {
    uint32_t x0, y0, x1, y1;
  };

 private:
  // The rectangle of an envelope; false for a missing or empty one.
  static bool ReadRect(IEnvelope* envelope, WKSEnvelope& rect);
  // The envelope of the shape among a row's values: S_OK (an empty rectangle for an empty
  // shape), S_FALSE for no shape, E_INVALIDARG for a value that is no envelope.
  HRESULT ShapeRect(tagFieldValue* values, WKSEnvelope& rect) const;
  bool ClipToHorizon(WKSEnvelope& rect) const;
  bool ConvertRect(WKSEnvelope rect, int32_t level, CellRange& range) const;
  bool LevelOf(WKSEnvelope rect, int32_t& level, CellRange& range) const;
  static uint64_t CellCount(const CellRange& range);
  // Whether a feature of that range may not be entered: too many cells, or cells below the grid.
  bool OverLimit(const CellRange& range) const;
  // kGridTooManyCells, chained onto fresh error information of the cursor.
  static HRESULT TooManyCells();
  void InsertCells(int32_t level, const CellRange& range, LONG objectId);
  void DeleteCells(int32_t level, const CellRange& range, LONG objectId);
  HRESULT AppendExtent(const WKSEnvelope& extent, LONG objectId);
  HRESULT SpoolTableExtents();
  // Size the grid from the spooled features and enter them: S_FALSE when no size results.
  HRESULT LoadSpooledPoints();
  HRESULT LoadSpooledEnvelopes();
  void CloseExtentsFile();

  int32_t version_;
  IIndex* index_ = nullptr;  // one reference held
  Datafile* datafile_;       // not owned
  LONG shapeField_ = -1;
  bool open_ = false;
  bool openForWrite_ = false;
  double originX_ = 0;
  double originY_ = 0;
  WKSEnvelope horizon_{};
  uint32_t cellLimit_ = kCellLimit;
  bool pointClass_ = false;
  bool horizonFromDomain_ = false;
  recordkitlib::GridSizeCalc sizeCalc_;
  bool loadOnly_ = false;
  bool collecting_ = false;
  std::unique_ptr<File> extents_;  // null when no extents file is open
  HRESULT deferredError_ = S_OK;
  RebuildType rebuildType_ = KeepEntries;
  FileSystemPath path_;
  pagestore::MTIndexNG btree_;
  double sizes_[kLevels] = {0, 0, 0};
  bool unusable_ = false;
};

}  // namespace folderstore
