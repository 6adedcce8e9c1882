// Sorting rows on an integer and a 12-character text field through the table sort, at 1,000,000
// and 10,000,000 rows, each run as a whole process beside the system's `sort` command on the same
// rows written as text lines and beside the limit, std::sort of the same rows packed into
// structures; every figure with the process's peak resident size, the sort part of ours and of the
// limit timed inside the process too. A summary table ends the run; the text file is removed.
//
//   recordkit_table_sort_bench --job sort ROWS    sorts through the table sort
//   recordkit_table_sort_bench --job limit ROWS   sorts the packed rows with std::sort
#include <benchmark/benchmark.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geodatabase/table_sort.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <framework/class_factory.h>
#include <framework/unknown.h>

#include "bench_process.h"
#include "fields/field.h"
#include "fields/field_set.h"
#include "filters/query_filter.h"
#include "sorting/table_sort.h"

namespace recordkit {
namespace {

LONG g_rows = 1000000;
constexpr LONG kTextLength = 12;

// Row `oid`'s values, computed from the number so that no row is kept: an integer below 1,000 and
// 12 lowercase letters.
uint64_t Mixed(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
LONG NumberOf(LONG oid) { return static_cast<LONG>(Mixed(static_cast<uint64_t>(oid)) % 1000); }
void TextOf(LONG oid, char* text) {
  uint64_t bits = Mixed(static_cast<uint64_t>(oid) + (uint64_t{1} << 40));
  for (LONG k = 0; k < kTextLength; ++k) {
    text[k] = static_cast<char>('a' + bits % 26);
    bits /= 26;
  }
}

// The fields OBJECTID, N (integer) and T (text of 12 characters).
ComPtr<IFields> BenchFields() {
  ComPtr<IFieldsEdit> fields;
  framework::HandOutNew(new FieldSet(nullptr), fields.put());
  struct FieldDef {
    const wchar_t* name;
    ovixFieldType type;
  };
  for (FieldDef def : {FieldDef{L"OBJECTID", ovixFieldTypeOID},
                       FieldDef{L"N", ovixFieldTypeInteger}, FieldDef{L"T", ovixFieldTypeString}}) {
    ComPtr<IFieldEdit> field;
    framework::HandOutNew(new Field(nullptr), field.put());
    field->put_Name(BString(def.name));
    field->put_Type(def.type);
    if (def.type == ovixFieldTypeString) field->put_Length(kTextLength);
    fields->AddField(QueryAs<IField>(field.get()).get());
  }
  return QueryAs<IFields>(fields.get());
}

// One row object that the cursor refills for every row, as a recycling cursor does.
class BenchRow final : public framework::Unknown, public IRow {
 public:
  explicit BenchRow(IFields* fields) : framework::Unknown(nullptr), fields_(fields) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IRow || riid == IID_IRowBuffer)
      return AnswerInterface(static_cast<IRow*>(this), object);
    return framework::Unknown::InternalQueryInterface(riid, object);
  }
  HRESULT get_Value(LONG index, VARIANT* value) override {
    VariantInit(value);
    if (index == 0) {
      value->vt = VT_I4;
      value->lVal = oid_;
    } else if (index == 1) {
      value->vt = VT_I4;
      value->lVal = NumberOf(oid_);
    } else {
      char text[kTextLength];
      wchar_t wide[kTextLength];
      TextOf(oid_, text);
      for (LONG k = 0; k < kTextLength; ++k) wide[k] = static_cast<wchar_t>(text[k]);
      value->vt = VT_BSTR;
      value->bstrVal = SysAllocStringLen(wide, kTextLength);
    }
    return S_OK;
  }
  HRESULT put_Value(LONG, VARIANT) override { return E_NOTIMPL; }
  HRESULT get_Fields(IFields** fields) override { return fields_.CopyTo(fields); }
  HRESULT get_HasOID(VARIANT_BOOL* has) override {
    *has = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_OID(LONG* oid) override {
    *oid = oid_;
    return S_OK;
  }
  HRESULT get_Table(ITable** table) override {
    *table = nullptr;
    return E_NOTIMPL;
  }
  HRESULT Store() override { return E_NOTIMPL; }
  HRESULT Delete() override { return E_NOTIMPL; }

  LONG oid_ = 0;

 private:
  ComPtr<IFields> fields_;
};

class BenchCursor final : public framework::Unknown, public ICursor {
 public:
  explicit BenchCursor(IFields* fields) : framework::Unknown(nullptr), fields_(fields) {
    framework::HandOutNew(new BenchRow(fields), row_.put());
  }
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (riid == IID_ICursor) return AnswerInterface(static_cast<ICursor*>(this), object);
    return framework::Unknown::InternalQueryInterface(riid, object);
  }
  HRESULT FindField(BSTR name, LONG* index) override { return fields_->FindField(name, index); }
  HRESULT get_Fields(IFields** fields) override { return fields_.CopyTo(fields); }
  HRESULT NextRow(IRow** row) override {
    *row = nullptr;
    if (next_ > g_rows) return S_FALSE;
    static_cast<BenchRow*>(row_.get())->oid_ = next_++;
    return row_.CopyTo(row);
  }
  HRESULT UpdateRow(IRow*) override { return E_NOTIMPL; }
  HRESULT DeleteRow() override { return E_NOTIMPL; }
  HRESULT InsertRow(IRowBuffer*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT Flush() override { return E_NOTIMPL; }

 private:
  ComPtr<IFields> fields_;
  ComPtr<IRow> row_;
  LONG next_ = 1;
};

// A table of the generated rows; only what the sort reads.
class BenchTable final : public framework::Unknown, public ITable, public IClass {
 public:
  BenchTable() : framework::Unknown(nullptr), fields_(BenchFields()) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (riid == IID_ITable) return AnswerInterface(static_cast<ITable*>(this), object);
    if (riid == IID_IClass) return AnswerInterface(static_cast<IClass*>(this), object);
    return framework::Unknown::InternalQueryInterface(riid, object);
  }
  HRESULT CreateRow(IRow**) override { return E_NOTIMPL; }
  HRESULT GetRow(LONG, IRow**) override { return E_NOTIMPL; }
  HRESULT GetRows(VARIANT, VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
  HRESULT CreateRowBuffer(IRowBuffer**) override { return E_NOTIMPL; }
  HRESULT UpdateSearchedRows(IQueryFilter*, IRowBuffer*) override { return E_NOTIMPL; }
  HRESULT DeleteSearchedRows(IQueryFilter*) override { return E_NOTIMPL; }
  HRESULT RowCount(IQueryFilter*, LONG* count) override {
    *count = g_rows;
    return S_OK;
  }
  HRESULT Search(IQueryFilter*, VARIANT_BOOL, ICursor** cursor) override {
    return framework::HandOutNew(new BenchCursor(fields_.get()), cursor);
  }
  HRESULT Update(IQueryFilter*, VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
  HRESULT Insert(VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
  HRESULT Select(IQueryFilter*, ovixSelectionType, ovixSelectionOption, IWorkspace*,
                 ISelectionSet**) override {
    return E_NOTIMPL;
  }
  HRESULT get_Fields(IFields** fields) override { return fields_.CopyTo(fields); }
  HRESULT get_HasOID(VARIANT_BOOL* has) override {
    *has = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_OIDFieldName(BSTR* name) override {
    *name = SysAllocString(L"OBJECTID");
    return S_OK;
  }
  HRESULT get_Extension(IUnknown** extension) override {
    *extension = nullptr;
    return S_OK;
  }
  HRESULT AddIndex(IIndex*) override { return E_NOTIMPL; }

 private:
  ComPtr<IFields> fields_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts the rows on N, T through the table sort; prints the seconds of the sort itself.
int SortJob() {
  ComPtr<IClassFactory> factory =
      ComPtr<IClassFactory>::Adopt(new framework::ClassFactory<QueryFilter>());
  DWORD cookie = 0;
  CoRegisterClassObject(CLSID_QueryFilter, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                        &cookie);
  int status = 0;
  {
    ComPtr<ITable> table;
    framework::HandOutNew(new BenchTable(), table.put());
    ComPtr<ITableSort> sort;
    framework::HandOutNew(new TableSort(nullptr), sort.put());
    sort->putref_Table(table.get());
    sort->put_Fields(BString(L"N, T"));
    const auto start = std::chrono::steady_clock::now();
    if (sort->Sort(nullptr) != S_OK) status = 2;
    const double seconds = SecondsSince(start);
    LONG first = 0;
    sort->get_IDByIndex(0, &first);
    std::printf("%.6f %d\n", seconds, static_cast<int>(first));
  }
  CoRevokeClassObject(cookie);
  return status;
}

// The limit: the same rows packed into structures and ordered by std::sort on the same keys.
int LimitJob() {
  struct Packed {
    int32_t number;
    std::array<char, kTextLength> text;
    int32_t oid;
  };
  std::vector<Packed> rows(static_cast<size_t>(g_rows));
  for (LONG oid = 1; oid <= g_rows; ++oid) {
    Packed& p = rows[static_cast<size_t>(oid - 1)];
    p.number = NumberOf(oid);
    TextOf(oid, p.text.data());
    p.oid = oid;
  }
  const auto start = std::chrono::steady_clock::now();
  std::sort(rows.begin(), rows.end(), [](const Packed& a, const Packed& b) {
    return std::tie(a.number, a.text, a.oid) < std::tie(b.number, b.text, b.oid);
  });
  std::printf("%.6f %d\n", SecondsSince(start), static_cast<int>(rows.front().oid));
  return 0;
}

// The rows as "N,T,OBJECTID" lines for the sort command, written once for each row count.
const std::string& TextFile(LONG rows) {
  static std::map<LONG, std::string> files;
  auto found = files.find(rows);
  if (found != files.end()) return found->second;
  const std::string path = bench::Scratch() + "/rows" + std::to_string(rows) + ".txt";
  std::ofstream out(path);
  char text[kTextLength + 1] = {};
  for (LONG oid = 1; oid <= rows; ++oid) {
    TextOf(oid, text);
    out << NumberOf(oid) << ',' << text << ',' << oid << '\n';
  }
  return files[rows] = path;
}

void Sort(benchmark::State& state, const std::string& who) {
  const LONG rows = static_cast<LONG>(state.range(0));
  const std::string count = std::to_string(rows);
  std::vector<std::string> command;
  if (who == "ours")
    command = {bench::Self(), "--job", "sort", count};
  else if (who == "limit")
    command = {bench::Self(), "--job", "limit", count};
  else
    command = {"env", "LC_ALL=C", "sort", "-t,", "-k1,1n", "-k2,2", "-k3,3n", TextFile(rows)};
  std::vector<double> seconds, parts;
  double peak = 0;
  for (auto _ : state) {
    const bench::ProcessRun run = bench::RunProcess(command, who != "GNU sort");
    if (run.status != 0) {
      state.SkipWithError((who + " failed").c_str());
      return;
    }
    state.SetIterationTime(run.seconds);
    seconds.push_back(run.seconds);
    peak = std::max(peak, run.peakMegabytes);
    if (who != "GNU sort") parts.push_back(std::atof(run.output.c_str()));
  }
  state.counters["peak_MB"] = peak;
  bench::Summary::Get().Add("sort " + count + " rows (whole process)", who, seconds, peak);
  if (!parts.empty()) {
    std::sort(parts.begin(), parts.end());
    state.counters["sort_part_s"] = parts[parts.size() / 2];
    bench::Summary::Get().Add("sort " + count + " rows (sort part)", who, parts, peak);
  }
}

void Register() {
  for (const char* who : {"ours", "GNU sort", "limit"}) {
    const std::string name = std::string("table_sort/") + who;
    const std::string program = who;
    benchmark::RegisterBenchmark(name.c_str(), [program](benchmark::State& s) { Sort(s, program); })
        ->Arg(1000000)
        ->Arg(10000000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
}

}  // namespace
}  // namespace recordkit

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--job") == 0) {
    recordkit::g_rows = static_cast<LONG>(std::atol(argv[3]));
    if (std::strcmp(argv[2], "sort") == 0) return recordkit::SortJob();
    if (std::strcmp(argv[2], "limit") == 0) return recordkit::LimitJob();
  }
  benchmark::Initialize(&argc, argv);
  recordkit::Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::Summary::Get().Print();
  return 0;
}
