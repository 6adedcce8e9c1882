#include <pagestore/bin_index.h>
#include <pagestore/bin_index_builder.h>
#include <pagestore/file_io.h>
#include <pagestore/shp_file.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/module.h>
#include <random>
#include <sys/resource.h>
#include <recordkitlib/rec_num_set.h>
#include <test_support/build_paths.h>
#include <test_support/temp_registry.h>

#include <test_support/tools.h>

namespace pagestore {

using test_support::HaveTool;
using test_support::ReadAll;
using test_support::Shell;
constexpr auto* W = &test_support::Widen;

namespace {

int32_t BigWord(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>((uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) |
                              (uint32_t{b[at + 2]} << 8) | b[at + 3]);
}

// A polyline record of one segment from the box's lower left to its upper right corner (of zero
// length for a point box).
std::vector<uint8_t> ShapeRecord(const WKSEnvelope& e) {
  std::vector<uint8_t> b;
  auto i32 = [&](int32_t v) {
    b.insert(b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
  };
  auto f64 = [&](double v) {
    b.insert(b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 8);
  };
  i32(3), f64(e.XMin), f64(e.YMin), f64(e.XMax), f64(e.YMax), i32(1), i32(2), i32(0);
  f64(e.XMin), f64(e.YMin), f64(e.XMax), f64(e.YMax);
  return b;
}

bool Meets(const WKSEnvelope& a, const WKSEnvelope& b) {
  return a.XMin <= b.XMax && a.XMax >= b.XMin && a.YMin <= b.YMax && a.YMax >= b.YMin;
}

// Writes a shapefile of one-segment polylines with the given boxes, and its bin index leaving out
// the features whose numbers are listed.
void WriteShapesAndIndex(const std::string& base, const std::vector<WKSEnvelope>& boxes,
                         const std::vector<int>& leaveOut = {}) {
  WKSEnvelope extent{0, 0, -1, -1};
  for (size_t i = 0; i < boxes.size(); ++i) {
    const auto& e = boxes[i];
    if (i == 0) extent = e;
    extent = {std::min(extent.XMin, e.XMin), std::min(extent.YMin, e.YMin),
              std::max(extent.XMax, e.XMax), std::max(extent.YMax, e.YMax)};
  }
  {
    ShpFile shp(W(base + ".shp"));
    const ShpFile::DOUBLERECT box{extent.XMin, extent.YMin, extent.XMax, extent.YMax};
    ASSERT_TRUE(shp.Create(ShpFile::ovixShapePolyline, boxes.empty() ? nullptr : &box));
    for (const auto& e : boxes) {
      const auto rec = ShapeRecord(e);
      ASSERT_TRUE(shp.InsertRecord(rec.data(), static_cast<int>(rec.size())));
    }
  }
  BinIndexBuilder builder;
  ASSERT_TRUE(builder.Create(FileSystemPath(W(base + ".sbn").c_str()),
                             static_cast<int>(boxes.size()), extent));
  for (size_t i = 0; i < boxes.size(); ++i) {
    const int feature = static_cast<int>(i) + 1;
    if (std::find(leaveOut.begin(), leaveOut.end(), feature) != leaveOut.end()) continue;
    ASSERT_TRUE(builder.AddFeature(feature, boxes[i]));
  }
  ASSERT_TRUE(builder.Finish());
}

std::vector<WKSEnvelope> RandomBoxes(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> position(-1000, 1000), size(0, 1), big(0, 900);
  std::vector<WKSEnvelope> boxes;
  for (int i = 0; i < count; ++i) {
    const double x = position(random), y = position(random);
    // Most boxes are small; every fifth spans many bins; some are points.
    const double w = i % 5 == 0 ? big(random) : i % 3 == 0 ? 0.0 : size(random) * 20;
    const double h = i % 5 == 0 ? big(random) : i % 3 == 0 ? 0.0 : size(random) * 20;
    boxes.push_back({x, y, std::min(x + w, 1000.0), std::min(y + h, 1000.0)});
  }
  return boxes;
}

}  // namespace

TEST(BinIndexBuilder, TreeDepthAndBins) {
  test_support::TempFolder dir;
  const struct {
    int features, levels;
  } depths[] = {{0, 2},    {24, 2},       {25, 3},       {56, 3},       {57, 4},
                {1000, 7}, {2097144, 18}, {2097145, 19}, {50000000, 19}};
  for (const auto& d : depths) {
    BinIndexBuilder b;
    ASSERT_TRUE(b.Create(FileSystemPath(W(dir.path() + "/d.sbn").c_str()), d.features,
                         WKSEnvelope{0, 0, 256, 256}));
    EXPECT_EQ(b.GetLevels(), d.levels) << d.features;
  }
  BinIndexBuilder b;
  ASSERT_TRUE(
      b.Create(FileSystemPath(W(dir.path() + "/b.sbn").c_str()), 25, WKSEnvelope{0, 0, 256, 256}));
  const struct {
    BinIndexBuilder::IntBox box;
    int bin;
  } bins[] = {{{100, 10, 150, 20}, 1},    // spans the middle in x
              {{129, 10, 140, 20}, 5},    // right half, then lower half in y
              {{129, 200, 140, 210}, 4},  // right half, upper half
              {{10, 10, 128, 20}, 7},     // left half (maximum on the line), lower
              {{10, 100, 20, 200}, 3}};   // left half, spans the middle in y
  for (const auto& c : bins) EXPECT_EQ(b.FindBin(c.box), c.bin);
}

TEST(BinIndexBuilder, FoldsSparseBinsAndWritesRecords) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/f.sbn";
  // 25 features give a 3-level tree. Bin 3 (left half) gets 3 features, its children 6 and 7 get
  // 2 and 3; bin 2 (right half) gets 17 features that stay.
  std::vector<std::pair<int, WKSEnvelope>> features;
  int n = 0;
  for (int i = 0; i < 3; ++i) features.push_back({++n, {10, 100, 20, 200}});     // bin 3
  for (int i = 0; i < 2; ++i) features.push_back({++n, {10, 200, 20, 210}});     // bin 6
  for (int i = 0; i < 3; ++i) features.push_back({++n, {10, 10, 20, 20}});       // bin 7
  for (int i = 0; i < 17; ++i) features.push_back({++n, {200, 100, 210, 200}});  // bin 2
  BinIndexBuilder b;
  ASSERT_TRUE(b.Create(FileSystemPath(W(path).c_str()), n, WKSEnvelope{0, 0, 255, 255}));
  // Added in reverse: the sort puts them in order.
  for (auto it = features.rbegin(); it != features.rend(); ++it)
    ASSERT_TRUE(b.AddFeature(it->first, it->second));
  EXPECT_TRUE(b.AddFeature(99, WKSEnvelope{0, 0, -1, -1}));  // empty: nothing added
  ASSERT_TRUE(b.Finish());

