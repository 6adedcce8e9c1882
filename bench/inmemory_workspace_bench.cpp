// Inserting points with three attributes into an in-memory feature class and reading them all
// back, with shape compression off and on and with the swap file on, beside the same work through
// the file geodatabase's storage layer (a table of a new geodatabase folder, its rows inserted and
// then read by a scan) and a std::vector of the same rows as plain structs (the limit). Each
// configuration runs in a child process of its own, so that its peak resident memory is its own;
// the program prints rows per second for the insert and the read, and the peak resident memory
// (and its growth over the set-up) in MiB.
//
// The in-memory rows go through the class's record layer as an insert cursor would: one value
// array and one point refilled for every row; the file geodatabase's rows go through its table
// file's InsertRow and ReadNextRow the same way.
//
//   build/release/bin/inmemory_workspace_bench [rows...]   (default 100000 1000000 5000000)
#include <ids/strataform/type_library.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/geometry/spatial_reference.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/module.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "folderstore_workspace.h"
#include "src/in_memory_class.h"
#include "storage/catalog.h"
#include "storage/standard_datafile.h"
#include "storage/scan_context.h"
#include "storage/workspace_seam.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

double CurrentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The libraries of the build, registered into a fresh registry folder by their own entry points.
bool RegisterLibraries() {
  char folder[] = "/tmp/ovix-bench-registry-XXXXXX";
  if (!mkdtemp(folder)) return false;
  setenv("OVIX_REGISTRY_DIR", folder, 1);
  char exe[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return false;
  std::string dir(exe, static_cast<size_t>(length));
  dir = dir.substr(0, dir.rfind('/')) + "/../lib/";
  for (const char* name :
       {"ovix_strataform", "ovix_objects", "ovix_xml", "ovix_geometry", "ovix_recordkit"}) {
    std::string path = dir + "lib" + name + ".so";
    std::wstring wide(path.begin(), path.end());
    HMODULE module = LoadLibraryW(wide.c_str());
    if (!module) return false;
    using Register = HRESULT (*)();
    auto entry = reinterpret_cast<Register>(GetProcAddress(module, "ovixDllRegisterServer"));
    if (!entry || FAILED(entry())) return false;
  }
  return true;
}

template <class I>
ComPtr<I> Make(REFCLSID clsid) {
  ComPtr<I> object;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), object.put_void());
  return object;
}

ComPtr<IField> NewField(const wchar_t* name, ovixFieldType type, IGeometryDef* definition) {
  ComPtr<IFieldEdit> field = Make<IFieldEdit>(CLSID_Field);
  field->put_Name(BString(name));
  field->put_Type(type);
  if (definition) field->putref_GeometryDef(definition);
  return QueryAs<IField>(field.get());
}

struct Result {
  double insertRate = 0;
  double readRate = 0;
  double checksum = 0;
};

// The limit: the same rows as structs in a vector.
struct PointRow {
  int32_t oid;
  std::wstring name;
  int32_t count;
  double value;
  double x, y;
};

std::vector<std::wstring> Names() {
  std::vector<std::wstring> names;
  for (int i = 0; i < 1000; ++i) names.push_back(L"well " + std::to_wstring(i));
  return names;
}

Result RunVector(int64_t rows) {
  const auto names = Names();
  Result result;
  std::vector<PointRow> table;
  auto start = Clock::now();
  for (int64_t i = 0; i < rows; ++i) {
    table.push_back(PointRow{static_cast<int32_t>(i + 1), names[static_cast<size_t>(i % 1000)],
                             static_cast<int32_t>(i), i * 0.5, (i % 1000) * 1.5, (i / 1000) * 2.5});
  }
  result.insertRate = rows / Seconds(start);
  start = Clock::now();
  for (const PointRow& row : table) result.checksum += row.count + row.x + row.name.size();
  result.readRate = rows / Seconds(start);
  return result;
}

enum class Mode { Plain, Compressed, Swapped, FileGeodatabase };

