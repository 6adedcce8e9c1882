#include <pagestore/shp_file.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>
#include <test_support/temp_registry.h>

#include <test_support/tools.h>

namespace pagestore {

using test_support::HaveTool;
using test_support::ReadAll;
using test_support::Shell;
constexpr auto* W = &test_support::Widen;

namespace {

// A shape in the public record layout: the type code, part starts and points (x, y, z, m).
struct Shape {
  int type = 0;
  std::vector<int32_t> parts;
  std::vector<std::array<double, 4>> points;
  bool operator==(const Shape&) const = default;
};

bool HasZ(int t) { return t == 11 || t == 13 || t == 15 || t == 18; }
bool HasM(int t) { return HasZ(t) || t == 21 || t == 23 || t == 25 || t == 28; }
int Kind(int t) { return t % 10; }  // 1 point, 3 line, 5 polygon, 8 multipoint

void Put(std::vector<uint8_t>& b, const void* p, size_t n) {
  const auto* c = static_cast<const uint8_t*>(p);
  b.insert(b.end(), c, c + n);
}
void PutI(std::vector<uint8_t>& b, int32_t v) { Put(b, &v, 4); }
void PutD(std::vector<uint8_t>& b, double v) { Put(b, &v, 8); }

std::vector<uint8_t> Encode(const Shape& s) {
  std::vector<uint8_t> b;
  PutI(b, s.type);
  if (s.type == 0) return b;
  const int c = HasZ(s.type) ? 2 : HasM(s.type) ? 3 : -1;  // coordinate holding m
  if (Kind(s.type) == 1) {
    PutD(b, s.points[0][0]);
    PutD(b, s.points[0][1]);
    if (HasZ(s.type)) PutD(b, s.points[0][2]);
    if (HasM(s.type)) PutD(b, s.points[0][3]);
    return b;
  }
  auto range = [&](int k, double& lo, double& hi) {
    lo = hi = s.points[0][k];
    for (auto& p : s.points) lo = std::min(lo, p[k]), hi = std::max(hi, p[k]);
  };
  double x0, x1, y0, y1;
  range(0, x0, x1);
  range(1, y0, y1);
  PutD(b, x0), PutD(b, y0), PutD(b, x1), PutD(b, y1);
  if (Kind(s.type) != 8) PutI(b, static_cast<int32_t>(s.parts.size()));
  PutI(b, static_cast<int32_t>(s.points.size()));
  if (Kind(s.type) != 8)
    for (int32_t p : s.parts) PutI(b, p);
  for (auto& p : s.points) PutD(b, p[0]), PutD(b, p[1]);
  for (int k : {2, 3}) {
    if ((k == 2 && !HasZ(s.type)) || (k == 3 && !HasM(s.type))) continue;
    double lo, hi;
    range(k, lo, hi);
    PutD(b, lo), PutD(b, hi);
    for (auto& p : s.points) PutD(b, p[k]);
  }
  (void)c;
  return b;
}

Shape Decode(const uint8_t* b, size_t n) {
  Shape s;
  auto I = [&](size_t at) {
    int32_t v = 0;
    if (at + 4 <= n) std::memcpy(&v, b + at, 4);
    return v;
  };
  auto D = [&](size_t at) {
    double v = 0;
    if (at + 8 <= n) std::memcpy(&v, b + at, 8);
    return v;
  };
  s.type = I(0);
  if (s.type == 0) return s;
  if (Kind(s.type) == 1) {
    std::array<double, 4> p{D(4), D(12), 0, 0};
    size_t at = 20;
    if (HasZ(s.type)) p[2] = D(at), at += 8;
    if (HasM(s.type)) p[3] = D(at);
    s.points.push_back(p);
    return s;
  }
  const bool multi = Kind(s.type) == 8;
  const int parts = multi ? 0 : I(36);
  const int count = multi ? I(36) : I(40);
  size_t at = multi ? 40 : 44;
  for (int i = 0; i < parts; ++i, at += 4) s.parts.push_back(I(at));
  for (int i = 0; i < count; ++i, at += 16) s.points.push_back({D(at), D(at + 8), 0, 0});
  for (int k : {2, 3}) {
    if ((k == 2 && !HasZ(s.type)) || (k == 3 && !HasM(s.type))) continue;
    at += 16;
    for (int i = 0; i < count; ++i, at += 8) s.points[i][k] = D(at);
  }
  return s;
}

// One shape per case: the tool's type name, shpadd's flag and coordinates, and the same shape.
struct ToolCase {
  const char* typeName;
  const char* flag;
  const char* coordinates;
  Shape shape;
};

std::vector<ToolCase> ToolCases() {
  return {
      {"point", "", "1.5 -2", {1, {}, {{1.5, -2, 0, 0}}}},
      {"arc",
       "",
       "0 0 1 1 2 0 + 5 5 6 6",
       {3, {0, 3}, {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}, {5, 5, 0, 0}, {6, 6, 0, 0}}}},
      {"polygon",
       "",
       "0 0 0 1 1 1 0 0",
       {5, {0}, {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}}}},
      {"multipoint", "", "3 4 5 6", {8, {}, {{3, 4, 0, 0}, {5, 6, 0, 0}}}},
      {"pointz", "-zm", "1 2 3 4", {11, {}, {{1, 2, 3, 4}}}},
      {"arcz", "-zm", "1 2 3 4 5 6 7 8", {13, {0}, {{1, 2, 3, 4}, {5, 6, 7, 8}}}},
      {"polygonz",
       "-zm",
       "0 0 1 9 0 1 2 9 1 1 3 9 0 0 1 9",
       {15, {0}, {{0, 0, 1, 9}, {0, 1, 2, 9}, {1, 1, 3, 9}, {0, 0, 1, 9}}}},
      {"multipointz", "-zm", "1 2 3 4 5 6 7 8", {18, {}, {{1, 2, 3, 4}, {5, 6, 7, 8}}}},
      {"pointm", "-m", "1 2 3", {21, {}, {{1, 2, 0, 3}}}},
      {"arcm", "-m", "1 2 3 4 5 6", {23, {0}, {{1, 2, 0, 3}, {4, 5, 0, 6}}}},
      {"polygonm",
       "-m",
       "0 0 1 1 0 2 0 0 3 0 0 1",
       {25, {0}, {{0, 0, 0, 1}, {1, 0, 0, 2}, {0, 0, 0, 3}, {0, 0, 0, 1}}}},
      {"multipointm", "-m", "7 8 9", {28, {}, {{7, 8, 0, 9}}}},
  };
}

