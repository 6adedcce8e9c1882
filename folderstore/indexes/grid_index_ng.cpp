// GridIndexNG: construction from the table's spatial reference, the binding of the shape field, the
// grid's arithmetic (levels, cell ranges, keys, origin and horizon) and the B-tree file.
#include "indexes/grid_index_ng.h"

#include <cmath>
#include <limits>

#include <ids/geodatabase/fields.h>
#include <ids/geodatabase/geometry_def.h>
#include <ids/geodatabase/indexes.h>
#include <ids/geometry/spatial_reference.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geometry/spatial_reference.h>
#include <platform/com_ptr.h>

#include "storage/datafile.h"

namespace folderstore {

namespace {

// The geographic horizon: 400 degrees east-west, 180 degrees north-south, in radians.
constexpr double kGeographicHalfWidth = 6.98131700797732;
constexpr double kGeographicHalfHeight = 1.570796326794897;
// A version-2 origin lies 2^29 level-0 cells below and left of (0, 0); the grid spans 2^30.
constexpr double kOriginCells = 536870912.0;
constexpr double kGridCells = 1073741824.0;

// A cell number: the quotient truncated toward zero to 64 bits (saturating, NaN as 0), of which
// the low 32 bits are kept.
uint32_t CellNumber(double offset, double size) {
  const double q = std::trunc(offset / size);
  int64_t whole = 0;
  if (q >= 9223372036854775807.0) {
    whole = std::numeric_limits<int64_t>::max();
  } else if (q <= -9223372036854775808.0) {
    whole = std::numeric_limits<int64_t>::min();
  } else if (!std::isnan(q)) {
    whole = static_cast<int64_t>(q);
  }
  return static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

}  // namespace

GridIndexNG::GridIndexNG(const FileSystemPath& tablePath, IIndex* index, Datafile* datafile,
                         int32_t version)
    : version_(version), index_(index), datafile_(datafile), path_(tablePath) {
  if (index_) index_->AddRef();
  path_.SetExtension(L"spx");
  // Keys of 64-bit integers, also for a file that the first open creates.
  btree_.SetDataType(pagestore::MTDataTypeInt64, 0);
  horizon_ = EmptyEnvelope();
  ComPtr<ISpatialReference> reference;
  if (datafile_ && datafile_->GetSpatialReference(reference.put()) == S_OK && reference) {
    ComPtr<IProjectedCoordinateSystem5> projected;
    ComPtr<IGeographicCoordinateSystem> geographic;
    ComPtr<IUnknownCoordinateSystem> unknown;
    if (SUCCEEDED(
            reference->QueryInterface(IID_IProjectedCoordinateSystem5, projected.put_void())) &&
        projected) {
      WKSEnvelope h{};
      if (SUCCEEDED(projected->GetHorizon(&h.XMin, &h.YMin, &h.XMax, &h.YMax))) horizon_ = h;
      if (version_ == 1) unusable_ = true;
    } else if (SUCCEEDED(reference->QueryInterface(IID_IGeographicCoordinateSystem,
                                                   geographic.put_void())) &&
               geographic) {
      double radiansPerUnit = 0;
      if (SUCCEEDED(geographic->get_RadiansPerUnit(&radiansPerUnit)) && radiansPerUnit > 0) {
        const double x = kGeographicHalfWidth / radiansPerUnit;
        const double y = kGeographicHalfHeight / radiansPerUnit;
        horizon_ = WKSEnvelope{-x, -y, x, y};
      }
    } else if (SUCCEEDED(
                   reference->QueryInterface(IID_IUnknownCoordinateSystem, unknown.put_void())) &&
               unknown) {
      WKSEnvelope h{};
      if (SUCCEEDED(reference->GetDomain(&h.XMin, &h.XMax, &h.YMin, &h.YMax))) {
        horizon_ = h;
        horizonFromDomain_ = true;
      }
    }
  }
  if (version_ == 1 && !IsEmptyEnvelope(horizon_)) {
    originX_ = horizon_.XMin;
    originY_ = horizon_.YMin;
  }
}

GridIndexNG::~GridIndexNG() {
  CloseExtentsFile();
  btree_.Close();
  if (index_) index_->Release();
}

HRESULT GridIndexNG::AddField(LONG fieldPosition, IField* field) {
  if (!field) return E_POINTER;
  ComPtr<IGeometryDef> definition;
  if (FAILED(field->get_GeometryDef(definition.put())) || !definition) return E_UNEXPECTED;
  ovixGeometryType type = ovixGeometryNull;
  definition->get_GeometryType(&type);
  pointClass_ = type == ovixGeometryPoint;
  LONG count = 0;
  definition->get_GridCount(&count);
  for (LONG level = 0; level < count && level < kLevels; ++level)
    definition->get_GridSize(level, &sizes_[level]);
  shapeField_ = fieldPosition;
  if (sizes_[0] < 0) {
    sizes_[0] = 0;
    UpdateGridSizes();
  }
  SetOrigin();
  return ContainsHorizon() ? S_OK : kGridHorizonNotCovered;
}

void GridIndexNG::SetEmbryonic() { sizes_[0] = sizes_[1] = sizes_[2] = 0; }

bool GridIndexNG::ClipToHorizon(WKSEnvelope& rect) const {
  if (IsEmptyEnvelope(rect)) return false;
  if (IsEmptyEnvelope(horizon_)) return true;
  auto clamp = [](double v, double low, double high) {
    return v < low ? low : v > high ? high : v;
  };
  rect.XMin = clamp(rect.XMin, horizon_.XMin, horizon_.XMax);
  rect.XMax = clamp(rect.XMax, horizon_.XMin, horizon_.XMax);
  rect.YMin = clamp(rect.YMin, horizon_.YMin, horizon_.YMax);
  rect.YMax = clamp(rect.YMax, horizon_.YMin, horizon_.YMax);
  return true;
}

bool GridIndexNG::ConvertRect(WKSEnvelope rect, int32_t level, CellRange& range) const {
  if (!ClipToHorizon(rect)) return false;
  const double size = sizes_[level];
  range.x0 = CellNumber(rect.XMin - originX_, size);
  range.y0 = CellNumber(rect.YMin - originY_, size);
  range.x1 = CellNumber(rect.XMax - originX_, size);
  range.y1 = CellNumber(rect.YMax - originY_, size);
  return true;
}

uint64_t GridIndexNG::CellCount(const CellRange& range) {
  // Each side in 32-bit arithmetic (a range that starts below 0 still counts its cells), their
  // product in 64 bits so that a huge range is never taken for a small one.
  return uint64_t{range.x1 - range.x0 + 1} * uint64_t{range.y1 - range.y0 + 1};
}

bool GridIndexNG::OverLimit(const CellRange& range) const {
  return CellCount(range) > cellLimit_ || static_cast<int32_t>(range.x1) < 0 ||
         static_cast<int32_t>(range.y1) < 0;
}

bool GridIndexNG::LevelOf(WKSEnvelope rect, int32_t& level, CellRange& range) const {
  if (!ClipToHorizon(rect)) return false;
  for (level = 0;; ++level) {
    ConvertRect(rect, level, range);
    if (CellCount(range) <= cellLimit_) return true;
    if (level + 1 >= kLevels || sizes_[level + 1] == 0) return true;
  }
}

bool GridIndexNG::ReadRect(IEnvelope* envelope, WKSEnvelope& rect) {
  if (!envelope) return false;
  VARIANT_BOOL empty = VARIANT_TRUE;
  if (FAILED(envelope->get_IsEmpty(&empty)) || empty != VARIANT_FALSE) return false;
  if (FAILED(envelope->QueryCoords(&rect.XMin, &rect.YMin, &rect.XMax, &rect.YMax))) return false;
  return !IsEmptyEnvelope(rect);
}

bool GridIndexNG::DetermineLevel(IEnvelope* envelope, int32_t& level) {
  WKSEnvelope rect{};
  CellRange range{};
  return ReadRect(envelope, rect) && LevelOf(rect, level, range);
}

bool GridIndexNG::Convert(IEnvelope* envelope, int32_t level, uint32_t& x0, uint32_t& y0,
                          uint32_t& x1, uint32_t& y1) {
  WKSEnvelope rect{};
  CellRange range{};
  if (level < 0 || level >= kLevels || !ReadRect(envelope, rect) ||
      !ConvertRect(rect, level, range)) {
    return false;
  }
  x0 = range.x0;
  y0 = range.y0;
  x1 = range.x1;
  y1 = range.y1;
  return true;
}

int64_t GridIndexNG::MakeKey(int32_t level, uint32_t x, uint32_t y) {
  const uint64_t key = (static_cast<uint64_t>(level) << 62) |
                       (static_cast<uint64_t>(x & 0x7FFFFFFFu) << 31) | (y & 0x7FFFFFFFu);
  return static_cast<int64_t>(key);
}

void GridIndexNG::SetOrigin() {
  if (sizes_[0] != 0 && version_ == 2) {
    originX_ = -(sizes_[0] * kOriginCells);
    originY_ = originX_;
  }
}

bool GridIndexNG::ContainsHorizon() {
  if (horizonFromDomain_ || sizes_[0] == 0 || (originX_ == 0 && originY_ == 0)) return true;
  if (IsEmptyEnvelope(horizon_)) return true;
  const double span = sizes_[0] * kGridCells;
  return originX_ <= horizon_.XMin && originY_ <= horizon_.YMin &&
         originX_ + span >= horizon_.XMax && originY_ + span >= horizon_.YMax;
}

namespace {

// Puts the sizes into a geometry definition; failures are passed over.
void WriteSizes(IField* field, const double* sizes, LONG count) {
  ComPtr<IGeometryDef> definition;
  if (!field || FAILED(field->get_GeometryDef(definition.put())) || !definition) return;
  ComPtr<IGeometryDefEdit> edit;
  if (FAILED(definition->QueryInterface(IID_IGeometryDefEdit, edit.put_void())) || !edit) return;
  edit->put_GridCount(count);
  for (LONG level = 0; level < count; ++level) edit->put_GridSize(level, sizes[level]);
}

}  // namespace

void GridIndexNG::UpdateGridSizes() {
  const LONG count = sizes_[2] > 0 ? 3 : sizes_[1] > 0 ? 2 : 1;
  ComPtr<IFields> fields;
  ComPtr<IField> field;
  if (datafile_ && SUCCEEDED(datafile_->GetFieldSet(fields.put())) && fields &&
      SUCCEEDED(fields->get_Field(shapeField_, field.put()))) {
    WriteSizes(field.get(), sizes_, count);
    datafile_->FieldSetModified();
  }
  ComPtr<IFields> indexFields;
  ComPtr<IField> indexField;
  if (index_ && SUCCEEDED(index_->get_Fields(indexFields.put())) && indexFields &&
      SUCCEEDED(indexFields->get_Field(0, indexField.put()))) {
    WriteSizes(indexField.get(), sizes_, count);
  }
}

HRESULT GridIndexNG::RefreshCache() {
  ComPtr<IFields> fields;
  if (datafile_ && SUCCEEDED(datafile_->GetFieldSet(fields.put())) && fields) {
    LONG fieldCount = 0;
    fields->get_FieldCount(&fieldCount);
    for (LONG i = 0; i < fieldCount; ++i) {
      ComPtr<IField> field;
      ovixFieldType type = ovixFieldTypeInteger;
      ComPtr<IGeometryDef> definition;
      if (FAILED(fields->get_Field(i, field.put())) || !field || FAILED(field->get_Type(&type)) ||
          type != ovixFieldTypeGeometry || FAILED(field->get_GeometryDef(definition.put())) ||
          !definition) {
        continue;
      }
      LONG count = 0;
      definition->get_GridCount(&count);
      for (LONG level = 0; level < count && level < kLevels; ++level)
        definition->get_GridSize(level, &sizes_[level]);
    }
  }
  return btree_.RefreshCache();
}

HRESULT GridIndexNG::OpenIndex(bool write) {
  if (open_ && (!write || openForWrite_)) return S_OK;
  const DWORD access = write ? pagestore::mtfile::GenericRead | pagestore::mtfile::GenericWrite
                             : pagestore::mtfile::GenericRead;
  // A sized grid whose file is gone is reported for a rebuild from the table's rows: an empty file
  // made in its place would answer every search with no rows. New files come from the bulk load.
  const HRESULT hr =
      btree_.Open(path_, access, pagestore::mtfile::ShareRead | pagestore::mtfile::ShareWrite,
                  nullptr, pagestore::mtfile::OpenExisting, 0, nullptr);
  open_ = SUCCEEDED(hr);
  openForWrite_ = write && open_;
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return kIndexNeedsRebuild;
  return hr;
}

HRESULT GridIndexNG::CloseIndex() {
  btree_.Close();
  open_ = openForWrite_ = false;
  return S_OK;
}

HRESULT GridIndexNG::DeleteIndex() {
  HRESULT hr = CloseIndex();
  if (FAILED(hr)) return hr;
  File(path_.GetPathName()).Delete();
  return S_OK;
}

HRESULT GridIndexNG::Truncate() {
  btree_.Close();
  open_ = openForWrite_ = false;
  const HRESULT hr = btree_.Create(path_, pagestore::MTDataTypeInt64, 0);
  open_ = openForWrite_ = SUCCEEDED(hr);
  return hr;
}

}  // namespace folderstore
