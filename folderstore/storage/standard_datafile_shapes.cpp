// Shapes, extents and rasters in the rows of a table file: reading a row's shape into a geometry
// (plain or compressed), its stored extent without building the geometry, writing a shape (and
// growing the table's extent), and the raster field as far as it stands without the outside raster
// library: raw values in temporary tables and in uncompress mode, refusals otherwise.
#include <cmath>
#include <cstring>

#include <ids/geodatabase/cursors.h>
#include <ids/geometry/geometry.h>
#include <ids/objects/memory_blob_stream.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geometry/shape.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <pagestore/unicode_text.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/vl_int.h>

#include "storage/row_values.h"
#include "storage/scan_context.h"
#include "storage/standard_datafile.h"

namespace folderstore {

namespace {

// Export options of the geometry library: plain tables, compressed tables, compressed multipatch
// tables; import options: 1 for an expanded compressed shape, 4 added in the no-copy mode.
constexpr LONG kExportPlain = 0x408;
constexpr LONG kExportCompressed = 0x409;
constexpr LONG kExportCompressedMultipatch = 0xC09;
constexpr LONG kImportExpanded = 1;
constexpr LONG kImportNoCopy = 4;

// The shape type word's geometry kind (the low byte); 0 is the null shape.
uint32_t ShapeKind(uint32_t word) { return word & 0xFF; }

bool Disjoint(const WKSEnvelope& a, const WKSEnvelope& b) {
  return a.XMax < b.XMin || b.XMax < a.XMin || a.YMax < b.YMin || b.YMax < a.YMin;
}

// Widens [minimum, maximum] by [low, high]; a NaN low holds nothing; a NaN minimum takes the range.
void UniteRange(double& minimum, double& maximum, double low, double high) {
  if (std::isnan(low)) return;
  if (std::isnan(minimum)) {
    minimum = low;
    maximum = high;
    return;
  }
  if (low < minimum) minimum = low;
  if (high > maximum) maximum = high;
}

double Load64(const uint8_t* p) {
  double d;
  std::memcpy(&d, p, 8);
  return d;
}

}  // namespace

HRESULT StandardDatafile::ShapeBytes(ScanContext& context, const uint8_t** bytes, int32_t* length) {
  *bytes = nullptr;
  *length = 0;
  if (shapeFieldIndex_ < 0 || shapeFieldIndex_ >= fieldLocators_.Count()) return E_FAIL;
  auto* part = StandardPart(context);
  if (!part || !part->oldRecords || part->fileCount <= 0) return E_UNEXPECTED;
  const FieldLocator& locator = fieldLocators_[shapeFieldIndex_];
  const int32_t file = locator.storage == FieldOutOfLine ? locator.outOfLineIndex : 0;
  const IOBuffer* record = file < part->fileCount ? part->oldRecords[file] : nullptr;
  if (!record || record->used <= 0 || !record->data) return S_FALSE;
  if (locator.storage != FieldOutOfLine) {
    const NullFieldMap::Bit& bit = fieldLocators_.NullMap()[shapeFieldIndex_];
    if (bit.mask != 0 && (record->data[bit.byteIndex] & bit.mask) != 0) return S_FALSE;
  }
  const int64_t end = int64_t{locator.offset} + locator.prefixWidth + locator.length;
  if (locator.offset < 0 || locator.length < 0 || end > record->used) return E_UNEXPECTED;
  *bytes = record->data + locator.offset + locator.prefixWidth;
  *length = locator.length;
  return S_OK;
}

HRESULT StandardDatafile::StoredExtent(const uint8_t* bytes, int32_t length, WKSEnvelope& extent) {
  extent = EmptyEnvelope();
  if (geometryFormat_ == GeometryFormatCompressed) {
    uint32_t word = 0;
    if (!VLUInt::Expand(bytes, bytes + length, word)) return E_FAIL;
    if (ShapeKind(word) == 0) return S_FALSE;
    if (!shapeCompressor_) return E_FAIL;
    if (FAILED(shapeCompressor_->GetFeatureExtent(bytes, length, extent))) {
      extent = EmptyEnvelope();
      return E_FAIL;
    }
    return IsEmptyEnvelope(extent) ? S_FALSE : S_OK;
  }
  if (length < 4) return E_FAIL;
  uint32_t word;
  std::memcpy(&word, bytes, 4);
  if (ShapeKind(word) == 0) return S_FALSE;
  if (geometryType_ == ovixGeometryPoint) {
    if (length < 20) return E_FAIL;
    const double x = Load64(bytes + 4), y = Load64(bytes + 12);
    extent = WKSEnvelope{x, y, x, y};
  } else {
    if (length < 36) return E_FAIL;
    extent =
        WKSEnvelope{Load64(bytes + 4), Load64(bytes + 12), Load64(bytes + 20), Load64(bytes + 28)};
  }
  return S_OK;
}

HRESULT StandardDatafile::GetFeatureExtent(ScanContext& context, IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  envelope->SetEmpty();
  const uint8_t* bytes = nullptr;
  int32_t length = 0;
  HRESULT hr = ShapeBytes(context, &bytes, &length);
  if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;
  WKSEnvelope extent;
  hr = StoredExtent(bytes, length, extent);
  if (hr != S_OK) return hr;
  return envelope->PutCoords(extent.XMin, extent.YMin, extent.XMax, extent.YMax);
}

HRESULT StandardDatafile::ImportShape(ScanContext& context, const uint8_t* bytes, int32_t length,
                                      IUnknown* target) {
  ComPtr<IOVIXShape2> shape;
  if (!target || FAILED(target->QueryInterface(IID_IOVIXShape2, shape.put_void())) || !shape)
    return E_NOINTERFACE;
  const uint8_t* source = bytes;
  LONG sourceLength = length;
  LONG options = context.noCopy ? kImportNoCopy : 0;
  if (geometryFormat_ == GeometryFormatCompressed) {
    auto* part = StandardPart(context);
    if (!part) return E_UNEXPECTED;
    if (!part->shapeBuffer) {
      part->shapeBuffer = new (std::nothrow) IOBuffer;
      if (!part->shapeBuffer) return E_OUTOFMEMORY;
      part->shapeBufferIsOwn = 1;
    }
    IOBuffer& expansion = *part->shapeBuffer;
    uint32_t word = 0;
    if (!VLUInt::Expand(bytes, bytes + length, word)) return E_UNEXPECTED;
    const bool nullShape = ShapeKind(word) == 0;
    if (!shapeCompressor_ && !nullShape) return E_FAIL;
    auto expand = [&](LONG& out) {
      return nullShape
                 ? pagestore::ShapeCompressor::ExpandNull(bytes, length, expansion.data,
                                                          expansion.capacity, out)
                 : shapeCompressor_->Expand(bytes, length, expansion.data, expansion.capacity, out);
    };
    LONG expanded = 0;
    HRESULT hr = expand(expanded);
    if (FAILED(hr) && expanded > expansion.capacity) {
      if (!expansion.Allocate(expanded, AllocateFresh)) return E_OUTOFMEMORY;
      hr = expand(expanded);
    }
    if (FAILED(hr)) return hr;
    source = expansion.data;
    sourceLength = expanded;
    options = kImportExpanded;  // the expansion lives in the context's buffer, reused by the scan
  }
  ComPtr<IGeometry> geometry;
  if (SUCCEEDED(shape.As(&geometry)) && spatialReference_)
    geometry->putref_SpatialReference(spatialReference_);
  LONG size = sourceLength;
  HRESULT hr = shape->ImportShapeEx(options, &size, const_cast<BYTE*>(source));
  if (FAILED(hr)) return hr;
  if (context.projectionNeeded && context.outputSpatialReference) {
    ComPtr<IGeometry5> projected;
    if (SUCCEEDED(shape.As(&projected))) {
      hr = projected->ProjectEx5(context.outputSpatialReference, ovixTransformForward,
                                 context.geographicTransformation, VARIANT_FALSE, 0.0, 0.0,
                                 context.projectionHint);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

HRESULT StandardDatafile::GetShapeValue(ScanContext& context, const FieldLocator& locator,
                                        const uint8_t* bytes, int32_t length, VARIANT& value) {
  (void)locator;
  if ((value.vt != VT_UNKNOWN && value.vt != VT_DISPATCH) || !value.punkVal) return E_NOINTERFACE;
  return ImportShape(context, bytes, length, value.punkVal);
}

HRESULT StandardDatafile::GetShape(ScanContext& context, IGeometry5* geometry) {
  if (!geometry) return E_POINTER;
  const uint8_t* bytes = nullptr;
  int32_t length = 0;
  HRESULT hr = ShapeBytes(context, &bytes, &length);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    geometry->SetEmpty();
    return S_FALSE;
  }
  const SpatialFilterBlock& filter = context.spatialFilter;
  if (filter.fromSpatialIndex || filter.wholeExtent) {
    WKSEnvelope extent;
    hr = StoredExtent(bytes, length, extent);
    if (FAILED(hr)) return hr;
    const bool rejected = filter.fromSpatialIndex
                              ? (hr == S_FALSE || Disjoint(extent, filter.envelope))
                              : hr == S_FALSE;
    if (rejected) {
      geometry->SetEmpty();
      return S_FALSE;
    }
  }
  return ImportShape(context, bytes, length, geometry);
}

HRESULT StandardDatafile::PutShapeValue(LONG field, int32_t offset, int32_t& prefixWidth,
                                        int32_t reserved, int32_t& written) {
  FieldLocator& locator = fieldLocators_[field];
  if (!locator.shape)
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_BAD_FIELD_VALUE, IID_ICursor);
  const bool outOfLine = locator.storage == FieldOutOfLine;
  IOBuffer* out = &outputBuffers_[outOfLine ? locator.outOfLineIndex : 0];
  if (int64_t{offset} + prefixWidth + reserved > out->capacity) return E_UNEXPECTED;
  int32_t length = reserved;
  if (geometryFormat_ != GeometryFormatCompressed) {
    LONG size = reserved;
    HRESULT hr =
        locator.shape->ExportShapeEx(kExportPlain, &size, out->data + offset + prefixWidth);
    if (FAILED(hr)) return hr;
    length = size;
    if (length != reserved) {
      // The shape's bytes move behind a prefix of the width its final length takes.
      const int32_t width = prefixWidth;
      hr = ResizeField(field, reserved, length, offset, prefixWidth);
      if (FAILED(hr)) return hr;
      out = &outputBuffers_[outOfLine ? locator.outOfLineIndex : 0];
      if (width != prefixWidth)
        std::memmove(out->data + offset + prefixWidth, out->data + offset + width,
                     static_cast<size_t>(length));
    }
  } else {
    if (!shapeScratchBuffer_.Allocate(reserved, AllocateFresh)) return E_OUTOFMEMORY;
    LONG size = reserved;
    const LONG options =
        geometryType_ == ovixGeometryMultiPatch ? kExportCompressedMultipatch : kExportCompressed;
    HRESULT hr = locator.shape->ExportShapeEx(options, &size, shapeScratchBuffer_.data);
    if (FAILED(hr)) return hr;
    if (size < 4) return E_UNEXPECTED;
    uint32_t word;
    std::memcpy(&word, shapeScratchBuffer_.data, 4);
    const bool nullShape = ShapeKind(word) == 0;
    if (!nullShape && !shapeCompressor_) return E_FAIL;
    // The compressed form can take more room than the plain one: the buffer first gets room for
    // the largest form, so that compression never writes past it.
    const int64_t largest =
        nullShape ? VLUInt::kMaxBytes
                  : shapeCompressor_->MaxCompressedSize(shapeScratchBuffer_.data, size);
    const int64_t need =
        int64_t{offset} + VLUInt::kMaxBytes + largest + (outOfLine ? 0 : RowRemainder(field));
    if (need > INT32_MAX) return E_OUTOFMEMORY;
    if (!out->Allocate(static_cast<int32_t>(need), AllocateKeep)) return E_OUTOFMEMORY;
    LONG compressed = size;  // a multipatch compressor takes the buffer's size in
    hr = nullShape ? pagestore::ShapeCompressor::CompressNull(
                         shapeScratchBuffer_.data, out->data + offset + prefixWidth, compressed)
                   : shapeCompressor_->Compress(shapeScratchBuffer_.data,
                                                out->data + offset + prefixWidth, compressed);
    if (FAILED(hr)) return hr;
    length = compressed;
    if (length != reserved) {
      const int32_t width = prefixWidth;
      hr = ResizeField(field, reserved, length, offset, prefixWidth);
      if (FAILED(hr)) return hr;
      if (width != prefixWidth)
        std::memmove(out->data + offset + prefixWidth, out->data + offset + width,
                     static_cast<size_t>(length));
    }
  }
  VLUInt::Compress(static_cast<uint32_t>(length), out->data + offset);
  written = length;
  ComPtr<IGeometry> geometry;
  if (SUCCEEDED(locator.shape->QueryInterface(IID_IGeometry, geometry.put_void())))
    UnionExtent(geometry.get());
  return S_OK;
}

void StandardDatafile::UnionExtent(IGeometry* geometry) {
  if (!geometry) return;
  ComPtr<IEnvelope> envelope;
  ovixGeometryType type = ovixGeometryNull;
  geometry->get_GeometryType(&type);
  if (type == ovixGeometryEnvelope) {
    geometry->QueryInterface(IID_IEnvelope, envelope.put_void());
  } else {
    MakeEnvelope();
    if (!envelope_) return;
    envelope = ComPtr<IEnvelope>(envelope_);
    if (FAILED(geometry->QueryEnvelope(envelope.get()))) return;
  }
  if (!envelope) return;
  WKSEnvelope box;
  envelope->QueryCoords(&box.XMin, &box.YMin, &box.XMax, &box.YMax);
  if (!IsEmptyEnvelope(box)) {
    if (IsEmptyEnvelope(extent_)) {
      extent_ = box;
    } else {
      extent_.XMin = std::min(extent_.XMin, box.XMin);
      extent_.YMin = std::min(extent_.YMin, box.YMin);
      extent_.XMax = std::max(extent_.XMax, box.XMax);
      extent_.YMax = std::max(extent_.YMax, box.YMax);
    }
  }
  if (hasZ_) {
    double low = NAN, high = NAN;
    envelope->get_ZMin(&low);
    envelope->get_ZMax(&high);
    UniteRange(zRange_[0], zRange_[1], low, high);
  }
  if (hasM_) {
    double low = NAN, high = NAN;
    envelope->get_MMin(&low);
    envelope->get_MMax(&high);
    UniteRange(mRange_[0], mRange_[1], low, high);
  }
  extentChanged_ = 1;
}

HRESULT StandardDatafile::GetRasterValue(ScanContext& context, const FieldLocator& locator,
                                         const uint8_t* bytes, int32_t length, VARIANT& value) {
  (void)context;
  // Outside a temporary table the value is the caller's raster object, filled from the raster
  // library, which this system does not have.
  if (!temporary_) return E_NOTIMPL;
  switch (rasterType_) {
    case RasterManaged: {
      if (locator.length != 4) return E_UNEXPECTED;
      VariantClear(&value);
      value.vt = VT_I4;
      std::memcpy(&value.lVal, bytes, 4);
      return S_OK;
    }
    case RasterByPath: {
      BSTR path = nullptr;
      BufferRead(bytes, &path, length / 2);
      if (!path) return E_OUTOFMEMORY;
      VariantClear(&value);
      value.vt = VT_BSTR;
      value.bstrVal = path;
      return S_OK;
    }
    default: {
      ComPtr<IMemoryBlobStream> blob;
      HRESULT hr = CoCreateInstance(CLSID_MemoryBlobStream, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IMemoryBlobStream, blob.put_void());
      if (FAILED(hr)) return hr;
      hr = blob->ImportFromMemory(bytes, static_cast<ULONG>(length));
      if (FAILED(hr)) return hr;
      VariantClear(&value);
      value.vt = VT_UNKNOWN;
      blob->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&value.punkVal));
      return S_OK;
    }
  }
}

