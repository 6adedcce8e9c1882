// Spatial references from arbitrary bytes: the first byte chooses between projection-file text and
// the saved binary form, the rest is read. Reading answers a coordinate system or a geometry error
// and touches nothing out of bounds. What reads is written back and read again, and the two must be
// the same: an equal coordinate system, and from the binary form the same precision, tolerances and
// number. (Texts may differ in the spelling of names that the projection library normalises on each
// reading, a user-defined datum's name for one.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <geometry/spatial_reference.h>

using namespace ovix::geometry;

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "spatial_reference_fuzz: %s\n", what);
  std::abort();
}

// The same value, bit for bit (tolerances are kept as they were stored, not-a-number too).
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void Text(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  SpatialReference sr;
  try {
    sr = SpatialReference::FromText(text);
  } catch (const GeometryError&) {
    return;
  }
  if (sr.kind() == CoordSysKind::Unknown) return;
  const SpatialReference again = SpatialReference::FromText(sr.text());
  if (again.kind() != sr.kind() || !again.isEqual(sr))
    Fail("the text of a coordinate system reads as another one");
}

void Binary(const uint8_t* data, size_t size) {
  SpatialReference sr;
  try {
    sr = SpatialReference::Load(data, size);
  } catch (const GeometryError&) {
    return;
  }
  const std::vector<uint8_t> saved = sr.save();
  size_t consumed = 0;
  const SpatialReference again = SpatialReference::Load(saved.data(), saved.size(), &consumed);
  if (consumed != saved.size() || again.kind() != sr.kind() || !again.isEqual(sr) ||
      !again.isPrecisionEqual(sr) || again.factoryCode() != sr.factoryCode() ||
      !Same(again.xyTolerance(), sr.xyTolerance()) || !Same(again.zTolerance(), sr.zTolerance()) ||
      !Same(again.mTolerance(), sr.mTolerance()))
    Fail("a saved spatial reference reads back as another one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  if (data[0] & 1) {
    Binary(data + 1, size - 1);
  } else {
    Text(data + 1, size - 1);
  }
  return 0;
}
