// Throughput of the paged B-tree and the record file with record-id index: bulk loads of integer
// and text keys, point and range searches, and reading records by id. The same work done by GDAL's
// OpenFileGDB tools (ogr2ogr building a table with an attribute index, ogrinfo -where) is timed
// beside it when the tools are installed, for comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <pagestore/mt_index.h>
#include <pagestore/vfile_ng.h>
#include <recordkitlib/rec_num_set.h>

using namespace pagestore;
namespace fs = std::filesystem;

namespace {

fs::path Scratch() {
  static fs::path dir = [] {
    fs::path p = fs::temp_directory_path() / ("ovix-bench-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return dir;
}

std::wstring Wide(const fs::path& p) { return p.wstring(); }

int32_t IntKey(int64_t i) { return static_cast<int32_t>((i * 2654435761u) % 100000000); }
std::wstring TextKey(int64_t i) {
  wchar_t text[32];
  std::swprintf(text, 32, L"name%09lld", static_cast<long long>((i * 2654435761u) % 1000000000));
  return text;
}

// The index of 10,000,000 integer keys, built once and kept for the searches.
const fs::path& IntIndex() {
  static fs::path path = Scratch() / "int.atx";
  return path;
}

void BM_BulkLoadIntegerKeys(benchmark::State& state) {
  const int64_t n = state.range(0);
  for (auto _ : state) {
    fs::remove(IntIndex());
    MTIndexNG index;
    if (index.Create(Wide(IntIndex()).c_str(), MTDataTypeLong, 0) != S_OK)
      state.SkipWithError("create");
    index.StartBulkLoad(static_cast<int32_t>(n));
    for (int64_t i = 0; i < n; ++i) index.Insert(MTKey(IntKey(i)), static_cast<int32_t>(i + 1));
    if (index.FinishBulkLoad(false) != S_OK) state.SkipWithError("bulk load");
    index.Close();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BulkLoadIntegerKeys)->Arg(10000000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_BulkLoadTextKeys(benchmark::State& state) {
  const int64_t n = state.range(0);
  fs::path path = Scratch() / "text.atx";
  for (auto _ : state) {
    fs::remove(path);
    MTIndexNG index;
    if (index.Create(Wide(path).c_str(), MTDataTypeWString, 13) != S_OK)
      state.SkipWithError("create");
    index.StartBulkLoad(static_cast<int32_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      std::wstring key = TextKey(i);
      index.Insert(MTKey(key.c_str(), false), static_cast<int32_t>(i + 1));
    }
    if (index.FinishBulkLoad(false) != S_OK) state.SkipWithError("bulk load");
    index.Close();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BulkLoadTextKeys)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

VARIANT Long(int32_t v) {
  VARIANT out{};
  out.vt = VT_I4;
  out.lVal = v;
  return out;
}

void BM_PointSearch(benchmark::State& state) {
  MTIndexNG index;
  if (index.Open(Wide(IntIndex()).c_str(), mtfile::GenericRead, mtfile::ShareRead, nullptr,
                 mtfile::OpenExisting, 0, nullptr) != S_OK) {
    state.SkipWithError("run BM_BulkLoadIntegerKeys first");
    return;
  }
  std::mt19937_64 rng(1);
  int64_t found = 0;
  for (auto _ : state) {
    VARIANT v = Long(IntKey(static_cast<int64_t>(rng() % 10000000)));
    VARIANT* values[] = {&v};
    recordkitlib::RecNumSet ids;
    index.Search(values, 1, ovixSQLPredicateEQ, &ids);
    found += ids.Count();
  }
  state.counters["found"] = static_cast<double>(found);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointSearch);

void BM_RangeSearch(benchmark::State& state) {
  MTIndexNG index;
  if (index.Open(Wide(IntIndex()).c_str(), mtfile::GenericRead, mtfile::ShareRead, nullptr,
                 mtfile::OpenExisting, 0, nullptr) != S_OK) {
    state.SkipWithError("run BM_BulkLoadIntegerKeys first");
    return;
  }
  std::mt19937_64 rng(2);
  int64_t found = 0;
  for (auto _ : state) {
    int32_t low = static_cast<int32_t>(rng() % 99990000);
    VARIANT a = Long(low), b = Long(low + 1000);  // about 100 records
    VARIANT* values[] = {&a, &b};
    recordkitlib::RecNumSet ids;
    index.Search(values, 2, ovixSQLPredicateBetween, &ids);
    found += ids.Count();
  }
  state.counters["records per search"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RangeSearch);

// Reads every record of a table of n records by id: in id order (a table scan) or in random order.
void BM_ReadRecordsById(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool random = state.range(1) != 0;
  fs::path path = Scratch() / "a00000009.gdbtable";
  if (!fs::exists(path)) {
    VFileNG file(Wide(path).c_str());
    file.Create(VFileNG::ReadWrite, false, 5, false);
    std::vector<unsigned char> record(60, 'r');
    for (int i = 0; i < n; ++i) {
      int id;
      file.InsertRecord(record.data(), static_cast<int>(record.size()), &id);
    }
    file.Close(false);
  }
  VFileNG file(Wide(path).c_str());
  file.Open(VFileNG::ReadOnly, true, true);
  std::vector<unsigned char> buffer(256);
  std::mt19937 rng(3);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      int length;
      int id = random ? 1 + static_cast<int>(rng() % n) : 1 + i;
      if (!file.ReadRecord(id, buffer.data(), 256, &length)) state.SkipWithError("read");
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadRecordsById)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The tools on the same work: a table of n rows with an attribute index on an integer field, then
// a point query through the index.
bool HaveTool() { return std::system("command -v ogr2ogr >/dev/null 2>&1") == 0; }

double Seconds(const std::string& command) {
  auto start = std::chrono::steady_clock::now();
  int rc = std::system(command.c_str());
  (void)rc;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ToolBuildTableWithIndex(benchmark::State& state) {
  if (!HaveTool()) {
    state.SkipWithError("ogr2ogr not installed");
    return;
  }
  const int64_t n = state.range(0);
  fs::path csv = Scratch() / "rows.csv";
  {
    std::ofstream out(csv);
    out << "id,v\n";
    for (int64_t i = 0; i < n; ++i) out << i + 1 << "," << IntKey(i) << "\n";
  }
  fs::path gdb = Scratch() / "tool.gdb";
  for (auto _ : state) {
    fs::remove_all(gdb);
    double load = Seconds("ogr2ogr -f OpenFileGDB '" + gdb.string() + "' '" + csv.string() +
                          "' -nln t -oo AUTODETECT_TYPE=YES >/dev/null 2>&1");
    double index =
        Seconds("ogrinfo '" + gdb.string() + "' -sql 'CREATE INDEX idx_v ON t(v)' >/dev/null 2>&1");
    state.SetIterationTime(load + index);
    state.counters["table s"] = load;
    state.counters["index s"] = index;
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ToolBuildTableWithIndex)
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_ToolWhere(benchmark::State& state) {
  fs::path gdb = Scratch() / "tool.gdb";
  if (!HaveTool() || !fs::exists(gdb)) {
    state.SkipWithError("run BM_ToolBuildTableWithIndex first");
    return;
  }
  std::mt19937_64 rng(1);
  for (auto _ : state) {
    std::string where = "v = " + std::to_string(IntKey(static_cast<int64_t>(rng() % 10000000)));
    state.SetIterationTime(Seconds("ogrinfo -ro -q -al -where '" + where + "' '" + gdb.string() +
                                   "' >/dev/null 2>&1"));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToolWhere)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Scratch());
  return 0;
}
