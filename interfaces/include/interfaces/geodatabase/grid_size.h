// The spatial-index grid sizes proposed for the shape field of a feature class.
#pragma once
#include <ids/geodatabase/grid_size.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/system/track_cancel.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IGridSizeCalculator : IUnknown {
  OVIX_IID(IID_IGridSizeCalculator);
  // S_OK with new sizes; S_FALSE (and zeros) for a point class without rows or area.
  virtual HRESULT Calculate(IFeatureClass * featureClass, ITrackCancel * cancel) = 0;
  // The size of grid level 0, 1 or 2 from the last Calculate; E_UNEXPECTED for another level.
  virtual HRESULT get_GridSize(LONG level, DOUBLE * size) = 0;
};
