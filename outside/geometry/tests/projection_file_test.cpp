// Projection files exchanged both ways with GDAL's tools, run as black boxes: ogr2ogr writes a
// shapefile's projection file and we read it; we write one beside a shapefile and ogrinfo
// identifies it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <geometry/spatial_reference.h>

using namespace ovix::geometry;

namespace {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Output(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

class ProjectionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v ogr2ogr >/dev/null 2>&1 && command -v ogrinfo >/dev/null 2>&1 && "
                    "command -v shpcreate >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "GDAL's or shapelib's tools are not installed";
    dir_ = std::filesystem::temp_directory_path() /
           ("ovix_prj_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "in.geojson")
        << R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
        << R"("geometry":{"type":"Point","coordinates":[1,2]}}]})";
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string In(const std::string& command) { return "cd '" + dir_.string() + "' && " + command; }

  std::filesystem::path dir_;
};

struct System {
  int32_t code;
  CoordSysKind kind;
};
const System kSystems[] = {
    {4326, CoordSysKind::Geographic}, {4269, CoordSysKind::Geographic},
    {32633, CoordSysKind::Projected}, {2154, CoordSysKind::Projected},
    {27700, CoordSysKind::Projected},
};

TEST_F(ProjectionFiles, WrittenByTheToolReadBack) {
  for (const System& s : kSystems) {
    SCOPED_TRACE(s.code);
    std::string name = "t" + std::to_string(s.code);
    ASSERT_EQ(std::system(In("ogr2ogr -a_srs EPSG:" + std::to_string(s.code) + " " + name +
                             ".shp in.geojson")
                              .c_str()),
              0);
    SpatialReference read = SpatialReference::FromText(Slurp(dir_ / (name + ".prj")));
    EXPECT_EQ(read.kind(), s.kind);
    EXPECT_TRUE(read.isEqual(SpatialReference::FromCode(s.code, s.kind)));
  }
}

TEST_F(ProjectionFiles, WrittenByUsIdentifiedByTheTool) {
  ASSERT_EQ(std::system(In("shpcreate t point >/dev/null && shpadd t 1 2 >/dev/null").c_str()), 0);
  for (const System& s : kSystems) {
    SCOPED_TRACE(s.code);
    std::ofstream(dir_ / "t.prj", std::ios::trunc)
        << SpatialReference::FromCode(s.code, s.kind).text();
    std::string info = Output(In("ogrinfo -so t.shp t 2>&1"));
    // The layer's own identifier closes the tool's description of its reference.
    std::string id = "ID[\"EPSG\"," + std::to_string(s.code) + "]]";
    EXPECT_NE(info.rfind(id), std::string::npos) << info;
  }
}

}  // namespace