// The spatial reference of the points and their field set: an object-ID field first when asked,
// then Name, Count, Value and SHAPE.
ComPtr<IFieldsEdit> PointFields(bool objectId, ComPtr<ISpatialReference>& reference) {
  reference = Make<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  reference->SetFalseOriginAndUnits(-100000, -100000, 1000);
  ComPtr<IGeometryDefEdit> definition = Make<IGeometryDefEdit>(CLSID_GeometryDef);
  definition->put_GeometryType(ovixGeometryPoint);
  definition->putref_SpatialReference(reference.get());
  ComPtr<IFieldsEdit> fields = Make<IFieldsEdit>(CLSID_Fields);
  if (objectId) fields->AddField(NewField(L"OBJECTID", ovixFieldTypeOID, nullptr).get());
  fields->AddField(NewField(L"Name", ovixFieldTypeString, nullptr).get());
  fields->AddField(NewField(L"Count", ovixFieldTypeInteger, nullptr).get());
  fields->AddField(NewField(L"Value", ovixFieldTypeDouble, nullptr).get());
  fields->AddField(
      NewField(L"SHAPE", ovixFieldTypeGeometry, QueryAs<IGeometryDef>(definition.get()).get())
          .get());
  return fields;
}

Result RunInMemory(Mode mode, int64_t rows, double* setupMiB) {
  Result result;
  ComPtr<ISpatialReference> reference;
  ComPtr<IFieldsEdit> fields = PointFields(false, reference);
  auto points = ComPtr<inmemory::InMemoryClass>::Adopt(new inmemory::InMemoryClass(nullptr));
  if (mode == Mode::Swapped) points->put_UseSwapFile(VARIANT_TRUE);
  if (FAILED(points->Create(nullptr, BString(L"points"), QueryAs<IFields>(fields.get()).get(), 3,
                            CLSID_Feature))) {
    std::fprintf(stderr, "the feature class cannot be created\n");
    std::exit(1);
  }
  if (mode == Mode::Plain) points->put_UseShapeCompression(VARIANT_FALSE);
  // Swapped rows keep their shapes compressed too, as in a class that turns the swap file on
  // after it was created.
  if (mode == Mode::Swapped) points->put_UseShapeCompression(VARIANT_TRUE);

  std::vector<BString> names;
  for (const auto& name : Names()) names.emplace_back(name.c_str());
  ComPtr<IPoint> point = Make<IPoint>(CLSID_Point);
  point->putref_SpatialReference(reference.get());
  std::vector<tagFieldValue> values(5);
  for (auto& slot : values) VariantInit(&slot.value);
  values[1].value.vt = VT_I4;
  values[2].value.vt = VT_R8;
  values[3].value.vt = VT_UNKNOWN;
  values[3].value.punkVal = point.get();
  values[4].value.vt = VT_I4;
  *setupMiB = CurrentMiB();

  auto start = Clock::now();
  for (int64_t i = 0; i < rows; ++i) {
    values[0].value.vt = VT_BSTR;
    values[0].value.bstrVal = names[static_cast<size_t>(i % 1000)].get();
    values[1].value.lVal = static_cast<LONG>(i);
    values[2].value.dblVal = i * 0.5;
    point->PutCoords((i % 1000) * 1.5, (i / 1000) * 2.5);
    LONG oid = 0;
    if (FAILED(points->InsertRecord(values.data(), nullptr, &oid))) {
      std::fprintf(stderr, "insert %lld failed\n", static_cast<long long>(i));
      std::exit(1);
    }
  }
  result.insertRate = rows / Seconds(start);
  values[0].value.vt = VT_EMPTY;  // the names belong to `names`
  values[3].value.vt = VT_EMPTY;  // the point belongs to `point`

  start = Clock::now();
  geostore::SwapFile::SwapRecordEnum walk;
  points->RecordEnum(&walk, nullptr);
  std::vector<tagFieldValue> read(5);
  for (auto& slot : read) VariantInit(&slot.value);
  ComPtr<IGeometry> shape = Make<IGeometry>(CLSID_Point);
  LONG oid = 0;
  while (points->NextRecordEnum(&walk, &oid, read.data(), nullptr, shape.get(), nullptr) == S_OK) {
    double x = 0, y = 0;
    QueryAs<IPoint>(read[3].value.punkVal)->QueryCoords(&x, &y);
    result.checksum += read[1].value.lVal + x + SysStringLen(read[0].value.bstrVal);
  }
  result.readRate = rows / Seconds(start);
  for (auto& slot : read) VariantClear(&slot.value);
  return result;
}

