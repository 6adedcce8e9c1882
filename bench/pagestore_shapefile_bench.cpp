// Reading and writing a shapefile of points with its dBASE table (an integer, a text and a
// decimal field), each run as a whole process beside peers doing the same work in the same run:
// small programs over shapelib's and GDAL's C APIs (reading every field, printing nothing; writing
// the same fields, GDAL also to a .gdb folder through its OpenFileGDB driver), and the limit,
// `cat` of the same files for reading and `cp` of them for writing. Every figure comes with the
// process's peak resident size, at 100,000 and 1,000,000 rows; a summary table ends the run, and
// everything written is removed.
//
//   pagestore_shapefile_bench --job write BASE ROWS   writes BASE.shp/.shx/.dbf
//   pagestore_shapefile_bench --job read BASE         reads every point and field of them
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <pagestore/dbase.h>
#include <pagestore/shp_file.h>

#include "bench_process.h"
#include "shapefile_rows.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Writes the shapefile and its table; false on any failure.
bool WriteFiles(const std::string& base, int rows) {
  fs::remove(base + ".dbf");
  pagestore::ShpFile shp(Wide(base + ".shp"));
  const pagestore::ShpFile::DOUBLERECT extent{0, 0, 999, (rows - 1) / 1000.0};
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
  char name[32];
  wchar_t wideName[32];
  uint8_t record[20];
  const int32_t pointType = 1;
  std::memcpy(record, &pointType, 4);
  for (int i = 0; i < rows; ++i) {
    const bench::ShapefileRow row = bench::ShapefileRowAt(i, name);
    std::memcpy(record + 4, &row.x, 8);
    std::memcpy(record + 12, &row.y, 8);
    if (!shp.InsertRecord(record, sizeof record)) return false;
    if (!table.AddRecord()) return false;
    size_t n = 0;
    for (; row.name[n]; ++n) wideName[n] = static_cast<wchar_t>(row.name[n]);
    wideName[n] = L'\0';
    table.SetFieldInteger(0, row.id);
    table.SetFieldString(1, String(wideName));
    table.SetFieldDouble(2, row.value);
  }
  return table.CommitChanges() && shp.CommitChanges();
}

// Reads every point and every field; false when the files do not open.
bool ReadFiles(const std::string& base) {
  pagestore::ShpFile shp(Wide(base + ".shp"));
  pagestore::DBase table{String(Wide(base + ".dbf").c_str())};
  if (!shp.Open(true, true, false) ||
      !table.Open(true, true, pagestore::CodePage::ovixCodePageDefault))
    return false;
  double sum = 0;
  size_t characters = 0;
  for (int i = 0; i < shp.GetNumRecords(); ++i) {
    int length = 0;
    const uint8_t* p = shp.ReadRecord(i, length);
    if (p && length >= 20) {
      double x, y;
      std::memcpy(&x, p + 4, 8);
      std::memcpy(&y, p + 12, 8);
      sum += x + y;
    }
    table.MoveTo(i);
    sum += table.GetFieldInteger(0) + table.GetFieldDouble(2);
    characters += static_cast<size_t>(table.GetFieldString(1).GetLength());
  }
  return sum >= 0 && characters > 0;
}

int Job(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[0], "write") == 0)
    return WriteFiles(argv[1], std::atoi(argv[2])) ? 0 : 2;
  if (argc == 2 && std::strcmp(argv[0], "read") == 0) return ReadFiles(argv[1]) ? 0 : 2;
  std::fprintf(stderr, "usage: --job write BASE ROWS | --job read BASE\n");
  return 1;
}

std::vector<std::string> Files(const std::string& base) {
  return {base + ".shp", base + ".shx", base + ".dbf"};
}

void RemoveOutputs(const std::string& base) {
  std::error_code ignored;
  for (const char* extension : {".shp", ".shx", ".dbf", ".cpg", ".prj", ".gdb"})
    fs::remove_all(base + extension, ignored);
}

// The input that every reader reads: our files of that many rows, written once.
const std::string& Input(int rows) {
  static std::map<int, std::string> bases;
  auto found = bases.find(rows);
  if (found != bases.end()) return found->second;
  const std::string base = bench::Scratch() + "/points" + std::to_string(rows);
  if (!WriteFiles(base, rows)) std::fprintf(stderr, "could not write %s\n", base.c_str());
  return bases[rows] = base;
}