std::string Shp(const std::string& base) { return base + ".shp"; }

}  // namespace

TEST(ShpFile, CreateWithoutExtentWritesEmptyBox) {
  test_support::TempFolder dir;
  const std::string base = dir.path() + "/empty";
  {
    ShpFile f(W(Shp(base)));
    ASSERT_TRUE(f.Create(ShpFile::ovixShapePoint, nullptr));
  }
  ShpFile f(W(Shp(base)));
  ASSERT_TRUE(f.Open(true, false, false));
  EXPECT_EQ(f.GetVersion(), 1000);
  EXPECT_EQ(f.GetNumRecords(), 0);
  const auto e = f.GetExtent();
  EXPECT_EQ(std::vector<double>({e.xmin, e.ymin, e.xmax, e.ymax}),
            std::vector<double>({0, 0, -1, -1}));
  EXPECT_EQ(f.GetZExtent().zmax, 0);
  EXPECT_EQ(f.GetMExtent().mmin, 0);
  if (HaveTool("shpdump")) {
    const std::string out = Shell("timeout 20 shpdump " + Shp(base));
    EXPECT_NE(out.find("# of Shapes: 0"), std::string::npos) << out;
    EXPECT_NE(out.find("to  (-1,-1,0,0)"), std::string::npos) << out;
  }
}

