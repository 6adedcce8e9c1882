// GridSizeCalc: the grid-size engine of the spatial index of lines, polygons and other shapes that
// are not points. It sizes cells from the class's extent and number of rows: a cell a few times
// the average spacing of the features, so that a feature touches few cells and a cell holds few
// features.
#pragma once
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/system/track_cancel.h>
#include <platform/api.h>

namespace recordkitlib {

class OVIX_EXPORT GridSizeCalc {
 public:
  // Cells span this many times the average spacing of the features.
  static constexpr double kSpacingsPerCell = 3.0;

  // S_OK with new sizes; S_FALSE with zeros for a class without rows or extent; E_ABORT when the
  // tracker asks to stop; the failure of reading the class otherwise.
  HRESULT Calculate(IFeatureClass* featureClass, ITrackCancel* cancel);
  HRESULT GetGridSizes(double* level0, double* level1, double* level2) const;

  // The number of rows of the class; 0 when it cannot be counted.
  static LONG CountRows(IFeatureClass* featureClass);
  // The extent of the class; E_FAIL for none, and for an extent that is inverted or not finite.
  static HRESULT ReadExtent(IFeatureClass* featureClass, WKSEnvelope* extent);

 private:
  double sizes_[3] = {0, 0, 0};
};

}  // namespace recordkitlib