  const auto sbn = ReadAll(path);
  const auto sbx = ReadAll(dir.path() + "/f.sbx");
  EXPECT_EQ(BigWord(sbn, 0), 9994);
  EXPECT_EQ(BigWord(sbn, 4), -400);
  EXPECT_EQ(BigWord(sbn, 24) * 2, static_cast<int32_t>(sbn.size()));
  EXPECT_EQ(BigWord(sbx, 24) * 2, static_cast<int32_t>(sbx.size()));
  EXPECT_EQ(BigWord(sbn, 28), 25);
  // The bin map ends at bin 3: (-1, 0) for bin 1, bin 2 at record 2, bin 3 at record 3.
  ASSERT_EQ(BigWord(sbn, 104), 12);  // content length in 16-bit words
  EXPECT_EQ(std::vector<int32_t>({BigWord(sbn, 108), BigWord(sbn, 112), BigWord(sbn, 116),
                                  BigWord(sbn, 120), BigWord(sbn, 124), BigWord(sbn, 128)}),
            std::vector<int32_t>({-1, 0, 2, 17, 3, 8}));
  // Bin 3's record: its own features, then bin 6's, then bin 7's, each in number order.
  VFile f(W(path));
  ASSERT_TRUE(f.Open(VFile::ReadOnly, VFile::Indexed, false, false));
  ASSERT_EQ(f.GetNumRecs(), 3);
  std::vector<uint8_t> rec(f.GetRecordLength(2));
  ASSERT_EQ(rec.size(), 64u);
  ASSERT_TRUE(f.ReadRecord(2, rec.data(), rec.size()));
  std::vector<int32_t> order;
  for (size_t i = 0; i < 8; ++i) order.push_back(BigWord(rec, i * 8 + 4));
  EXPECT_EQ(order, std::vector<int32_t>({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(BinIndexBuilder, LargeBinSpansRecordsOfAHundred) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/l.sbn";
  BinIndexBuilder b;
  ASSERT_TRUE(b.Create(FileSystemPath(W(path).c_str()), 250, WKSEnvelope{0, 0, 100, 100}));
  for (int i = 1; i <= 250; ++i)
    ASSERT_TRUE(b.AddFeature(i, WKSEnvelope{10, 10, 90, 90}));  // all in bin 1
  ASSERT_TRUE(b.Finish());
  VFile f(W(path));
  ASSERT_TRUE(f.Open(VFile::ReadOnly, VFile::Indexed, false, false));
  ASSERT_EQ(f.GetNumRecs(), 4);
  EXPECT_EQ(f.GetRecordLength(0), 8);
  EXPECT_EQ(f.GetRecordLength(1), 800);
  EXPECT_EQ(f.GetRecordLength(2), 800);
  EXPECT_EQ(f.GetRecordLength(3), 400);
  f.Close();
  BinIndex index(FileSystemPath(W(path).c_str()));
  recordkitlib::RecNumSet set;
  EXPECT_EQ(index.Search(WKSEnvelope{50, 50, 51, 51}, &set), 250);
  EXPECT_EQ(set.Count(), 250);
}

// A limit on the size of files this process may write makes the writes of Finish fail; the
// builder then deletes the half-written pair instead of leaving a damaged index beside the shapes.
TEST(BinIndexBuilder, AFailedFinishLeavesNoFiles) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/x.sbn";
  BinIndexBuilder b;
  ASSERT_TRUE(b.Create(FileSystemPath(W(path).c_str()), 2000, WKSEnvelope{0, 0, 100, 100}));
  for (int i = 1; i <= 2000; ++i)
    ASSERT_TRUE(b.AddFeature(i, WKSEnvelope{10, 10, 90, 90}));  // 20 records of 800 bytes
  ASSERT_TRUE(PathExists(W(path)));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  void (*signal_before)(int) = std::signal(SIGXFSZ, SIG_IGN);  // a write past it fails instead
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool finished = b.Finish();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  std::signal(SIGXFSZ, signal_before);
  EXPECT_FALSE(finished);
  EXPECT_FALSE(PathExists(W(path)));
  EXPECT_FALSE(PathExists(W(dir.path() + "/x.sbx")));
}

TEST(BinIndex, SearchCases) {
  test_support::TempFolder dir;
  BinIndex missing(FileSystemPath(W(dir.path() + "/none.sbn").c_str()));
  recordkitlib::RecNumSet set;
  EXPECT_EQ(missing.Search(WKSEnvelope{0, 0, 1, 1}, &set), -1);
  EXPECT_FALSE(BinIndex::IndexExists(FileSystemPath(W(dir.path() + "/none.sbn").c_str())));

  const std::string empty = dir.path() + "/empty";
  WriteShapesAndIndex(empty, {});
  BinIndex none(FileSystemPath(W(empty + ".sbn").c_str()));
  EXPECT_EQ(none.Search(WKSEnvelope{-10, -10, 10, 10}, &set), 0);
  EXPECT_EQ(set.Count(), 0);

  const std::string base = dir.path() + "/s";
  // Ten 10 x 10 boxes along the diagonal of a 0..100 extent.
  std::vector<WKSEnvelope> boxes;
  for (int i = 0; i < 10; ++i) boxes.push_back({i * 10.0, i * 10.0, i * 10.0 + 10, i * 10.0 + 10});
  WriteShapesAndIndex(base, boxes);
  ASSERT_TRUE(BinIndex::IndexExists(FileSystemPath(W(base + ".sbn").c_str())));
  BinIndex index(FileSystemPath(W(base + ".sbn").c_str()));
  const struct {
    WKSEnvelope window;
    int count;
    std::vector<int> must;
  } cases[] = {{{-50, -50, 150, 150}, 10, {1, 10}},  // covers the extent: no bin is read
               {{200, 200, 300, 300}, 0, {}},        // beside the extent
               {{-50, 42, 45, 48}, -1, {5}},         // sticks out on one side
               {{0, 0, 0.5, 0.5}, -1, {1}}};
  for (const auto& c : cases) {
    recordkitlib::RecNumSet found;
    found.Add(1000);  // results are added to what the set holds
    const int count = index.Search(c.window, &found);
    if (c.count >= 0) {
      EXPECT_EQ(count, c.count);
    }
    EXPECT_EQ(found.Count(), count + 1);
    for (int m : c.must) EXPECT_TRUE(found.Contains(m)) << m;
  }
  // Grid boxes that only touch meet.
  EXPECT_TRUE(BinIndex::IsOver({0, 0, 10, 10}, {10, 10, 20, 20}));
  EXPECT_FALSE(BinIndex::IsOver({0, 0, 10, 10}, {11, 0, 20, 10}));
  EXPECT_TRUE(BinIndex::IsOver({0, 0, 255, 255}, {3, 3, 4, 4}));
  ASSERT_TRUE(BinIndex::DeleteIndex(FileSystemPath(W(base + ".sbn").c_str())));
  EXPECT_TRUE(ReadAll(base + ".sbx").empty());
}

// Candidates always include every feature whose box meets the window.
TEST(BinIndex, SearchFindsEveryMeetingFeature) {
  test_support::TempFolder dir;
  for (int count : {1, 24, 25, 1000}) {
    const std::string base = dir.path() + "/r" + std::to_string(count);
    const auto boxes = RandomBoxes(count, static_cast<unsigned>(count));
    WriteShapesAndIndex(base, boxes);
    BinIndex index(FileSystemPath(W(base + ".sbn").c_str()));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> position(-1100, 1100), size(0, 400);
    for (int w = 0; w < 200; ++w) {
      const double x = position(random), y = position(random);
      const WKSEnvelope window{x, y, x + size(random), y + size(random)};
      recordkitlib::RecNumSet found;
      ASSERT_GE(index.Search(window, &found), 0);
      for (int i = 0; i < count; ++i) {
        if (Meets(boxes[i], window)) {
          ASSERT_TRUE(found.Contains(i + 1)) << count << " feature " << i + 1;
        }
      }
    }
  }
}

TEST(BinIndex, DamagedIndexReadsOnlyWhatIsThere) {
  test_support::TempFolder dir;
  const std::string base = dir.path() + "/d";
  WriteShapesAndIndex(base, RandomBoxes(300, 3));
  auto sbn = ReadAll(base + ".sbn");
  // A bin claiming far more features than its records hold, and a map with a torn entry.
  for (size_t at = 108; at + 8 <= 100 + 8 + static_cast<size_t>(BigWord(sbn, 104)); at += 8)
    if (BigWord(sbn, at + 4) > 0) sbn[at + 4] = 0x7F;
  // A feature count that the file could never list.
  sbn[28] = 0x7F, sbn[29] = sbn[30] = sbn[31] = 0xFF;
  test_support::WriteAll(base + ".sbn", sbn);
  BinIndex index(FileSystemPath(W(base + ".sbn").c_str()));
  recordkitlib::RecNumSet found;
  EXPECT_GE(index.Search(WKSEnvelope{-100, -100, 100, 100}, &found), 0);
  // The whole extent is answered from the bins, not from the count.
  recordkitlib::RecNumSet all;
  const int count = index.Search(WKSEnvelope{-1e6, -1e6, 1e6, 1e6}, &all);
  // The inflated bins read on to the end of the file, so entries may be met more than once.
  EXPECT_GE(count, 300);
  EXPECT_EQ(all.Count(), 300);
}

// The tool's feature count for a window.
int ToolCount(const std::string& shp, const std::string& layer, const WKSEnvelope& w) {
  char spat[200];
  std::snprintf(spat, sizeof spat, " -spat %.6f %.6f %.6f %.6f", w.XMin, w.YMin, w.XMax, w.YMax);
  const std::string out = Shell("timeout 60 ogrinfo -ro -so " + shp + " " + layer + spat);
  const size_t at = out.find("Feature Count: ");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 15);
}

// Copies the shapefile without its index under another name, for the tool's full scan.
void CopyWithoutIndex(const std::string& from, const std::string& to) {
  for (const char* ext : {".shp", ".shx"}) test_support::WriteAll(to + ext, ReadAll(from + ext));
}

// The tool uses our index: its counts with the index equal its full scan without it, and an index
// without one feature loses exactly that feature.
TEST(BinIndex, ToolUsesOurIndex) {
  if (!HaveTool("ogrinfo")) GTEST_SKIP() << "gdal tools missing";
  test_support::TempFolder dir;
  for (int count : {0, 1, 24, 25, 1000}) {
    const std::string name = "t" + std::to_string(count);
    const std::string base = dir.path() + "/" + name;
    const auto boxes = RandomBoxes(count, 11u + static_cast<unsigned>(count));
    WriteShapesAndIndex(base, boxes);
    CopyWithoutIndex(base, dir.path() + "/scan");
    std::mt19937 random(5);
    std::uniform_real_distribution<double> position(-1100, 1000), size(10, 500);
    for (int w = 0; w < 12; ++w) {
      const double x = position(random), y = position(random);
      const WKSEnvelope window{x, y, x + size(random), y + size(random)};
      const int scanned = ToolCount(dir.path() + "/scan.shp", "scan", window);
      ASSERT_GE(scanned, 0);
      EXPECT_EQ(ToolCount(base + ".shp", name, window), scanned) << count << " window " << w;
    }
    if (count >= 24) {
      const std::string debug = Shell(
          "CPL_DEBUG=ON timeout 60 ogrinfo -ro -q " + base + ".shp " + name + " -spat 0 0 10 10",
          nullptr, true);
      EXPECT_NE(debug.find("Used spatial index"), std::string::npos) << debug;
    }
  }
  const std::string full = dir.path() + "/full", missing = dir.path() + "/miss";
  const auto boxes = RandomBoxes(200, 99);
  WriteShapesAndIndex(full, boxes);
  WriteShapesAndIndex(missing, boxes, {17});
  const WKSEnvelope& b = boxes[16];
  const WKSEnvelope window{b.XMin - 1, b.YMin - 1, b.XMax + 1, b.YMax + 1};
  const int all = ToolCount(full + ".shp", "full", window);
  ASSERT_GT(all, 0);
  EXPECT_EQ(ToolCount(missing + ".shp", "miss", window), all - 1);
}

// Envelopes from the geometry library, created by class identifier, build and search the same
// index as plain rectangles.
TEST(BinIndex, EnvelopeObjects) {
  test_support::TempRegistry registry;
  const std::wstring library = test_support::Widen(test_support::LibraryPath("ovix_geometry"));
  HMODULE module = LoadLibraryW(library.c_str());
  ASSERT_NE(module, nullptr) << "the geometry library is built with the project";
  auto registerServer =
      reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "ovixDllRegisterServer"));
  ASSERT_NE(registerServer, nullptr);
  ASSERT_EQ(registerServer(), S_OK);
  FreeLibrary(module);
  auto envelope = [](double xmin, double ymin, double xmax, double ymax) {
    ComPtr<IEnvelope> e;
    EXPECT_EQ(CoCreateInstance(CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER, IidOf<IEnvelope>(),
                               e.put_void()),
              S_OK);
    if (e && xmin <= xmax) {
      EXPECT_EQ(e->PutCoords(xmin, ymin, xmax, ymax), S_OK);
    }
    return e;
  };
  {
    test_support::TempFolder dir;
    const auto boxes = RandomBoxes(300, 21);
    const std::string path = dir.path() + "/e.sbn";
    BinIndexBuilder builder;
    ASSERT_TRUE(builder.Create(FileSystemPath(W(path).c_str()), 301,
                               envelope(-1000, -1000, 1000, 1000).get()));
    for (size_t i = 0; i < boxes.size(); ++i) {
      const auto& b = boxes[i];
      ASSERT_TRUE(builder.AddFeature(static_cast<int>(i) + 1,
                                     envelope(b.XMin, b.YMin, b.XMax, b.YMax).get()));
    }
    EXPECT_TRUE(builder.AddFeature(301, envelope(1, 1, 0, 0).get()));  // empty: left out
    ASSERT_TRUE(builder.Finish());
    BinIndex index(FileSystemPath(W(path).c_str()));
    const WKSEnvelope window{-200, -300, 250, 100};
    recordkitlib::RecNumSet byObject, byRectangle;
    const int count =
        index.Search(envelope(window.XMin, window.YMin, window.XMax, window.YMax).get(), &byObject);
    EXPECT_EQ(count, index.Search(window, &byRectangle));
    EXPECT_GT(count, 0);
    for (int n = byRectangle.Next(0); n > 0; n = byRectangle.Next(n))
      EXPECT_TRUE(byObject.Contains(n));
    EXPECT_FALSE(byObject.Contains(301));
    recordkitlib::RecNumSet none;
    EXPECT_EQ(index.Search(envelope(1, 1, 0, 0).get(), &none), 0);
  }
  CoFreeUnusedLibraries();
}

}  // namespace pagestore
