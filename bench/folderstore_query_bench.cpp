// Queries over a table that ogr2ogr wrote: random points with an integer, a double and a text
// field, at 100,000 and 1,000,000 rows. Three pieces of work, each run as a whole process beside
// the tool doing the same on the same table in the same run, with the peak resident size of each:
// - a full scan with the where clause "val > 500", counting hits (ogrinfo -sql "SELECT COUNT(*)
//   FROM t WHERE val > 500"; the limit: cat of the table file, from page cache);
// - a search of a window holding about 0.1% of the points through the grid index (ogrinfo -so
//   -spat, which counts the features of the window);
// - 10,000 reads of random rows by object ID, every field and the shape (the tool's reads by ID:
//   gdal_peer, over GDAL's C API, built when libgdal-dev is installed; ogrinfo's SQL cannot hold
//   an IN list of 10,000 IDs).
// Before timing, the counts of ours and the tool's are compared and printed. A summary table ends
// the run; everything written is removed.
//
//   folderstore_query_bench --job scan GDB                   counts the rows with val > 500
//   folderstore_query_bench --job window GDB X0 Y0 X1 Y1     counts the rows in the window
//   folderstore_query_bench --job ids GDB IDS                reads the rows of the IDs in IDS
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <ids/geometry/geometry.h>
#include <ids/objects/query_def.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geometry/geometry.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/oleauto.h>

#include "bench_process.h"
#include "folderstore_workspace.h"
#include "queries/query_processor.h"

namespace {

namespace fs = std::filesystem;
using folderstore::Catalog;
using folderstore::Datafile;
using folderstore::QueryProcessor;
using folderstore::ScanContext;

constexpr double kSide = 1000.0;  // points lie in [0, 1000) x [0, 1000)
constexpr int kIdReads = 10000;
constexpr unsigned kSeed = 20261218;

// The window at the middle holding about 0.1% of the points.
struct Window {
  double x0, y0, x1, y1;
};
Window MiddleWindow() {
  const double half = kSide * 0.0316227766 / 2;  // sqrt(0.001) of the side
  return {kSide / 2 - half, kSide / 2 - half, kSide / 2 + half, kSide / 2 + half};
}

// The object IDs that the ID reads take, the same for ours and the tool.
std::vector<LONG> RandomIds(long rows, int count) {
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long> pick(1, rows);
  std::vector<LONG> ids(static_cast<size_t>(count));
  for (LONG& id : ids) id = static_cast<LONG>(pick(random));
  return ids;
}

template <class I>
ComPtr<I> Create(REFCLSID clsid) {
  ComPtr<I> object;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), object.put_void());
  return object;
}

// A geodatabase opened through its catalog, with the table file of "t" found by its name in the
// catalog and opened for reading, for one job.
class Geodatabase {
 public:
  explicit Geodatabase(const std::string& folder)
      : workspace_(folder), catalog_(&workspace_, bench::Wide(folder).c_str()) {
    workspace_.catalog = &catalog_;
  }
  ~Geodatabase() {
    if (table_) table_->Close();
    table_.reset();
    catalog_.CloseDatabase();
  }
  bool Open() {
    LONG number = -1;
    Datafile::DatafileFormat format = Datafile::Standard;
    bool delta = false;
    String fileName;
    Datafile* table = nullptr;
    if (FAILED(catalog_.OpenDatabase()) ||
        catalog_.FindTableID(L"t", number, format, delta) != S_OK ||
        FAILED(catalog_.GetFileName(number, false, fileName)) ||
        FAILED(Datafile::CreateInstance(&workspace_, String(L"t"), fileName, format, &table)))
      return false;
    table_.reset(table);
    return SUCCEEDED(table_->Open(Datafile::Read));
  }
  Datafile* table() { return table_.get(); }
  QueryProcessor& processor() { return processor_; }

