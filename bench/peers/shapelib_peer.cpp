// The shapefile benchmark's peer over shapelib's C API, doing the benchmark's work and printing
// nothing:
//   shapelib_peer read BASE        reads every point and every field of BASE.shp/.dbf
//   shapelib_peer write BASE ROWS  writes ROWS points with the fields ID, NAME and VALUE
#include <shapefil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../shapefile_rows.h"

namespace {

int Read(const std::string& base) {
  SHPHandle shp = SHPOpen(base.c_str(), "rb");
  DBFHandle dbf = DBFOpen((base + ".dbf").c_str(), "rb");
  if (!shp || !dbf) return 2;
  int count = 0;
  SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
  double sum = 0;
  size_t characters = 0;
  for (int i = 0; i < count; ++i) {
    SHPObject* shape = SHPReadObject(shp, i);
    if (!shape) return 3;
    if (shape->nVertices > 0) sum += shape->padfX[0] + shape->padfY[0];
    SHPDestroyObject(shape);
    sum += DBFReadIntegerAttribute(dbf, i, 0) + DBFReadDoubleAttribute(dbf, i, 2);
    characters += std::strlen(DBFReadStringAttribute(dbf, i, 1));
  }
  SHPClose(shp);
  DBFClose(dbf);
  return sum < 0 || characters == 0 ? 4 : 0;
}

int Write(const std::string& base, int rows) {
  SHPHandle shp = SHPCreate(base.c_str(), SHPT_POINT);
  DBFHandle dbf = DBFCreate((base + ".dbf").c_str());
  if (!shp || !dbf) return 2;
  if (DBFAddField(dbf, "ID", FTInteger, 9, 0) < 0 ||
      DBFAddField(dbf, "NAME", FTString, 16, 0) < 0 ||
      DBFAddField(dbf, "VALUE", FTDouble, 12, 3) < 0)
    return 2;
  char name[32];
  for (int i = 0; i < rows; ++i) {
    const bench::ShapefileRow row = bench::ShapefileRowAt(i, name);
    SHPObject* shape = SHPCreateSimpleObject(SHPT_POINT, 1, &row.x, &row.y, nullptr);
    if (SHPWriteObject(shp, -1, shape) < 0) return 3;
    SHPDestroyObject(shape);
    if (!DBFWriteIntegerAttribute(dbf, i, 0, row.id) ||
        !DBFWriteStringAttribute(dbf, i, 1, row.name) ||
        !DBFWriteDoubleAttribute(dbf, i, 2, row.value))
      return 3;
  }
  SHPClose(shp);
  DBFClose(dbf);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "read") == 0) return Read(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], std::atoi(argv[3]));
  std::fprintf(stderr, "usage: %s read BASE | write BASE ROWS\n", argv[0]);
  return 1;
}
