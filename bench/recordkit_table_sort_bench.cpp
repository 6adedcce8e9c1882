// Sorting 1,000,000 rows on an integer and a text field through the table sort, beside the system's
// `sort` command on the same rows written as text lines. Both report rows per second.
#include <benchmark/benchmark.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geodatabase/table_sort.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <framework/class_factory.h>
#include <framework/unknown.h>

#include "fields/field.h"
#include "fields/field_set.h"
#include "filters/query_filter.h"
#include "sorting/table_sort.h"

namespace recordkit {
namespace {

constexpr LONG kRows = 1000000;
constexpr LONG kTextLength = 12;

struct Data {
  std::vector<LONG> numbers;
  std::vector<std::wstring> texts;
};

const Data& Rows() {
  static const Data data = [] {
    Data d;
    std::mt19937 random(42);
    std::uniform_int_distribution<LONG> number(0, 999);
    std::uniform_int_distribution<int> letter(0, 25);
    for (LONG i = 0; i < kRows; ++i) {
      d.numbers.push_back(number(random));
      std::wstring text(static_cast<size_t>(kTextLength), L'a');
      for (wchar_t& ch : text) ch = static_cast<wchar_t>(L'a' + letter(random));
      d.texts.push_back(text);
    }
    return d;
  }();
  return data;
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
    const Data& data = Rows();
    if (index == 0) {
      value->vt = VT_I4;
      value->lVal = oid_;
    } else if (index == 1) {
      value->vt = VT_I4;
      value->lVal = data.numbers[static_cast<size_t>(oid_ - 1)];
    } else {
      value->vt = VT_BSTR;
      value->bstrVal = SysAllocString(data.texts[static_cast<size_t>(oid_ - 1)].c_str());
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
    if (next_ > kRows) return S_FALSE;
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
    *count = kRows;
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

void BM_TableSort(benchmark::State& state) {
  Rows();
  ComPtr<IClassFactory> factory =
      ComPtr<IClassFactory>::Adopt(new framework::ClassFactory<QueryFilter>());
  DWORD cookie = 0;
  CoRegisterClassObject(CLSID_QueryFilter, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                        &cookie);
  ComPtr<ITable> table;
  framework::HandOutNew(new BenchTable(), table.put());
  for (auto _ : state) {
    ComPtr<ITableSort> sort;
    framework::HandOutNew(new TableSort(nullptr), sort.put());
    sort->putref_Table(table.get());
    sort->put_Fields(BString(L"N, T"));
    if (sort->Sort(nullptr) != S_OK) state.SkipWithError("the sort failed");
    LONG first = 0;
    sort->get_IDByIndex(0, &first);
    benchmark::DoNotOptimize(first);
  }
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(kRows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  CoRevokeClassObject(cookie);
}
BENCHMARK(BM_TableSort)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same rows as "N,T,OBJECTID" lines through `sort -t, -k1,1n -k2,2 -k3,3n`.
void BM_SortCommand(benchmark::State& state) {
  const Data& data = Rows();
  std::string input = "/tmp/recordkit_table_sort_bench.txt";
  {
    std::ofstream out(input);
    for (LONG i = 0; i < kRows; ++i) {
      std::string text(data.texts[static_cast<size_t>(i)].begin(),
                       data.texts[static_cast<size_t>(i)].end());
      out << data.numbers[static_cast<size_t>(i)] << ',' << text << ',' << (i + 1) << '\n';
    }
  }
  std::string command = "LC_ALL=C sort -t, -k1,1n -k2,2 -k3,3n " + input + " > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("sort failed");
  }
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(kRows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  std::remove(input.c_str());
}
BENCHMARK(BM_SortCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace recordkit

BENCHMARK_MAIN();