  // The field map that reads the named fields (all when empty) into positions 0, 1 ...
  std::vector<LONG> FieldMap(const std::vector<std::wstring>& names) {
    ComPtr<IFields> fields;
    table_->GetFieldSet(fields.put());
    LONG count = 0;
    if (fields) fields->get_FieldCount(&count);
    std::vector<LONG> map(static_cast<size_t>(count), -1);
    LONG next = 0;
    for (LONG f = 0; f < count; ++f) {
      if (names.empty()) {
        map[static_cast<size_t>(f)] = next++;
        continue;
      }
      ComPtr<IField> field;
      BString name;
      fields->get_Field(f, field.put());
      field->get_Name(&name);
      for (const std::wstring& wanted : names)
        if (String(name.get()).CompareNoCase(wanted.c_str()) == 0)
          map[static_cast<size_t>(f)] = next++;
    }
    return map;
  }

  // Starts the prepared scan and reads every row it yields; -1 on a failure.
  long CountRows(ScanContext& context, std::vector<LONG>& map) {
    if (FAILED(processor_.Execute(table_.get(), context, map.data()))) return -1;
    bench::Row row(map.size());
    long count = 0;
    HRESULT hr;
    while ((hr = table_->ReadNextRow(context, row.values.data(), map.data())) == S_OK) ++count;
    return FAILED(hr) ? -1 : count;
  }

 private:
  bench::FolderWorkspace workspace_;
  Catalog catalog_;
  QueryProcessor processor_{&catalog_};
  std::unique_ptr<Datafile> table_;
};

int ScanJob(const std::string& gdb) {
  Geodatabase database(gdb);
  if (!database.Open()) return 2;
  ScanContext context(0);
  if (FAILED(database.processor().Prepare(String(L"SELECT val FROM t WHERE val > 500"), true,
                                          Catalog::AccessRead, context, nullptr)))
    return 3;
  std::vector<LONG> map = database.FieldMap({L"val"});
  const long count = database.CountRows(context, map);
  if (count < 0) return 4;
  std::printf("count %ld\n", count);
  return 0;
}

int WindowJob(const std::string& gdb, const Window& window) {
  Geodatabase database(gdb);
  if (!database.Open()) return 2;
  ComPtr<ISpatialReference> reference;
  database.table()->GetSpatialReference(reference.put());
  auto box = Create<IEnvelope>(CLSID_Envelope);
  auto filter = Create<ISpatialFilter>(CLSID_SpatialFilter);
  auto queryDef = Create<IQueryDef>(CLSID_QueryDef);
  if (!box || !filter || !queryDef) return 3;
  box->PutCoords(window.x0, window.y0, window.x1, window.y1);
  ComPtr<IGeometry> shape = QueryAs<IGeometry>(box.get());
  shape->putref_SpatialReference(reference.get());
  filter->putref_Geometry(shape.get());
  filter->put_SpatialRel(ovixSpatialRelIntersects);
  filter->put_SubFields(BString(L"OBJECTID"));
  queryDef->put_Tables(BString(L"t"));
  ScanContext context(0);
  if (FAILED(database.processor().Prepare(filter.get(), queryDef.get(), true, Catalog::AccessRead,
                                          context, nullptr)))
    return 3;
  std::vector<LONG> map = database.FieldMap({L"OBJECTID"});
  const long count = database.CountRows(context, map);
  if (count < 0) return 4;
  std::printf("count %ld\n", count);
  return 0;
}

