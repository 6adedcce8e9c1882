// The shapefile benchmark's peer over GDAL's C API, doing the benchmark's work and printing
// nothing; the driver is the one that creates vector files of the path's extension:
//   gdal_peer read PATH         reads every point and every field of the first layer
//   gdal_peer write PATH ROWS   writes ROWS points with the fields ID, NAME and VALUE
//   gdal_peer ids PATH IDS      reads the features of the IDs in the file IDS (one a line) from
//                               the first layer, every field and the shape, and prints their count
#include <gdal.h>
#include <ogr_api.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "../shapefile_rows.h"

namespace {

// True when the space-separated list holds the word.
bool ListHolds(const char* list, const std::string& word) {
  if (!list) return false;
  const std::string text = std::string(" ") + list + " ";
  return text.find(" " + word + " ") != std::string::npos;
}

GDALDriverH CreatingDriverFor(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos) return nullptr;
  const std::string extension = path.substr(dot + 1);
  for (int i = 0; i < GDALGetDriverCount(); ++i) {
    GDALDriverH driver = GDALGetDriver(i);
    if (!GDALGetMetadataItem(driver, GDAL_DCAP_VECTOR, nullptr) ||
        !GDALGetMetadataItem(driver, GDAL_DCAP_CREATE, nullptr))
      continue;
    if (ListHolds(GDALGetMetadataItem(driver, GDAL_DMD_EXTENSIONS, nullptr), extension) ||
        ListHolds(GDALGetMetadataItem(driver, GDAL_DMD_EXTENSION, nullptr), extension))
      return driver;
  }
  return nullptr;
}

int Read(const char* path) {
  GDALDatasetH data =
      GDALOpenEx(path, GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!data) return 2;
  OGRLayerH layer = GDALDatasetGetLayer(data, 0);
  if (!layer) return 2;
  double sum = 0;
  size_t characters = 0;
  OGRFeatureH feature;
  while ((feature = OGR_L_GetNextFeature(layer)) != nullptr) {
    OGRGeometryH point = OGR_F_GetGeometryRef(feature);
    if (point) sum += OGR_G_GetX(point, 0) + OGR_G_GetY(point, 0);
    sum += OGR_F_GetFieldAsInteger(feature, 0) + OGR_F_GetFieldAsDouble(feature, 2);
    characters += std::strlen(OGR_F_GetFieldAsString(feature, 1));
    OGR_F_Destroy(feature);
  }
  GDALClose(data);
  return sum < 0 || characters == 0 ? 4 : 0;
}

int ReadByIds(const char* path, const char* idFile) {
  GDALDatasetH data =
      GDALOpenEx(path, GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!data) return 2;
  OGRLayerH layer = GDALDatasetGetLayer(data, 0);
  std::ifstream ids(idFile);
  if (!layer || !ids) return 2;
  long found = 0;
  size_t characters = 0;
  double sum = 0;
  for (long id; ids >> id;) {
    OGRFeatureH feature = OGR_L_GetFeature(layer, id);
    if (!feature) continue;
    ++found;
    OGRGeometryH point = OGR_F_GetGeometryRef(feature);
    if (point) sum += OGR_G_GetX(point, 0) + OGR_G_GetY(point, 0);
    for (int f = 0; f < OGR_F_GetFieldCount(feature); ++f)
      characters += std::strlen(OGR_F_GetFieldAsString(feature, f));
    OGR_F_Destroy(feature);
  }
  GDALClose(data);
  std::printf("count %ld\n", found);
  return sum < 0 || (found > 0 && characters == 0) ? 4 : 0;
}

int Write(const char* path, int rows) {
  GDALDriverH driver = CreatingDriverFor(path);
  if (!driver) return 2;
  GDALDatasetH data = GDALCreate(driver, path, 0, 0, 0, GDT_Unknown, nullptr);
  if (!data) return 2;
  OGRLayerH layer = GDALDatasetCreateLayer(data, "points", nullptr, wkbPoint, nullptr);
  if (!layer) return 2;
  struct Field {
    const char* name;
    OGRFieldType type;
    int width;
    int precision;
  } fields[] = {{"ID", OFTInteger, 9, 0}, {"NAME", OFTString, 16, 0}, {"VALUE", OFTReal, 12, 3}};
  for (const Field& f : fields) {
    OGRFieldDefnH definition = OGR_Fld_Create(f.name, f.type);
    OGR_Fld_SetWidth(definition, f.width);
    OGR_Fld_SetPrecision(definition, f.precision);
    if (OGR_L_CreateField(layer, definition, TRUE) != OGRERR_NONE) return 2;
    OGR_Fld_Destroy(definition);
  }
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  if (OGR_L_StartTransaction(layer) != OGRERR_NONE) return 2;
  char name[32];
  for (int i = 0; i < rows; ++i) {
    const bench::ShapefileRow row = bench::ShapefileRowAt(i, name);
    OGRFeatureH feature = OGR_F_Create(definition);
    OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
    OGR_G_SetPoint_2D(point, 0, row.x, row.y);
    OGR_F_SetGeometryDirectly(feature, point);
    OGR_F_SetFieldInteger(feature, 0, row.id);
    OGR_F_SetFieldString(feature, 1, row.name);
    OGR_F_SetFieldDouble(feature, 2, row.value);
    if (OGR_L_CreateFeature(layer, feature) != OGRERR_NONE) return 3;
    OGR_F_Destroy(feature);
  }
  if (OGR_L_CommitTransaction(layer) != OGRERR_NONE) return 3;
  GDALClose(data);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  GDALAllRegister();
  if (argc == 3 && std::strcmp(argv[1], "read") == 0) return Read(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], std::atoi(argv[3]));
  if (argc == 4 && std::strcmp(argv[1], "ids") == 0) return ReadByIds(argv[2], argv[3]);
  std::fprintf(stderr, "usage: %s read PATH | write PATH ROWS | ids PATH IDS\n", argv[0]);
  return 1;
}
