// Compressed shapes from arbitrary bytes: the first byte chooses the geometry type (point,
// multipoint, polyline, polygon or multipatch), the rest is
// expanded (growing the buffer to the size asked for, as callers do), its extent read, and a
// successful expansion compressed and expanded again. Nothing may read or write out of bounds.
// For points, multipoints, polylines and polygons without z or m whose coordinates lie in the
// encoding's domain (at or above the origin, not NaN, not so far above it that a grid value loses
// precision in a double), the second expansion must give the same shape bytes.
#include <pagestore/shape_compressor.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr double kOrigin = -1000.0, kScale = 1000.0;

double Coordinate(const std::vector<uint8_t>& shape, size_t at) {
  double v;
  std::memcpy(&v, shape.data() + at, 8);
  return v;
}

bool InDomain(double v) { return v >= kOrigin && v <= kOrigin + 1099511627776.0 / kScale; }

// Whether the expanded shape is of the compressor's own plain kind (shape type word 1, 8, 3 or 5
// for a point, multipoint, polyline or polygon compressor) and every coordinate of it lies in the
// encoding's domain; false for any other kind.
bool PlainShapeInDomain(ovixGeometryType type, const std::vector<uint8_t>& shape, LONG length) {
  if (length < 4) return false;
  uint32_t word;
  std::memcpy(&word, shape.data(), 4);
  const uint32_t own = type == ovixGeometryPoint        ? 1
                       : type == ovixGeometryMultipoint ? 8
                       : type == ovixGeometryPolyline   ? 3
                       : type == ovixGeometryPolygon    ? 5
                                                        : 0;
  if (word != own) return false;
  size_t first = 0, count = 0, bounds = 0;
  if (word == 1) {
    first = 4;
    count = 1;
  } else if (word == 8 && length >= 40) {
    bounds = 4;
    first = 40;
    std::memcpy(&count, shape.data() + 36, 4);
  } else if ((word == 3 || word == 5) && length >= 44) {
    int32_t parts = 0, points = 0;
    std::memcpy(&parts, shape.data() + 36, 4);
    std::memcpy(&points, shape.data() + 40, 4);
    if (parts < 0 || points < 0) return false;
    bounds = 4;
    first = 44 + 4 * static_cast<size_t>(parts);
    count = static_cast<size_t>(points);
  } else {
    return false;
  }
  if (first + 16 * count > static_cast<size_t>(length)) return false;
  for (size_t i = 0; i < 2 * count; ++i)
    if (!InDomain(Coordinate(shape, first + 8 * i))) return false;
  for (size_t i = 0; bounds && i < 4; ++i)
    if (!InDomain(Coordinate(shape, bounds + 8 * i))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  constexpr ovixGeometryType kTypes[] = {ovixGeometryPoint, ovixGeometryMultipoint,
                                         ovixGeometryPolyline, ovixGeometryPolygon,
                                         ovixGeometryMultiPatch};
  const ovixGeometryType type = kTypes[data[0] % 5];
  const pagestore::CoordRef reference{kOrigin, kOrigin, kScale, -100.0, 100.0, 0.0, 10.0};
  const pagestore::ShapeCompressor compressor(type, reference);
  const uint8_t* in = data + 1;
  const LONG inLength = static_cast<LONG>(size - 1);

  WKSEnvelope envelope;
  compressor.GetFeatureExtent(in, inLength, envelope);

  std::vector<uint8_t> shape(64);
  LONG length = 0;
  HRESULT hr =
      compressor.Expand(in, inLength, shape.data(), static_cast<LONG>(shape.size()), length);
  if (hr == E_FAIL && length > static_cast<LONG>(shape.size()) && length <= (1 << 24)) {
    shape.assign(static_cast<size_t>(length), 0);
    hr = compressor.Expand(in, inLength, shape.data(), length, length);
  }
  if (hr != S_OK) return 0;

  std::vector<uint8_t> again(
      static_cast<size_t>(compressor.MaxCompressedSize(shape.data(), length)));
  LONG againLength = length;  // a multipatch compressor reads the shape buffer's size here
  if (compressor.Compress(shape.data(), again.data(), againLength) != S_OK) return 0;
  std::vector<uint8_t> back(shape.size());
  LONG backLength = 0;
  const HRESULT backHr = compressor.Expand(again.data(), againLength, back.data(),
                                           static_cast<LONG>(back.size()), backLength);
  if (PlainShapeInDomain(type, shape, length) &&
      (backHr != S_OK || backLength != length ||
       std::memcmp(back.data(), shape.data(), static_cast<size_t>(length)) != 0))
    std::abort();
  return 0;
}
