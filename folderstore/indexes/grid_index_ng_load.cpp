// GridIndexNG: load-only periods. A sized grid takes its entries straight into the B-tree's sorted
// bulk load; an embryonic one spools every feature's envelope (a point class: its point) with its
// object ID to a temporary extents file, sizes the grid from them at the end and then enters them.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include <ids/geometry/geometry.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>

#include "indexes/grid_index_ng.h"
#include "storage/scan_context.h"
#include "storage/standard_datafile.h"

namespace folderstore {

namespace {

// One spooled feature: an envelope (or, for a point class, a point) and its object ID, in the
// machine's byte order.
constexpr DWORD kEnvelopeRecord = 36;
constexpr DWORD kPointRecord = 20;

// The last system error as an HRESULT; a failure whose cause the system did not record is
// E_FAIL, never a success.
HRESULT LastSystemError() {
  const int error = errno;
  return error > 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

}  // namespace

void GridIndexNG::CloseExtentsFile() {
  if (extents_) extents_->Delete();
  extents_.reset();
}

HRESULT GridIndexNG::AppendExtent(const WKSEnvelope& extent, LONG objectId) {
  if (!extents_) return E_UNEXPECTED;
  uint8_t record[kEnvelopeRecord];
  DWORD length = 0;
  if (pointClass_) {
    if (IsEmptyEnvelope(extent)) return S_OK;
    std::memcpy(record, &extent.XMin, 8);
    std::memcpy(record + 8, &extent.YMin, 8);
    length = 16;
  } else {
    const HRESULT hr = sizeCalc_.AddEnvelope(extent);
    if (FAILED(hr)) return hr;
    const double corners[4] = {extent.XMin, extent.YMin, extent.XMax, extent.YMax};
    std::memcpy(record, corners, 32);
    length = 32;
  }
  std::memcpy(record + length, &objectId, 4);
  length += 4;
  errno = 0;
  return extents_->Write(record, length) == length ? S_OK : LastSystemError();
}

HRESULT GridIndexNG::SpoolTableExtents() {
  if (!datafile_ || datafile_->GetFormat() != Datafile::Standard) return E_UNEXPECTED;
  auto* table = static_cast<StandardDatafile*>(datafile_);
  ComPtr<IFields> fields;
  HRESULT hr = table->GetFieldSet(fields.put());
  if (FAILED(hr)) return hr;
  LONG fieldCount = 0;
  fields->get_FieldCount(&fieldCount);
  std::vector<LONG> fieldMap(static_cast<size_t>(fieldCount), -1);
  const LONG oidField = table->GetOIDFieldIndex();
  if (oidField >= 0 && oidField < fieldCount) fieldMap[static_cast<size_t>(oidField)] = 0;
  ComPtr<IEnvelope> envelope;
  if (FAILED(hr = CoCreateInstance(CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER, IID_IEnvelope,
                                   envelope.put_void()))) {
    return hr;
  }
  ScanContext context(0);
  tagFieldValue value{};
  hr = table->ExecuteScan(context, fieldMap.data());
  while (SUCCEEDED(hr)) {
    VariantClear(&value.value);
    hr = table->ReadNextRow(context, &value, fieldMap.data());
    if (hr != S_OK) break;
    WKSEnvelope extent = EmptyEnvelope();
    hr = table->GetFeatureExtent(context, envelope.get());
    if (FAILED(hr)) break;
    if (hr == S_OK) envelope->QueryCoords(&extent.XMin, &extent.YMin, &extent.XMax, &extent.YMax);
    if (IsEmptyEnvelope(extent)) continue;
    if (FAILED(hr = AppendExtent(extent, context.currentObjectId))) break;
  }
  VariantClear(&value.value);
  // The end of the rows ends the spooling; a failed read fails it rather than leave rows out.
  return FAILED(hr) ? hr : S_OK;
}

HRESULT GridIndexNG::StartLoadOnlyMode(RebuildType type) {
  return Guarded([&]() -> HRESULT {
    HRESULT hr = btree_.Create(path_, pagestore::MTDataTypeInt64, 0);
    if (FAILED(hr) || FAILED(hr = btree_.StartBulkLoad(0))) return hr;
    open_ = openForWrite_ = true;
    loadOnly_ = true;
    deferredError_ = S_OK;
    rebuildType_ = type;
    if (!IsEmbryonic()) {
      collecting_ = false;
      return S_OK;
    }
    collecting_ = true;
    CloseExtentsFile();
    extents_ = std::make_unique<File>(GetTempName(L"extents", L"bak"));
    errno = 0;
    if (!extents_->Create(FALSE)) {
      hr = LastSystemError();
      extents_.reset();
      return hr;
    }
    if (!pointClass_) {
      ComPtr<ISpatialReference> reference;
      datafile_->GetSpatialReference(reference.put());
      if (FAILED(hr = sizeCalc_.Init(reference.get()))) return hr;
    }
    if (datafile_->GetRowCount() == 0 || type != KeepEntries) return S_OK;
    return SpoolTableExtents();
  });
}

HRESULT GridIndexNG::LoadSpooledPoints() {
  WKSEnvelope extent{};
  datafile_->GetExtent(extent);
  const LONG rows = datafile_->GetRowCount();
  const double area = (extent.XMax - extent.XMin) * (extent.YMax - extent.YMin);
  sizes_[0] = std::sqrt(area / rows);
  sizes_[1] = sizes_[2] = 0;
  // A table whose points cover no area (one point, or all on one line) gets no grid: it stays
  // embryonic as a class without envelopes does.
  if (!(sizes_[0] > 0) || !std::isfinite(sizes_[0])) {
    sizes_[0] = 0;
    return S_FALSE;
  }
  SetOrigin();
  if (!ContainsHorizon()) return kGridHorizonNotCovered;
  extents_->SeekEx(0, File::Begin);
  uint8_t record[kPointRecord];
  while (extents_->Read(record, kPointRecord) == kPointRecord) {
    double x = 0, y = 0;
    LONG objectId = 0;
    std::memcpy(&x, record, 8);
    std::memcpy(&y, record + 8, 8);
    std::memcpy(&objectId, record + 16, 4);
    const WKSEnvelope point{x, y, x, y};
    CellRange range{};
    ConvertRect(point, 0, range);
    btree_.Insert(pagestore::MTKey(MakeKey(0, range.x0, range.y0)), objectId);
  }
  return S_OK;
}

HRESULT GridIndexNG::LoadSpooledEnvelopes() {
  HRESULT hr = sizeCalc_.GetGridSizes(&sizes_[0], &sizes_[1], &sizes_[2]);
  if (FAILED(hr)) return hr;
  if (sizes_[0] == 0) return S_FALSE;
  SetOrigin();
  if (!ContainsHorizon()) return kGridHorizonNotCovered;
  extents_->SeekEx(0, File::Begin);
  uint8_t record[kEnvelopeRecord];
  while (extents_->Read(record, kEnvelopeRecord) == kEnvelopeRecord) {
    double corners[4];
    LONG objectId = 0;
    std::memcpy(corners, record, 32);
    std::memcpy(&objectId, record + 32, 4);
    int32_t level = 0;
    CellRange range{};
    if (!LevelOf(WKSEnvelope{corners[0], corners[1], corners[2], corners[3]}, level, range))
      continue;
    if (OverLimit(range)) return TooManyCells();
    InsertCells(level, range, objectId);
  }
  return S_OK;
}

HRESULT GridIndexNG::EndLoadOnlyMode() {
  return Guarded([&]() -> HRESULT {
    loadOnly_ = false;
    if (!collecting_) {
      const HRESULT hr = btree_.FinishBulkLoad(rebuildType_ == KeepEntries);
      return FAILED(hr) ? hr : deferredError_;
    }
    collecting_ = false;
    if (datafile_->GetRowCount() != 0) {
      const HRESULT hr = pointClass_ ? LoadSpooledPoints() : LoadSpooledEnvelopes();
      // No sizes: the index stays embryonic, its extents file and bulk load left as they are
      // until the next load-only period or the end of the object.
      if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    }
    CloseExtentsFile();
    const HRESULT hr = btree_.FinishBulkLoad(false);
    if (FAILED(hr)) return hr;
    UpdateGridSizes();
    return S_OK;
  });
}

}  // namespace folderstore
