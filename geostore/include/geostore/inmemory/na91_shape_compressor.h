// NA91ShapeCompressor: the compressed shape form of release-9.1 in-memory classes. Every coordinate
// is a 32-bit value on the low-precision grid of the class's spatial reference, taken relative to
// the shape's own extent and written with the variable-length integer codecs. The in-memory class
// reads shapes of classes saved by that release with it; the writing side is offered too.
#pragma once
#include <cstdint>

#include <interfaces/geometry/geometry.h>
#include <interfaces/geometry/spatial_reference.h>
#include <platform/api.h>
#include <platform/types.h>

namespace geostore {

class OVIX_EXPORT NA91ShapeCompressor {
 public:
  // The m value that stands for a missing measure.
  static constexpr double kNoDataM = -1.7976931348623157e308;

  // Origins and scales come from the spatial reference where it has them (0 and 100 else).
  explicit NA91ShapeCompressor(ISpatialReference* reference);
  ~NA91ShapeCompressor();
  NA91ShapeCompressor(const NA91ShapeCompressor&) = delete;
  NA91ShapeCompressor& operator=(const NA91ShapeCompressor&) = delete;

  // Encodes a shape buffer into the compressor's buffer; *outLength receives its size and, when
  // outBuffer is given, a copy on the process heap (the caller frees it with HeapFree).
  HRESULT Compress(const uint8_t* shape, LONG length, LONG* outLength, uint8_t** outBuffer);
  // Decodes a compressed shape into the compressor's buffer (Buffer()), as Compress.
  HRESULT Expand(const uint8_t* compressed, LONG length, LONG* outLength, uint8_t** outBuffer);
  HRESULT SetupShapeBuffer(LONG length);
  // The extent of a compressed shape; S_FALSE with the empty envelope for a shape without one.
  HRESULT QueryWKSEnvelope(const uint8_t* compressed, LONG length, WKSEnvelope* envelope);
  const uint8_t* Buffer() const { return buffer_; }

 private:
  struct Axis {
    double origin = 0.0;
    double scale = 100.0;
  };
  HRESULT CompressBody(const uint8_t* shape, LONG length, uint8_t*& out);
  HRESULT ExpandBody(const uint8_t* in, const uint8_t* end, LONG* outLength);

  uint8_t* buffer_ = nullptr;
  Axis x_, y_, z_, m_;
  LONG capacity_ = 0;
};

}  // namespace geostore