int IdsJob(const std::string& gdb, const std::string& idFile) {
  Geodatabase database(gdb);
  if (!database.Open()) return 2;
  Datafile* table = database.table();
  ScanContext context(0);
  if (FAILED(database.processor().Prepare(String(L"SELECT * FROM t"), true, Catalog::AccessRead,
                                          context, nullptr)))
    return 3;
  std::vector<LONG> map = database.FieldMap({});
  bench::Row row(map.size());
  // The shape is read into a point object that the slot keeps from row to row.
  const LONG shapeField = table->GetShapeFieldIndex();
  if (shapeField >= 0) {
    VARIANT& slot = row.values[static_cast<size_t>(map[static_cast<size_t>(shapeField)])].value;
    auto point = Create<IUnknown>(CLSID_Point);
    if (!point) return 3;
    slot.vt = VT_UNKNOWN;
    slot.punkVal = point.detach();
  }
  // The position of "val" among the values read, for a checksum.
  LONG val = -1;
  const std::vector<LONG> valOnly = database.FieldMap({L"val"});
  for (size_t f = 0; f < valOnly.size(); ++f)
    if (valOnly[f] == 0) val = map[f];
  if (FAILED(database.processor().Execute(table, context, map.data()))) return 4;
  std::ifstream ids(idFile);
  if (!ids) return 2;
  long found = 0, sum = 0;
  for (LONG id; ids >> id;) {
    context.currentObjectId = id;
    const HRESULT hr = table->ReadRow(context, row.values.data(), map.data());
    if (FAILED(hr)) return 4;
    if (hr != S_OK) continue;
    ++found;
    if (val >= 0 && row.values[static_cast<size_t>(val)].value.vt == VT_I4)
      sum += row.values[static_cast<size_t>(val)].value.lVal;
  }
  std::printf("count %ld sum %ld\n", found, sum);
  return 0;
}

int Job(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[0], "scan") == 0) return ScanJob(argv[1]);
  if (argc == 6 && std::strcmp(argv[0], "window") == 0)
    return WindowJob(
        argv[1], {std::atof(argv[2]), std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5])});
  if (argc == 3 && std::strcmp(argv[0], "ids") == 0) return IdsJob(argv[1], argv[2]);
  std::fprintf(stderr,
               "usage: --job scan GDB | --job window GDB X0 Y0 X1 Y1 | --job ids GDB IDS\n");
  return 1;
}

// The geodatabase the tool writes from random points, once per row count.
const std::string& Input(long rows) {
  static std::map<long, std::string> made;
  auto found = made.find(rows);
  if (found != made.end()) return found->second;
  const std::string base = bench::Scratch() + "/points" + std::to_string(rows);
  {
    std::ofstream csv(base + ".csv");
    csv << "x,y,val,amount,name\n";
    std::mt19937 random(kSeed);
    std::uniform_real_distribution<double> coordinate(0, kSide);
    std::uniform_int_distribution<int> value(0, 999);
    for (long i = 0; i < rows; ++i) {
      const double x = coordinate(random), y = coordinate(random);
      csv << x << ',' << y << ',' << value(random) << ',' << i * 0.125 << ",name " << i << '\n';
    }
  }
  const bench::ProcessRun run = bench::RunProcess(
      {"ogr2ogr", base + ".gdb", base + ".csv", "-nln", "t", "-oo", "X_POSSIBLE_NAMES=x", "-oo",
       "Y_POSSIBLE_NAMES=y", "-oo", "KEEP_GEOM_COLUMNS=NO", "-oo", "AUTODETECT_TYPE=YES", "-a_srs",
       "EPSG:3857"});
  if (run.status != 0) std::fprintf(stderr, "ogr2ogr could not write %s.gdb\n", base.c_str());
  return made[rows] = base + ".gdb";
}

// The file of the object IDs that the ID reads take (one a line), the same for ours and the
// tool, written once per row count.
std::string IdFile(long rows) {
  const std::string path = bench::Scratch() + "/ids" + std::to_string(rows) + ".txt";
  if (!fs::exists(path)) {
    std::ofstream out(path);
    for (LONG id : RandomIds(rows, kIdReads)) out << id << '\n';
  }
  return path;
}

// The commands of a piece of work: ours and the peers, by name.
std::vector<std::pair<std::string, std::vector<std::string>>> Commands(const std::string& work,
                                                                       long rows) {
  const std::string& gdb = Input(rows);
  const Window w = MiddleWindow();
  if (work == "scan") {
    return {{"ours", {bench::Self(), "--job", "scan", gdb}},
            {"ogrinfo",
             {"ogrinfo", "-ro", "-q", gdb, "-sql", "SELECT COUNT(*) FROM t WHERE val > 500"}},
            {"cat", {"cat", gdb + "/a00000009.gdbtable"}}};
  }
  if (work == "window") {
    const auto text = [](double v) { return std::to_string(v); };
    return {
        {"ours",
         {bench::Self(), "--job", "window", gdb, text(w.x0), text(w.y0), text(w.x1), text(w.y1)}},
        {"ogrinfo",
         {"ogrinfo", "-ro", "-so", gdb, "t", "-spat", text(w.x0), text(w.y0), text(w.x1),
          text(w.y1)}}};
  }
  return {{"ours", {bench::Self(), "--job", "ids", gdb, IdFile(rows)}},
          {"gdal", {bench::ProgramFolder() + "/gdal_peer", "ids", gdb, IdFile(rows)}}};
}

