// Compressed shapes from arbitrary bytes: the first byte chooses the geometry type (point,
// multipoint, polyline, polygon or multipatch), the rest is
// expanded (growing the buffer to the size asked for, as callers do), its extent read, and a
// successful expansion compressed and expanded again. Nothing may read or write out of bounds.
#include <pagestore/shape_compressor.h>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  constexpr ovixGeometryType kTypes[] = {ovixGeometryPoint, ovixGeometryMultipoint,
                                         ovixGeometryPolyline, ovixGeometryPolygon,
                                         ovixGeometryMultiPatch};
  const ovixGeometryType type = kTypes[data[0] % 5];
  const pagestore::CoordRef reference{-1000.0, -1000.0, 1000.0, -100.0, 100.0, 0.0, 10.0};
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
  compressor.Expand(again.data(), againLength, back.data(), static_cast<LONG>(back.size()), length);
  return 0;
}
