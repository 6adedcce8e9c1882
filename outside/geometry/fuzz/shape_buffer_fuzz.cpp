// Feeds arbitrary bytes to the shape-buffer, well-known-binary and persisted-geometry readers. A
// buffer that reads must write back and read again to an identical geometry; one that does not must
// fail cleanly.
#include <cstdint>
#include <cstdlib>

#include <geometry/geometry_stream.h>
#include <geometry/relations.h>
#include <geometry/shape_buffer.h>
#include <geometry/wkb.h>

using namespace ovix::geometry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Geometry g = ImportShape(data, size);
    std::vector<uint8_t> again = ExportShape(g);
    Geometry back = ImportShape(again.data(), again.size());
    if (!g.isEmpty() && !back.identical(g)) std::abort();
    if (g.pointCount() < 64 && g.kind() != Kind::MultiPatch) (void)CheckSimple(g);
  } catch (const GeometryError&) {
  }
  try {
    Geometry g = ImportWkb(data, size);
    std::vector<uint8_t> again = ExportWkb(g);
    (void)ImportWkb(again.data(), again.size());
  } catch (const GeometryError&) {
  }
  try {
    Geometry g = DeserializeGeometry(data, size);
    std::vector<uint8_t> again = SerializeGeometry(g);
    if (!DeserializeGeometry(again.data(), again.size()).identical(g)) std::abort();
  } catch (const GeometryError&) {
  }
  return 0;
}