TEST(ShpFile, ToolWrittenShapesReadBack) {
  if (!HaveTool("shpcreate") || !HaveTool("shpadd")) GTEST_SKIP() << "shapelib tools missing";
  test_support::TempFolder dir;
  for (const auto& c : ToolCases()) {
    const std::string base = dir.path() + "/" + c.typeName;
    int rc = 0;
    Shell("timeout 20 shpcreate " + base + " " + c.typeName, &rc);
    ASSERT_EQ(rc, 0) << c.typeName;
    Shell(std::string("timeout 20 shpadd ") + base + " " + c.flag + " " + c.coordinates, &rc);
    ASSERT_EQ(rc, 0) << c.typeName;
    Shell("timeout 20 shpadd " + base, &rc);  // a null shape
    ShpFile f(W(Shp(base)));
    ASSERT_TRUE(f.Open(true, true, false)) << c.typeName;
    EXPECT_EQ(f.GetShapeType(), c.shape.type);
    ASSERT_EQ(f.GetNumRecords(), 2);
    int length = 0;
    const uint8_t* p = f.ReadRecord(0, length);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Decode(p, length), c.shape) << c.typeName;
    p = f.ReadRecord(1, length);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(Decode(p, length).type, 0);
    // The same through a mapping.
    ShpFile m(W(Shp(base)));
    ASSERT_TRUE(m.Open(true, true, true));
    const uint8_t* q = nullptr;
    ASSERT_TRUE(m.GetRecordMemory(0, q));
    EXPECT_EQ(Decode(q, m.GetRecordLength(0)), c.shape);
  }
}

// Our files give the tool the same listing as the tool's own files with the same shapes.
TEST(ShpFile, OurShapesReadByTool) {
  if (!HaveTool("shpcreate") || !HaveTool("shpdump")) GTEST_SKIP() << "shapelib tools missing";
  test_support::TempFolder dir;
  for (const auto& c : ToolCases()) {
    const std::string theirs = dir.path() + "/t_" + c.typeName;
    const std::string ours = dir.path() + "/o_" + c.typeName;
    Shell("timeout 20 shpcreate " + theirs + " " + c.typeName);
    Shell(std::string("timeout 20 shpadd ") + theirs + " " + c.flag + " " + c.coordinates);
    Shell("timeout 20 shpadd " + theirs);
    Shell(std::string("timeout 20 shpadd ") + theirs + " " + c.flag + " " + c.coordinates);
    {
      ShpFile t(W(Shp(theirs)));
      ASSERT_TRUE(t.Open(true, true, false));
      ShpFile f(W(Shp(ours)));
      const auto e = t.GetExtent();
      ASSERT_TRUE(f.Create(c.shape.type, &e));
      f.SetZExtent(t.GetZExtent(), false);
      f.SetMExtent(t.GetMExtent(), false);
      const auto bytes = Encode(c.shape);
      ASSERT_TRUE(f.InsertRecord(bytes.data(), static_cast<int>(bytes.size())));
      ASSERT_TRUE(f.InsertRecord(nullptr, 0));
      ASSERT_TRUE(f.InsertRecord(bytes.data(), static_cast<int>(bytes.size())));
      EXPECT_EQ(f.GetNumRecords(), 3);
    }
    const std::string expected = Shell("timeout 20 shpdump " + Shp(theirs));
    const std::string actual = Shell("timeout 20 shpdump " + Shp(ours));
    EXPECT_NE(expected.find("# of Shapes: 3"), std::string::npos);
    EXPECT_EQ(actual, expected) << c.typeName;
    EXPECT_EQ(ReadAll(ours + ".shx"), ReadAll(theirs + ".shx")) << c.typeName;
  }
}