// The workspace of a geodatabase folder for its catalog (every lock granted), with the default
// configuration keyword spelled out (UTF-8 texts, compressed shapes stored in line, files up to
// 1 TB) and a new number for every spatial reference.
class FolderWorkspace : public bench::FolderWorkspace {
 public:
  using bench::FolderWorkspace::FolderWorkspace;
  HRESULT GetDatafileConfiguration(const wchar_t*,
                                   folderstore::DatafileConfiguration& configuration) override {
    configuration.characterFormat = L"UTF8";
    configuration.geometryFormat = L"Compressed";
    configuration.geometryStorage = L"InLine";
    configuration.blobStorage = L"InLine";
    configuration.maxFileSize = L"1TB";
    return S_OK;
  }
  HRESULT CreateSpatialReference(ISpatialReference*, int32_t& id) override {
    id = ++lastSpatialReference_;
    return S_OK;
  }

 private:
  int32_t lastSpatialReference_ = 0;
};

[[noreturn]] void Fail(const char* what, HRESULT hr) {
  std::fprintf(stderr, "%s failed: 0x%08X\n", what, static_cast<unsigned>(hr));
  std::exit(1);
}

// The same rows through the file geodatabase: a new geodatabase folder, a point table of the same
// fields with its object-ID field first, rows inserted through the table file and read back by a
// scan of every row.
Result RunFileGeodatabase(int64_t rows, double* setupMiB) {
  Result result;
  char pattern[] = "/tmp/ovix-inmemory-bench-XXXXXX";
  if (!mkdtemp(pattern)) Fail("making the folder", E_FAIL);
  const std::string folder = std::string(pattern) + "/x.gdb";
  const std::wstring wideFolder(folder.begin(), folder.end());
  FolderWorkspace workspace(folder);
  folderstore::Catalog catalog(&workspace, wideFolder.c_str());
  workspace.catalog = &catalog;
  HRESULT hr = catalog.CreateDatabase(3, 0, 0);
  if (FAILED(hr)) Fail("creating the geodatabase", hr);

  ComPtr<ISpatialReference> reference;
  ComPtr<IFieldsEdit> fields = PointFields(true, reference);
  hr = catalog.CreateTable(L"points", QueryAs<IFields>(fields.get()).get(), L"", nullptr);
  if (FAILED(hr)) Fail("creating the table", hr);
  // The table's file, opened as the table file of the general row operations.
  LONG number = -1;
  folderstore::Datafile::DatafileFormat format = folderstore::Datafile::Standard;
  bool delta = false;
  String fileName;
  if (catalog.FindTableID(L"points", number, format, delta) != S_OK ||
      FAILED(catalog.GetFileName(number, false, fileName))) {
    Fail("finding the table", E_FAIL);
  }
  folderstore::StandardDatafile points(&workspace, String(L"points"), fileName);
  if (FAILED(hr = points.Open(folderstore::Datafile::ReadWrite))) Fail("opening the table", hr);
  folderstore::Datafile* table = &points;

  std::vector<BString> names;
  for (const auto& name : Names()) names.emplace_back(name.c_str());
  ComPtr<IPoint> point = Make<IPoint>(CLSID_Point);
  point->putref_SpatialReference(reference.get());
  std::vector<tagFieldValue> values(5);
  for (auto& slot : values) VariantInit(&slot.value);
  values[2].value.vt = VT_I4;
  values[3].value.vt = VT_R8;
  values[4].value.vt = VT_UNKNOWN;
  values[4].value.punkVal = point.get();
  *setupMiB = CurrentMiB();

  auto start = Clock::now();
  for (int64_t i = 0; i < rows; ++i) {
    values[1].value.vt = VT_BSTR;
    values[1].value.bstrVal = names[static_cast<size_t>(i % 1000)].get();
    values[2].value.lVal = static_cast<LONG>(i);
    values[3].value.dblVal = i * 0.5;
    point->PutCoords((i % 1000) * 1.5, (i / 1000) * 2.5);
    LONG oid = 0;
    if (FAILED(hr = table->InsertRow(values.data(), oid, true, false))) Fail("an insert", hr);
  }
  result.insertRate = rows / Seconds(start);
  values[1].value.vt = VT_EMPTY;  // the names belong to `names`
  values[4].value.vt = VT_EMPTY;  // the point belongs to `point`

  start = Clock::now();
  // Every field into its own slot; the shape slot holds one point that each row's shape fills.
  std::vector<LONG> map = {0, 1, 2, 3, 4};
  std::vector<tagFieldValue> read(5);
  for (auto& slot : read) VariantInit(&slot.value);
  ComPtr<IPoint> shape = Make<IPoint>(CLSID_Point);
  read[4].value.vt = VT_UNKNOWN;
  read[4].value.punkVal = shape.get();
  shape->AddRef();
  folderstore::ScanContext context(0);
  if (FAILED(hr = table->ExecuteScan(context, map.data()))) Fail("starting the scan", hr);
  int64_t seen = 0;
  while ((hr = table->ReadNextRow(context, read.data(), map.data())) == S_OK) {
    double x = 0, y = 0;
    shape->QueryCoords(&x, &y);
    result.checksum += read[2].value.lVal + x + SysStringLen(read[1].value.bstrVal);
    ++seen;
  }
  for (auto& slot : read) VariantClear(&slot.value);
  if (FAILED(hr)) Fail("reading a row", hr);
  if (seen != rows) Fail("reading every row", E_UNEXPECTED);
  result.readRate = rows / Seconds(start);
  points.Close();
  catalog.CloseDatabase();
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return result;
}

