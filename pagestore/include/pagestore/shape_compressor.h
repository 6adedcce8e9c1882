// ShapeCompressor: the compressed form of shape buffers in which table files and in-memory records
// keep their shapes. One compressor serves one shape field: every coordinate is stored as an
// integer on the grid of the field's coordinate reference, delta-coded from vertex to vertex and
// written with the variable-length integer codecs of <zyqcore/vl_int.h>. Points, multipoints,
// polylines and polygons (with z, m, point IDs and curve segments) and multipatches (with m, point
// IDs, normals, textures and materials) are encoded; other geometry types are refused.
#pragma once
#include <cstdint>

#include <interfaces/geometry/geometry.h>
#include <platform/api.h>
#include <platform/types.h>

namespace pagestore {

// Origins and scales of a spatial reference's grid (the compressor reads the first seven fields).
struct CoordRef {
  double xOrigin = 0.0;
  double yOrigin = 0.0;
  double xyScale = 1.0;
  double zOrigin = 0.0;
  double zScale = 1.0;
  double mOrigin = 0.0;
  double mScale = 1.0;
  int32_t highPrecision = 0;
  double xyTolerance = 0.0;
  double zTolerance = 0.0;
  double mTolerance = 0.0;
};

class OVIX_EXPORT ShapeCompressor {
 public:
  ShapeCompressor(ovixGeometryType type, const CoordRef& reference);

  // Encodes the shape buffer at `shape` into `out` and sets `length` to the bytes written. `out`
  // must have room for MaxCompressedSize(shape, ...). A multipatch compressor takes the shape
  // buffer's byte size in `length` on entry (the compressed form records it) and refuses, with
  // E_FAIL and length 0, a buffer whose counts run past that size. E_POINTER for a null buffer
  // (length unchanged), E_FAIL with length 0 for a geometry type without encoding.
  HRESULT Compress(const uint8_t* shape, uint8_t* out, LONG& length) const;

  // Decodes the `inLength` compressed bytes at `in` into `out` of `capacity` bytes and sets
  // `length` to the bytes written. When `capacity` is too small, nothing is written, `length` is
  // the size needed and the answer is E_FAIL: callers grow their buffer to it and call again.
  // E_POINTER for a null `in` (length unchanged) or a null `out` (after the size test); E_FAIL with
  // length 0 for a geometry type without encoding; E_UNEXPECTED with length 0 when the compressed
  // bytes end early or hold counts that they cannot carry.
  HRESULT Expand(const uint8_t* in, LONG inLength, uint8_t* out, LONG capacity, LONG& length) const;

  // The shape's extent read from the first values of its compressed form. A shape without points
  // gives the empty envelope (all four values NaN) and S_OK; a geometry type without encoding gives
  // the empty envelope and S_FALSE; damaged bytes give the empty envelope and E_UNEXPECTED.
  HRESULT GetFeatureExtent(const uint8_t* in, LONG inLength, WKSEnvelope& envelope) const;

  // The shape type word alone: CompressNull writes it; ExpandNull reads it back into 4 bytes.
  static HRESULT CompressNull(const uint8_t* shape, uint8_t* out, LONG& length);
  static HRESULT ExpandNull(const uint8_t* in, LONG inLength, uint8_t* out, LONG capacity,
                            LONG& length);

  // Room that Compress may need for the shape buffer at `shape` of this compressor's kind; a
  // multipatch's is bounded by the buffer's byte size, which only it needs.
  int64_t MaxCompressedSize(const uint8_t* shape, LONG shapeLength = 0) const;

 private:
  ovixGeometryType type_;
  CoordRef reference_;
};

// Copies `count` values of the little-endian stored form; on this little-endian platform a plain
// copy.
OVIX_EXPORT void CopyWithByteSwap(double* destination, const double* source, int count);
OVIX_EXPORT void CopyWithByteSwap(LONG* destination, const LONG* source, int count);
OVIX_EXPORT void CopyWithByteSwap(float* destination, const float* source, int count);

}  // namespace pagestore