// Runs the command as many times as the benchmark iterates, timing each whole process.
void Measure(benchmark::State& state, const std::string& work, const std::string& who,
             const std::vector<std::string>& command, const std::string& outputBase) {
  std::vector<double> seconds;
  double peak = 0;
  for (auto _ : state) {
    const bench::ProcessRun run = bench::RunProcess(command);
    if (!outputBase.empty()) RemoveOutputs(outputBase);
    if (run.status != 0) {
      state.SkipWithError((who + " failed").c_str());
      break;
    }
    state.SetIterationTime(run.seconds);
    seconds.push_back(run.seconds);
    peak = std::max(peak, run.peakMegabytes);
  }
  state.counters["peak_MB"] = peak;
  bench::Summary::Get().Add(work, who, seconds, peak);
}

std::string Peer(const char* name) { return bench::ProgramFolder() + "/" + name; }

void Read(benchmark::State& state, const std::string& who) {
  const int rows = static_cast<int>(state.range(0));
  const std::string& base = Input(rows);
  const std::string work = "read " + std::to_string(rows) + " rows";
  std::vector<std::string> command;
  if (who == "ours") {
    command = {bench::Self(), "--job", "read", base};
  } else if (who == "shapelib") {
    command = {Peer("shapelib_peer"), "read", base};
  } else if (who == "gdal") {
    command = {Peer("gdal_peer"), "read", base + ".shp"};
  } else {
    command = {"cat"};
    for (const std::string& f : Files(base)) command.push_back(f);
  }
  if (command[0].find('/') != std::string::npos && !fs::exists(command[0])) {
    state.SkipWithError("the peer program was not built");
    return;
  }
  Measure(state, work, who, command, "");
}

void Write(benchmark::State& state, const std::string& who) {
  const int rows = static_cast<int>(state.range(0));
  const std::string work = "write " + std::to_string(rows) + " rows";
  const std::string out = bench::Scratch() + "/written";
  std::vector<std::string> command;
  std::string outputBase = out;
  if (who == "ours") {
    command = {bench::Self(), "--job", "write", out, std::to_string(rows)};
  } else if (who == "shapelib") {
    command = {Peer("shapelib_peer"), "write", out, std::to_string(rows)};
  } else if (who == "gdal shp") {
    command = {Peer("gdal_peer"), "write", out + ".shp", std::to_string(rows)};
  } else if (who == "gdal gdb") {
    command = {Peer("gdal_peer"), "write", out + ".gdb", std::to_string(rows)};
  } else {
    // The limit: copying the bytes that we write.
    const std::string& base = Input(rows);
    const std::string folder = bench::Scratch() + "/copies";
    fs::create_directories(folder);
    command = {"cp"};
    for (const std::string& f : Files(base)) command.push_back(f);
    command.push_back(folder);
    outputBase = folder + "/points" + std::to_string(rows);
  }
  if (command[0].find('/') != std::string::npos && !fs::exists(command[0])) {
    state.SkipWithError("the peer program was not built");
    return;
  }
  Measure(state, work, who, command, outputBase);
}

void Register() {
  struct Entry {
    const char* name;
    void (*run)(benchmark::State&, const std::string&);
    const char* who;
  } entries[] = {{"read/ours", Read, "ours"},           {"read/shapelib", Read, "shapelib"},
                 {"read/gdal", Read, "gdal"},           {"read/limit_cat", Read, "cat"},
                 {"write/ours", Write, "ours"},         {"write/shapelib", Write, "shapelib"},
                 {"write/gdal_shp", Write, "gdal shp"}, {"write/gdal_gdb", Write, "gdal gdb"},
                 {"write/limit_cp", Write, "cp"}};
  for (const Entry& e : entries) {
    const std::string who = e.who;
    auto run = e.run;
    benchmark::RegisterBenchmark(e.name, [run, who](benchmark::State& s) { run(s, who); })
        ->Arg(100000)
        ->Arg(1000000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--job") == 0) return Job(argc - 2, argv + 2);
  benchmark::Initialize(&argc, argv);
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::Summary::Get().Print();
  return 0;
}