// The number a run printed after `label`, or -1.
long Printed(const std::string& output, const std::string& label) {
  const size_t at = output.find(label);
  return at == std::string::npos ? -1 : std::atol(output.c_str() + at + label.size());
}

// Runs ours and the tool once with their output kept and prints both counts.
void CompareCounts(const std::string& work, long rows) {
  long ours = -1, tool = -1;
  for (const auto& [who, command] : Commands(work, rows)) {
    if (who == "cat") continue;
    const bench::ProcessRun run = bench::RunProcess(command, true);
    if (who == "ours") {
      ours = Printed(run.output, "count ");
    } else if (work == "scan") {
      tool = Printed(run.output, "COUNT_* (Integer) = ");
    } else if (work == "window") {
      tool = Printed(run.output, "Feature Count: ");
    } else {
      tool = Printed(run.output, "count ");
    }
  }
  std::printf("%s over %ld rows: ours %ld, tool %ld%s\n", work.c_str(), rows, ours, tool,
              ours == tool ? "" : "  <- DIFFER");
}

void Measure(benchmark::State& state, const std::string& work, const std::string& who) {
  const long rows = state.range(0);
  std::vector<std::string> command;
  for (auto& [name, c] : Commands(work, rows))
    if (name == who) command = c;
  if (command.empty() || (command[0].find('/') != std::string::npos && !fs::exists(command[0]))) {
    state.SkipWithError("the peer program was not built");
    return;
  }
  std::vector<double> seconds;
  double peak = 0;
  for (auto _ : state) {
    const bench::ProcessRun run = bench::RunProcess(command);
    if (run.status != 0) {
      state.SkipWithError((who + " failed with " + std::to_string(run.status)).c_str());
      break;
    }
    state.SetIterationTime(run.seconds);
    seconds.push_back(run.seconds);
    peak = std::max(peak, run.peakMegabytes);
  }
  state.counters["peak_MB"] = peak;
  bench::Summary::Get().Add(work + " " + std::to_string(rows) + " rows", who, seconds, peak);
}

void Register() {
  const std::pair<const char*, const char*> runs[] = {
      {"scan", "ours"},      {"scan", "ogrinfo"}, {"scan", "cat"}, {"window", "ours"},
      {"window", "ogrinfo"}, {"ids", "ours"},     {"ids", "gdal"}};
  for (const auto& [work, who] : runs) {
    const std::string w = work, p = who;
    benchmark::RegisterBenchmark((w + "/" + p).c_str(),
                                 [w, p](benchmark::State& s) { Measure(s, w, p); })
        ->Arg(100000)
        ->Arg(1000000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
}

}  // namespace

// Registers the component libraries into a registry folder of the run, unless the environment
// names one already (a job started by the benchmark uses the benchmark's).
bool Registered() {
  if (std::getenv("OVIX_REGISTRY_DIR")) return true;
  setenv("OVIX_REGISTRY_DIR", (bench::Scratch() + "/registry").c_str(), 1);
  return bench::RegisterLibraries(bench::ProgramFolder() + "/../lib");
}

int main(int argc, char** argv) {
  if (!Registered()) {
    std::fprintf(stderr, "cannot register the libraries beside %s\n", bench::Self().c_str());
    return 5;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--job") == 0) return Job(argc - 2, argv + 2);
  benchmark::Initialize(&argc, argv);
  for (long rows : {100000L, 1000000L})
    for (const char* work : {"scan", "window", "ids"}) CompareCounts(work, rows);
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::Summary::Get().Print();
  return 0;
}