TEST(ShpFile, DeletionsCommitAndRenumber) {
  test_support::TempFolder dir;
  const std::string base = dir.path() + "/del";
  {
    ShpFile f(W(Shp(base)));
    ASSERT_TRUE(f.Create(ShpFile::ovixShapePoint, nullptr));
    for (int i = 0; i < 10; ++i) {
      const auto bytes = Encode({1, {}, {{double(i), double(i), 0, 0}}});
      ASSERT_TRUE(f.InsertRecord(bytes.data(), static_cast<int>(bytes.size())));
    }
    const ShpFile::DOUBLERECT box{0, 0, 9, 9};
    ASSERT_TRUE(f.SetExtent(box, false));
    ASSERT_TRUE(f.DeleteRecord(3));
    int length = -1;
    EXPECT_EQ(f.ReadRecord(3, length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(f.IsRecordDeleted(3));
    ASSERT_TRUE(f.CommitChanges());
  }
  ShpFile f(W(Shp(base)));
  ASSERT_TRUE(f.Open(true, false, false));
  ASSERT_EQ(f.GetNumRecords(), 9);
  int length = 0;
  const uint8_t* p = f.ReadRecord(3, length);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Decode(p, length).points[0][0], 4.0);
  if (HaveTool("shpdump")) {
    const std::string out = Shell("timeout 20 shpdump " + Shp(base));
    EXPECT_NE(out.find("# of Shapes: 9"), std::string::npos);
    EXPECT_NE(out.find("Shape:3 (Point)  nVertices=1, nParts=0\n  Bounds:(4,4, 0)"),
              std::string::npos)
        << out;
  }
}

TEST(ShpFile, ReopenWithSameFlagsKeepsState) {
  test_support::TempFolder dir;
  const std::string base = dir.path() + "/re";
  ShpFile f(W(Shp(base)));
  ASSERT_TRUE(f.Create(ShpFile::ovixShapePoint, nullptr));
  ASSERT_TRUE(f.Close());
  ASSERT_TRUE(f.Open(false, true, false));
  const auto bytes = Encode({1, {}, {{1, 1, 0, 0}}});
  ASSERT_TRUE(f.InsertRecord(bytes.data(), static_cast<int>(bytes.size())));
  // Same flags, other mapping flag: nothing is reopened, so the count taken at insert stays.
  ASSERT_TRUE(f.Open(false, true, true));
  EXPECT_EQ(f.GetNumRecords(), 1);
  // Read-only objects refuse writes but keep the projection text.
  ASSERT_TRUE(f.Open(true, true, false));
  EXPECT_FALSE(f.InsertRecord(bytes.data(), static_cast<int>(bytes.size())));
  EXPECT_FALSE(f.SetExtent({0, 0, 1, 1}, true));
  EXPECT_TRUE(f.SetProjectionString(L"GEOGCS[]", false));
  EXPECT_EQ(f.GetProjectionString(), L"GEOGCS[]");
}

TEST(ShpFile, ProjectionFile) {
  test_support::TempFolder dir;
  const std::string base = dir.path() + "/prj";
  const std::wstring text = L"PROJCS[\"\u00c9tude\",GEOGCS[\"x\"]]";
  {
    ShpFile f(W(Shp(base)));
    ASSERT_TRUE(f.Create(ShpFile::ovixShapePoint, nullptr));
    ASSERT_TRUE(f.SetProjectionString(text, false));
  }
  const auto bytes = ReadAll(base + ".prj");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "PROJCS[\"\xc3\x89tude\",GEOGCS[\"x\"]]");
  ShpFile f(W(Shp(base)));
  ASSERT_TRUE(f.Open(false, false, false));
  EXPECT_EQ(f.GetProjectionString(), text);
  // The unknown coordinate system deletes the file; with no file left the write fails and
  // stays pending.
  const std::wstring unknown = L"{B286C06B-0879-11D2-AACA-00C04FA33C20}";
  EXPECT_TRUE(ShpFile::IsUnknownCoordinateSystem(unknown));
  EXPECT_FALSE(ShpFile::IsUnknownCoordinateSystem(L"{b286c06b-0879-11d2-aaca-00c04fa33c20}"));
  EXPECT_TRUE(f.SetProjectionString(unknown, true));
  EXPECT_TRUE(ReadAll(base + ".prj").empty());
  EXPECT_FALSE(f.SetProjectionString(unknown, true));
}

TEST(ShpFile, DeleteFileRemovesCompanionsButNotTable) {
  test_support::TempFolder dir;
  const std::string base = dir.path() + "/gone";
  {
    ShpFile f(W(Shp(base)));
    ASSERT_TRUE(f.Create(ShpFile::ovixShapePoint, nullptr));
  }
  for (const char* ext : {".sbn", ".sbx", ".prj", ".dbf"}) test_support::WriteAll(base + ext, {1});
  ShpFile f(W(Shp(base)));
  ASSERT_TRUE(f.DeleteFileW());
  EXPECT_EQ(Shell("ls " + dir.path()), "gone.dbf\n");
}

}  // namespace pagestore