void RunChild(const char* label, Mode* mode, int64_t rows) {
  double setup = 0;
  Result result;
  if (!mode) {
    setup = CurrentMiB();
    result = RunVector(rows);
  } else {
    if (!RegisterLibraries()) {
      std::fprintf(stderr, "the libraries cannot be registered\n");
      std::exit(1);
    }
    result = *mode == Mode::FileGeodatabase ? RunFileGeodatabase(rows, &setup)
                                            : RunInMemory(*mode, rows, &setup);
  }
  const double peak = PeakMiB();
  std::printf("%-28s %10lld %14.0f %14.0f %10.1f %10.1f\n", label, static_cast<long long>(rows),
              result.insertRate, result.readRate, peak, peak - setup);
  std::fflush(stdout);
  std::_Exit(result.checksum > 0 ? 0 : 2);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int64_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoll(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000, 5000000};
  std::printf("%-28s %10s %14s %14s %10s %10s\n", "configuration", "rows", "insert rows/s",
              "read rows/s", "peak MiB", "growth MiB");
  struct Config {
    const char* label;
    bool hasMode;
    Mode mode;
  };
  const Config configs[] = {{"std::vector of structs", false, Mode::Plain},
                            {"in-memory, compression off", true, Mode::Plain},
                            {"in-memory, compression on", true, Mode::Compressed},
                            {"in-memory, swap file on", true, Mode::Swapped},
                            {"file geodatabase", true, Mode::FileGeodatabase}};
  for (int64_t rows : sizes) {
    for (const Config& config : configs) {
      std::fflush(stdout);
      const pid_t child = fork();
      if (child == 0) {
        Mode mode = config.mode;
        RunChild(config.label, config.hasMode ? &mode : nullptr, rows);
      }
      int status = 0;
      waitpid(child, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s with %lld rows failed\n", config.label,
                     static_cast<long long>(rows));
      }
    }
  }
  return 0;
}
