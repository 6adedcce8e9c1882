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
  sizes_[0] = BaseSize(extent, CountRows(featureClass));
  return sizes_[0] > 0 ? S_OK : S_FALSE;
}

double GridSizeCalc::BaseSize(const WKSEnvelope& extent, double count) {
  const double width = extent.XMax - extent.XMin, height = extent.YMax - extent.YMin;
  // The side of the square the features spread over; a class along one axis spreads over its
  // length.
  const double side = width > 0 && height > 0 ? std::sqrt(width * height) : std::max(width, height);
  if (count <= 0 || !(side > 0)) return 0;
  return kSpacingsPerCell * side / std::sqrt(count);
}

HRESULT GridSizeCalc::Init(ISpatialReference*) {
  // Envelopes come in the reference's units, and sizes are given in them: nothing to read of it.
  sizes_[0] = sizes_[1] = sizes_[2] = 0;
  envelopeCount_ = 0;
  extent_ = WKSEnvelope{};
  widest_ = tallest_ = 0;
  return S_OK;
}

HRESULT GridSizeCalc::AddEnvelope(const WKSEnvelope& envelope) {
  if (std::isnan(envelope.XMin) || std::isnan(envelope.YMin) || std::isnan(envelope.XMax) ||
      std::isnan(envelope.YMax)) {
    return S_FALSE;
  }
  const double width = envelope.XMax - envelope.XMin, height = envelope.YMax - envelope.YMin;
  if (!(width >= 0) || !(height >= 0) || !std::isfinite(width) || !std::isfinite(height))
    return E_INVALIDARG;
  if (envelopeCount_ == 0) {
    extent_ = envelope;
  } else {
    extent_.XMin = std::min(extent_.XMin, envelope.XMin);
    extent_.YMin = std::min(extent_.YMin, envelope.YMin);
    extent_.XMax = std::max(extent_.XMax, envelope.XMax);
    extent_.YMax = std::max(extent_.YMax, envelope.YMax);
  }
  ++envelopeCount_;
  widest_ = std::max(widest_, width);
  tallest_ = std::max(tallest_, height);
  SizeFromEnvelopes();
  return S_OK;
}

void GridSizeCalc::SizeFromEnvelopes() {
  sizes_[0] = BaseSize(extent_, envelopeCount_);
  sizes_[1] = sizes_[2] = 0;
  if (sizes_[0] <= 0) {
    sizes_[0] = 0;
    return;
  }
  // At most the cells of an envelope of the largest width and height, wherever it lies.
  auto cells = [this](double size) {
    return (std::floor(widest_ / size) + 2) * (std::floor(tallest_ / size) + 2);
  };
  if (cells(sizes_[0]) <= kCellLimit) return;
  sizes_[1] = sizes_[0] * kLevelRatio;
  if (cells(sizes_[1]) <= kCellLimit) return;
  // The last level takes the largest feature within the limit: 80 + 2 cells a side at most.
  sizes_[2] = std::max(sizes_[1] * kLevelRatio, std::max(widest_, tallest_) / 80);
}

HRESULT GridSizeCalc::GetGridSizes(double* level0, double* level1, double* level2) const {
  if (!level0 || !level1 || !level2) return E_POINTER;
  *level0 = sizes_[0];
  *level1 = sizes_[1];
  *level2 = sizes_[2];
  return S_OK;
}

}  // namespace recordkitlib
