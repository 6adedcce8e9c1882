#include "recordkitlib/grid_size_calc.h"

#include <interfaces/geodatabase/features.h>
#include <platform/com_ptr.h>

#include <algorithm>
#include <cmath>

namespace recordkitlib {

LONG GridSizeCalc::CountRows(IFeatureClass* featureClass) {
  ComPtr<ITable> table;
  LONG count = 0;
  if (!featureClass || FAILED(featureClass->QueryInterface(IID_ITable, table.put_void())) ||
      !table || FAILED(table->RowCount(nullptr, &count)) || count < 0) {
    return 0;
  }
  return count;
}

HRESULT GridSizeCalc::ReadExtent(IFeatureClass* featureClass, WKSEnvelope* extent) {
  if (!featureClass || !extent) return E_POINTER;
  ComPtr<IGeoDataset> dataset;
  HRESULT hr = featureClass->QueryInterface(IID_IGeoDataset, dataset.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<IEnvelope> envelope;
  if (FAILED(hr = dataset->get_Extent(envelope.put()))) return hr;
  if (!envelope) return E_FAIL;
  WKSEnvelope read{};
  if (FAILED(hr = envelope->QueryCoords(&read.XMin, &read.YMin, &read.XMax, &read.YMax))) return hr;
  // NaN fails both comparisons, so a NaN corner is refused with an inverted one.
  if (!(read.XMin <= read.XMax) || !(read.YMin <= read.YMax) ||
      !std::isfinite(read.XMax - read.XMin) || !std::isfinite(read.YMax - read.YMin)) {
    return E_FAIL;
  }
  *extent = read;
  return S_OK;
}

HRESULT GridSizeCalc::Calculate(IFeatureClass* featureClass, ITrackCancel* cancel) {
  sizes_[0] = sizes_[1] = sizes_[2] = 0;
  if (!featureClass) return E_POINTER;
  if (cancel) {
    VARIANT_BOOL goOn = VARIANT_TRUE;
    if (cancel->Continue(&goOn) != S_OK || goOn != VARIANT_TRUE) return E_ABORT;
  }
  WKSEnvelope extent{};
  HRESULT hr = ReadExtent(featureClass, &extent);
  if (FAILED(hr)) return hr;
  const LONG count = CountRows(featureClass);
  const double width = extent.XMax - extent.XMin, height = extent.YMax - extent.YMin;
  // The side of the square the features spread over; a class along one axis spreads over its
  // length.
  const double side = width > 0 && height > 0 ? std::sqrt(width * height) : std::max(width, height);
  if (count == 0 || side <= 0) return S_FALSE;
  sizes_[0] = kSpacingsPerCell * side / std::sqrt(static_cast<double>(count));
  return S_OK;
}

HRESULT GridSizeCalc::GetGridSizes(double* level0, double* level1, double* level2) const {
  if (!level0 || !level1 || !level2) return E_POINTER;
  *level0 = sizes_[0];
  *level1 = sizes_[1];
  *level2 = sizes_[2];
  return S_OK;
}

}  // namespace recordkitlib
