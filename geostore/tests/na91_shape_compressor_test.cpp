// The release-9.1 compressed shape form: coordinates on the low-precision grid relative to the
// shape's extent, missing measures, shapes of other kinds kept byte for byte, and extents read
// from the compressed bytes.
#include <geostore/inmemory/na91_shape_compressor.h>
#include <gtest/gtest.h>
#include <platform/heap.h>

#include <cstring>
#include <vector>

namespace geostore {
namespace {

constexpr double kNoData = NA91ShapeCompressor::kNoDataM;

struct ShapeBuilder {
  std::vector<uint8_t> bytes;
  ShapeBuilder& L(int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + 4);
    return *this;
  }
  ShapeBuilder& D(double v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + 8);
    return *this;
  }
};

std::vector<uint8_t> RoundTrip(const std::vector<uint8_t>& shape,
                               LONG* compressedLength = nullptr) {
  NA91ShapeCompressor compressor(nullptr);
  LONG length = 0;
  uint8_t* compressed = nullptr;
  EXPECT_EQ(
      compressor.Compress(shape.data(), static_cast<LONG>(shape.size()), &length, &compressed),
      S_OK);
  if (compressedLength) *compressedLength = length;
  std::vector<uint8_t> stored(compressed, compressed + length);
  HeapFree(GetProcessHeap(), 0, compressed);
  LONG expanded = 0;
  EXPECT_EQ(compressor.Expand(stored.data(), length, &expanded, nullptr), S_OK);
  return std::vector<uint8_t>(compressor.Buffer(), compressor.Buffer() + expanded);
}

TEST(NA91ShapeCompressor, APointComesBackOnTheGridOfItsReference) {
  const auto point = ShapeBuilder{}.L(1).D(12.25).D(3.5).bytes;
  LONG stored = 0;
  EXPECT_EQ(RoundTrip(point, &stored), point);
  EXPECT_LT(stored, static_cast<LONG>(point.size()));

  NA91ShapeCompressor compressor(nullptr);
  LONG length = 0;
  ASSERT_EQ(compressor.Compress(point.data(), 20, &length, nullptr), S_OK);
  std::vector<uint8_t> compressed(compressor.Buffer(), compressor.Buffer() + length);
  WKSEnvelope box{};
  ASSERT_EQ(compressor.QueryWKSEnvelope(compressed.data(), length, &box), S_OK);
  EXPECT_EQ(box.XMin, 12.25);
  EXPECT_EQ(box.YMax, 3.5);
}

TEST(NA91ShapeCompressor, AMultipointOfType20WithoutTheZFlagHasNoZSection) {
  const auto shape =
      ShapeBuilder{}.L(20).D(1.25).D(2.5).D(3.5).D(4.75).L(2).D(1.25).D(4.75).D(3.5).D(2.5).bytes;
  EXPECT_EQ(RoundTrip(shape), shape);
}

TEST(NA91ShapeCompressor, MissingMeasuresAreKeptAndMeasuredFromTheOrigin) {
  const auto shape = ShapeBuilder{}
                         .L(23)
                         .D(0)
                         .D(0)
                         .D(10)
                         .D(5)
                         .L(1)
                         .L(3)
                         .L(0)
                         .D(0)
                         .D(0)
                         .D(10)
                         .D(5)
                         .D(2.5)
                         .D(1.25)
                         .D(kNoData)
                         .D(7.25)
                         .D(kNoData)
                         .D(2.5)
                         .D(7.25)
                         .bytes;
  EXPECT_EQ(RoundTrip(shape), shape);
}

TEST(NA91ShapeCompressor, OtherKindsAreStoredByteForByteAndNullShapesAsTheirTypeWord) {
  auto patch = ShapeBuilder{}.L(32).D(1).D(2).D(3).D(4).L(7).L(9).bytes;
  LONG stored = 0;
  EXPECT_EQ(RoundTrip(patch, &stored), patch);
  EXPECT_EQ(stored, static_cast<LONG>(patch.size()));
  NA91ShapeCompressor compressor(nullptr);
  WKSEnvelope box{};
  ASSERT_EQ(compressor.QueryWKSEnvelope(patch.data(), static_cast<LONG>(patch.size()), &box), S_OK);
  EXPECT_EQ(box.XMin, 1);
  EXPECT_EQ(box.YMax, 4);

  const auto null = ShapeBuilder{}.L(0).bytes;
  EXPECT_EQ(RoundTrip(null, &stored), null);
  EXPECT_EQ(stored, 1);
  const uint8_t word = 0;
  EXPECT_EQ(compressor.QueryWKSEnvelope(&word, 1, &box), S_FALSE);

  LONG length = 7;
  EXPECT_EQ(compressor.Compress(null.data(), 0, &length, nullptr), S_OK);
  EXPECT_EQ(length, 0);
}

TEST(NA91ShapeCompressor, CountsBeyondTheCompressedBytesAreRefused) {
  // A polyline whose point count claims far more points than its bytes carry.
  std::vector<uint8_t> damaged{3, 0, 0, 10, 10, 1, 0x80, 0x80, 0x80, 0x10};
  NA91ShapeCompressor compressor(nullptr);
  LONG length = 0;
  EXPECT_EQ(compressor.Expand(damaged.data(), static_cast<LONG>(damaged.size()), &length, nullptr),
            E_UNEXPECTED);
  EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace geostore
