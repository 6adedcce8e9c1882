// Throughput of the paged B-tree and the record file with record-id index: bulk loads of integer
// and text keys, point and range searches, and reading records by id. The bulk load of 10,000,000
// integer keys also runs as a whole process beside the limit (std::sort of the same pairs and one
// write of them) and beside GDAL's OpenFileGDB tools building the same attribute index (timed
// apart from importing the table; ogrinfo -where for the searches), with peak resident sizes and a
// summary table at the end. Everything written is removed.
//
//   pagestore_btree_bench --job bulk N PATH    bulk loads N integer keys into the index PATH
//   pagestore_btree_bench --job limit N PATH   sorts the N pairs with std::sort and writes them
#include <benchmark/benchmark.h>

#include <algorithm>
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

#include "bench_process.h"

using namespace pagestore;
namespace fs = std::filesystem;

namespace {

fs::path Scratch() { return bench::Scratch(); }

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

bool BulkLoad(const fs::path& path, int64_t n) {
  fs::remove(path);
  MTIndexNG index;
  if (index.Create(Wide(path).c_str(), MTDataTypeLong, 0) != S_OK) return false;
  index.StartBulkLoad(static_cast<int32_t>(n));
  for (int64_t i = 0; i < n; ++i) index.Insert(MTKey(IntKey(i)), static_cast<int32_t>(i + 1));
  const bool loaded = index.FinishBulkLoad(false) == S_OK;
  return index.Close() == S_OK && loaded;
}

// The limit of a bulk load: the same pairs sorted by std::sort and written at once.
bool SortAndWrite(const fs::path& path, int64_t n) {
  std::vector<std::pair<int32_t, int32_t>> pairs(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i)
    pairs[static_cast<size_t>(i)] = {IntKey(i), static_cast<int32_t>(i + 1)};
  std::sort(pairs.begin(), pairs.end());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(pairs.data()),
            static_cast<std::streamsize>(pairs.size() * sizeof pairs[0]));
  return static_cast<bool>(out);
}

void BM_BulkLoadIntegerKeys(benchmark::State& state) {
  const int64_t n = state.range(0);
  for (auto _ : state) {
    if (!BulkLoad(IntIndex(), n)) state.SkipWithError("bulk load");
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BulkLoadIntegerKeys)->Arg(10000000)->Unit(benchmark::kSecond)->Iterations(1);

// The bulk load and its limit as whole processes, side by side.
void WholeProcess(benchmark::State& state, const std::string& who) {
  const int64_t n = state.range(0);
  const fs::path out = Scratch() / (who + ".out");
  const std::vector<std::string> command = {
      bench::Self(), "--job", who == "ours" ? "bulk" : "limit", std::to_string(n), out.string()};
  std::vector<double> seconds;
  double peak = 0;
  for (auto _ : state) {
    const bench::ProcessRun run = bench::RunProcess(command);
    fs::remove(out);
    if (run.status != 0) {
      state.SkipWithError("the job failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    seconds.push_back(run.seconds);
    peak = std::max(peak, run.peakMegabytes);
  }
  state.counters["peak_MB"] = peak;
  bench::Summary::Get().Add("bulk load " + std::to_string(n) + " integer keys", who, seconds, peak);
}
BENCHMARK_CAPTURE(WholeProcess, ours, std::string("ours"))
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(WholeProcess, limit_std_sort_and_write, std::string("limit"))
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(3);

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
    const bench::ProcessRun index =
        bench::RunProcess({"ogrinfo", gdb.string(), "-sql", "CREATE INDEX idx_v ON t(v)"});
    state.SetIterationTime(load + index.seconds);
    state.counters["table s"] = load;
    state.counters["index s"] = index.seconds;
    state.counters["index peak_MB"] = index.peakMegabytes;
    bench::Summary::Get().Add("bulk load " + std::to_string(n) + " integer keys", "gdal index",
                              {index.seconds}, index.peakMegabytes);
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
  if (argc == 5 && std::string(argv[1]) == "--job") {
    const int64_t n = std::atoll(argv[3]);
    if (std::string(argv[2]) == "bulk") return BulkLoad(argv[4], n) ? 0 : 2;
    if (std::string(argv[2]) == "limit") return SortAndWrite(argv[4], n) ? 0 : 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::Summary::Get().Print();
  return 0;
}
