// GridSizeCalc: the grid-size engine of the spatial index of lines, polygons and other shapes that
// are not points. It sizes cells from the class's extent and number of rows: a cell a few times
// the average spacing of the features, so that a feature touches few cells and a cell holds few
// features. Sized from the envelopes of the features themselves (Init, AddEnvelope), it adds a
// coarser level, and a third, while the largest feature would touch more than the cell limit.
#pragma once
#include <cstdint>

#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/geometry/spatial_reference.h>
#include <interfaces/system/track_cancel.h>
#include <platform/api.h>

namespace recordkitlib {

class OVIX_EXPORT GridSizeCalc {
 public:
  // Cells span this many times the average spacing of the features.
  static constexpr double kSpacingsPerCell = 3.0;
  // The most cells one feature may touch at the level the spatial index enters it at.
  static constexpr uint32_t kCellLimit = 8000;
  // Each further level's cells are this many times wider than the previous level's.
  static constexpr double kLevelRatio = 16.0;

  // S_OK with new sizes; S_FALSE with zeros for a class without rows or extent; E_ABORT when the
  // tracker asks to stop; the failure of reading the class otherwise.
  HRESULT Calculate(IFeatureClass* featureClass, ITrackCancel* cancel);
  HRESULT GetGridSizes(double* level0, double* level1, double* level2) const;

  // Starts sizing from feature envelopes in the units of the reference (null when the class has
  // none): no envelope yet, sizes 0.
  HRESULT Init(ISpatialReference* reference);
  // Counts one feature's envelope and resizes the levels. S_FALSE, counting nothing, for an empty
  // envelope; E_INVALIDARG for one that is inverted or not finite.
  HRESULT AddEnvelope(const WKSEnvelope& envelope);

  // The number of rows of the class; 0 when it cannot be counted.
  static LONG CountRows(IFeatureClass* featureClass);
  // The extent of the class; E_FAIL for none, and for an extent that is inverted or not finite.
  static HRESULT ReadExtent(IFeatureClass* featureClass, WKSEnvelope* extent);

 private:
  // The level-0 size of `count` features spread over the extent; 0 when there is no spread.
  static double BaseSize(const WKSEnvelope& extent, double count);
  void SizeFromEnvelopes();

  double sizes_[3] = {0, 0, 0};
  double envelopeCount_ = 0;
  WKSEnvelope extent_{};
  double widest_ = 0, tallest_ = 0;
};

}  // namespace recordkitlib