HRESULT StandardDatafile::PutRasterValue(LONG field, VARIANT& value, int32_t offset,
                                         int32_t& prefixWidth, int32_t reserved, int32_t& written) {
  FieldLocator& locator = fieldLocators_[field];
  IOBuffer& out = outputBuffers_[0];
  // Only raw values pass: those of temporary tables and of the uncompress mode. Loading a raster
  // into the side tables, or naming one stored elsewhere, needs the raster library.
  if (!temporary_ && !noDecompression_) return E_NOTIMPL;
  if (rasterType_ == RasterManaged) {
    int32_t id = locator.rasterId;
    if (value.vt == VT_I4) id = value.lVal;
    if (int64_t{offset} + 4 > out.capacity) return E_UNEXPECTED;
    std::memcpy(out.data + offset, &id, 4);
    prefixWidth = 0;
    written = 4;
    return S_OK;
  }
  if (rasterType_ != RasterByPath || value.vt != VT_BSTR) return E_NOTIMPL;
  const size_t characters = value.bstrVal ? SysStringLen(value.bstrVal) : 0;
  const int64_t bytes =
      2 * static_cast<int64_t>(pagestore::unicode::Utf16Length(value.bstrVal, characters));
  if (bytes > INT32_MAX - VLUInt::kMaxBytes) return E_INVALIDARG;
  const int32_t length = static_cast<int32_t>(bytes);
  HRESULT hr = ResizeField(field, reserved, length, offset, prefixWidth);
  if (FAILED(hr)) return hr;
  IOBuffer& row = outputBuffers_[0];
  if (int64_t{offset} + prefixWidth + length > row.capacity) return E_UNEXPECTED;
  VLUInt::Compress(static_cast<uint32_t>(length), row.data + offset);
  BufferWrite(row.data + offset + prefixWidth, value.bstrVal, static_cast<int32_t>(characters));
  written = length;
  return S_OK;
}

HRESULT StandardDatafile::SetupRasterColumn(const wchar_t* configurationKeyword) {
  (void)configurationKeyword;
  if (rasterFieldIndex_ < 0 || rasterType_ != RasterManaged) return S_FALSE;
  // The side tables of a managed raster column are made by the raster library.
  return E_NOTIMPL;
}

HRESULT StandardDatafile::SaveFunctionRaster(IRasterValue* raster, IMemoryBlobStream** stream) {
  if (!raster) return E_INVALIDARG;
  if (!stream) return E_POINTER;
  *stream = nullptr;
  return E_NOTIMPL;  // a function raster's description is persisted by the raster library
}

HRESULT StandardDatafile::PutRasterSpatialReference(ISpatialReference* reference) {
  (void)reference;
  if (shapeFieldIndex_ < 0 || rasterFieldIndex_ < 0) return E_FAIL;
  return E_NOTIMPL;  // the raster definition that would take it is the raster library's
}

}  // namespace folderstore
