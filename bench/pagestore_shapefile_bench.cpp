// Reading and writing a 1,000,000-point shapefile with its dBASE table (numeric and text fields),
// beside the time that independent tools take for the same files on the same machine:
// shpdump and dbfdump for reading, ogr2ogr for reading and writing a copy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <pagestore/dbase.h>
#include <pagestore/shp_file.h>

namespace {

constexpr int kRecords = 1000000;

std::string Folder() {
  static const std::string folder = [] {
    std::string f = (std::filesystem::temp_directory_path() / "ovix-shp-bench").string();
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::vector<uint8_t> PointRecord(double x, double y) {
  std::vector<uint8_t> b(20);
  const int32_t type = 1;
  std::memcpy(b.data(), &type, 4);
  std::memcpy(b.data() + 4, &x, 8);
  std::memcpy(b.data() + 12, &y, 8);
  return b;
}

// Writes the shapefile and its table; answers false on any failure.
bool WriteFiles(const std::string& base) {
  std::filesystem::remove(base + ".dbf");
  pagestore::ShpFile shp(Wide(base + ".shp"));
  const pagestore::ShpFile::DOUBLERECT extent{0, 0, 1000, 1000};
  if (!shp.Create(pagestore::ShpFile::ovixShapePoint, &extent)) return false;
  pagestore::DBase table{String(Wide(base + ".dbf").c_str())};
  if (!table.Create(pagestore::CodePage::ovixCodePageANSI)) return false;
  StringArray names;
  names.Insert(L"ID");
  names.Insert(L"NAME");
  names.Insert(L"VALUE");
  const pagestore::DBase::ovixDataType types[] = {pagestore::DBase::ovixNumeric,
                                                  pagestore::DBase::ovixCharacter,
                                                  pagestore::DBase::ovixNumeric};
  const int widths[] = {9, 16, 12}, decimals[] = {0, 0, 3};
  if (!table.AddColumns(names, types, widths, decimals)) return false;
  if (!table.Open(false, false, pagestore::CodePage::ovixCodePageDefault)) return false;
  wchar_t name[32];
  for (int i = 0; i < kRecords; ++i) {
    const auto rec = PointRecord((i % 1000) * 1.0, (i / 1000) * 1.0);
    if (!shp.InsertRecord(rec.data(), static_cast<int>(rec.size()))) return false;
    if (!table.AddRecord()) return false;
    std::swprintf(name, 32, L"point %d", i);
    table.SetFieldInteger(0, i);
    table.SetFieldString(1, String(name));
    table.SetFieldDouble(2, i * 0.001);
  }
  return table.CommitChanges() && shp.CommitChanges();
}

const std::string& Prepared() {
  static const std::string base = [] {
    const std::string b = Folder() + "/points";
    if (!WriteFiles(b)) std::fprintf(stderr, "could not write %s\n", b.c_str());
    return b;
  }();
  return base;
}

void BM_WriteShapefileAndTable(benchmark::State& state) {
  const std::string base = Folder() + "/written";
  for (auto _ : state) {
    if (!WriteFiles(base)) state.SkipWithError("write failed");
  }
  state.counters["records/s"] = benchmark::Counter(
      static_cast<double>(kRecords) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ReadShapefileAndTable(benchmark::State& state) {
  const std::string& base = Prepared();
  const bool mapped = state.range(0) != 0;
  for (auto _ : state) {
    pagestore::ShpFile shp(Wide(base + ".shp"));
    pagestore::DBase table{String(Wide(base + ".dbf").c_str())};
    if (!shp.Open(true, true, mapped) ||
        !table.Open(true, true, pagestore::CodePage::ovixCodePageDefault)) {
      state.SkipWithError("open failed");
      break;
    }
    double sum = 0;
    size_t characters = 0;
    for (int i = 0; i < shp.GetNumRecords(); ++i) {
      int length = 0;
      const uint8_t* p = shp.ReadRecord(i, length);
      double x;
      if (p && length >= 20) {
        std::memcpy(&x, p + 4, 8);
        sum += x;
      }
      table.MoveTo(i);
      sum += table.GetFieldInteger(0) + table.GetFieldDouble(2);
      characters += static_cast<size_t>(table.GetFieldString(1).GetLength());
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(characters);
  }
  state.counters["records/s"] = benchmark::Counter(
      static_cast<double>(kRecords) * state.iterations(), benchmark::Counter::kIsRate);
}

// Runs an independent tool on the same files and times it as one iteration.
void RunTool(benchmark::State& state, const std::string& command) {
  Prepared();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const auto stop = std::chrono::steady_clock::now();
    if (rc != 0) state.SkipWithError(("tool failed: " + command).c_str());
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  state.counters["records/s"] = benchmark::Counter(
      static_cast<double>(kRecords) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_Tool_shpdump(benchmark::State& state) {
  RunTool(state, "shpdump " + Prepared() + ".shp > /dev/null");
}
void BM_Tool_dbfdump(benchmark::State& state) {
  RunTool(state, "dbfdump " + Prepared() + ".dbf > /dev/null");
}
void BM_Tool_ogr2ogr(benchmark::State& state) {
  // The tool picks its output driver from the ".shp" extension.
  RunTool(state, "rm -rf " + Folder() + "/ogr && mkdir -p " + Folder() + "/ogr && ogr2ogr " +
                     Folder() + "/ogr/points.shp " + Prepared() + ".shp > /dev/null 2>&1");
}

}  // namespace

BENCHMARK(BM_ReadShapefileAndTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteShapefileAndTable)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Tool_shpdump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Tool_dbfdump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Tool_ogr2ogr)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
