// GridSizeCalculator: proposes the cell sizes of the spatial-index grid levels of a feature class's
// shape field. Point classes are sized here, one point per cell on average; every other kind goes
// to the grid-size engine.
#pragma once
#include <interfaces/geodatabase/grid_size.h>
#include <recordkitlib/grid_size_calc.h>

#include <framework/unknown.h>

namespace recordkit {

class GridSizeCalculator final : public framework::Unknown, public IGridSizeCalculator {
 public:
  explicit GridSizeCalculator(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"GridSizeCalculator"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT Calculate(IFeatureClass* featureClass, ITrackCancel* cancel) override;
  HRESULT get_GridSize(LONG level, DOUBLE* size) override;

 private:
  // The geometry type of the class's shape field.
  static HRESULT ShapeType(IFeatureClass* featureClass, ovixGeometryType* type);

  recordkitlib::GridSizeCalc engine_;
  double sizes_[3] = {0, 0, 0};
};

}  // namespace recordkit
