// Table sort in memory: the order of nulls, texts with and without case, cut-off texts, descending
// keys, the caller's comparison, a given cursor, cancel, the ID enumerator, refused field texts,
// and more rows than the memory budget holds; and which sorts are handed to the store as ORDER BY.
#include <ids/geodatabase/workspace_factory.h>
#include <ids/tests/support.h>
#include <interfaces/geodatabase/order_by_sources.h>
#include <interfaces/geodatabase/table_sort.h>
#include <platform/guid.h>
#include <test_support/debug_capture.h>
#include <test_support/registry_values.h>
#include <test_support/sqlite_table.h>
#include <test_support/sqlite_workspace.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include <framework/unknown.h>

#include "fields/field.h"
#include "fields/field_set.h"
#include "filter_test_support.h"
#include "selections/fid_set_selection.h"
#include "sorting/table_sort.h"

namespace recordkit {

namespace {

using test_support::ColumnType;
using test_support::SqlRow;
using test_support::SqlValue;

constexpr SqlValue kNull = std::monostate{};

ComPtr<IFields> NewFields(
    std::initializer_list<std::tuple<const wchar_t*, ovixFieldType, LONG>> defs) {
  ComPtr<IFieldsEdit> fields;
  EXPECT_EQ(framework::HandOutNew(new FieldSet(nullptr), fields.put()), S_OK);
  for (auto [name, type, length] : defs) {
    ComPtr<IFieldEdit> field;
    EXPECT_EQ(framework::HandOutNew(new Field(nullptr), field.put()), S_OK);
    EXPECT_EQ(field->put_Name(BString(name)), S_OK);
    EXPECT_EQ(field->put_Type(type), S_OK);
    if (length > 0) {
      EXPECT_EQ(field->put_Length(length), S_OK);
    }
    EXPECT_EQ(fields->AddField(QueryAs<IField>(field.get()).get()), S_OK);
  }
  return QueryAs<IFields>(fields.get());
}

std::vector<LONG> SortedIds(ITableSort* sort) {
  std::vector<LONG> ids;
  LONG id = 0;
  for (LONG i = 0; sort->get_IDByIndex(i, &id) == S_OK; ++i) ids.push_back(id);
  return ids;
}

// Compares texts by their length, longer first, and leaves every other key to the sort.
class LengthCompare final : public framework::Unknown, public ITableSortCallBack {
 public:
  explicit LengthCompare(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (riid == IID_ITableSortCallBack)
      return AnswerInterface(static_cast<ITableSortCallBack*>(this), object);
    return framework::Unknown::InternalQueryInterface(riid, object);
  }
  HRESULT Compare(VARIANT a, VARIANT b, LONG fieldIndex, LONG sortIndex, LONG* result) override {
    calls.emplace_back(fieldIndex, sortIndex);
    EXPECT_EQ(*result, 2);
    if (a.vt != VT_BSTR) return S_OK;
    // The texts come with their full key length, padded with zero characters.
    EXPECT_EQ(SysStringLen(a.bstrVal), 8u);
    *result =
        5 * (static_cast<LONG>(std::wcslen(b.bstrVal)) - static_cast<LONG>(std::wcslen(a.bstrVal)));
    return S_OK;
  }
  std::vector<std::pair<LONG, LONG>> calls;
};

// Leaves every key to the sort itself, and counts the comparisons it is asked for.
class Undecided final : public framework::Unknown, public ITableSortCallBack {
 public:
  explicit Undecided(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (riid == IID_ITableSortCallBack)
      return AnswerInterface(static_cast<ITableSortCallBack*>(this), object);
    return framework::Unknown::InternalQueryInterface(riid, object);
  }
  HRESULT Compare(VARIANT, VARIANT, LONG, LONG, LONG*) override {
    ++calls;
    return S_OK;
  }
  size_t calls = 0;
};

// A field that answers another variant type than its field type gives, as fields of other stores
// do (booleans, bytes, currency); everything else comes from the wrapped field.
class TypedField final : public framework::Unknown, public IField {
 public:
  TypedField(IField* field, VARTYPE type)
      : framework::Unknown(nullptr), field_(field), type_(type) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IField) return AnswerInterface(static_cast<IField*>(this), object);
    return framework::Unknown::InternalQueryInterface(riid, object);
  }
  HRESULT get_Name(BSTR* name) override { return field_->get_Name(name); }
  HRESULT get_AliasName(BSTR* name) override { return field_->get_AliasName(name); }
  HRESULT get_Type(ovixFieldType* type) override { return field_->get_Type(type); }
  HRESULT get_Domain(IDomain** domain) override { return field_->get_Domain(domain); }
  HRESULT get_DefaultValue(VARIANT* value) override { return field_->get_DefaultValue(value); }
  HRESULT get_Length(LONG* length) override { return field_->get_Length(length); }
  HRESULT get_Precision(LONG* precision) override { return field_->get_Precision(precision); }
  HRESULT get_Scale(LONG* scale) override { return field_->get_Scale(scale); }
  HRESULT get_IsNullable(VARIANT_BOOL* nullable) override {
    return field_->get_IsNullable(nullable);
  }
  HRESULT get_GeometryDef(IGeometryDef** definition) override {
    return field_->get_GeometryDef(definition);
  }
  HRESULT get_VarType(LONG* type) override {
    *type = type_;
    return S_OK;
  }
  HRESULT get_DomainFixed(VARIANT_BOOL* fixed) override { return field_->get_DomainFixed(fixed); }
  HRESULT get_Required(VARIANT_BOOL* required) override { return field_->get_Required(required); }
  HRESULT get_Editable(VARIANT_BOOL* editable) override { return field_->get_Editable(editable); }
  HRESULT CheckValue(VARIANT value, VARIANT_BOOL* valid) override {
    return field_->CheckValue(value, valid);
  }

 private:
  ComPtr<IField> field_;
  VARTYPE type_;
};

// Lets the sort go on for a number of polls, then asks it to stop; its step progressor records
// the range it is given.
class StopAfter final : public framework::Unknown, public ITrackCancel, public IStepProgressor {
 public:
  StopAfter(IUnknown* outer, int polls) : framework::Unknown(outer), polls_(polls) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (riid == IID_ITrackCancel) return AnswerInterface(static_cast<ITrackCancel*>(this), object);
    if (riid == IID_IProgressor || riid == IID_IStepProgressor) {
      return AnswerInterface(static_cast<IStepProgressor*>(this), object);
    }
    return framework::Unknown::InternalQueryInterface(riid, object);
  }
  HRESULT Cancel() override { return S_OK; }
  HRESULT Reset() override { return S_OK; }
  HRESULT get_Progressor(IProgressor** progressor) override {
    *progressor = static_cast<IStepProgressor*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT putref_Progressor(IProgressor*) override { return E_NOTIMPL; }
  HRESULT Continue(VARIANT_BOOL* goOn) override {
    *goOn = polls_ > 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return polls_-- > 0 ? S_OK : S_FALSE;
  }
  HRESULT Show() override { return S_OK; }
  HRESULT Hide() override { return S_OK; }
  HRESULT get_MinRange(LONG* value) override {
    *value = min;
    return S_OK;
  }
  HRESULT put_MinRange(LONG value) override {
    min = value;
    ranges.push_back(value);
    return S_OK;
  }
  HRESULT get_MaxRange(LONG* value) override {
    *value = max;
    return S_OK;
  }
  HRESULT put_MaxRange(LONG value) override {
    max = value;
    ranges.push_back(value);
    return S_OK;
  }
  HRESULT get_Position(LONG* value) override {
    *value = 0;
    return S_OK;
  }
  HRESULT put_Position(LONG) override { return S_OK; }
  HRESULT Step() override { return S_OK; }

  LONG min = 10;
  LONG max = 20;
  std::vector<LONG> ranges;

 private:
  int polls_;
};

// Hands out an interface that a double offers, or fails the query with the code set for it.
template <class I>
HRESULT Offer(I* itf, HRESULT answer, void** object) {
  *object = nullptr;
  if (FAILED(answer)) return answer;
  *object = itf;
  itf->AddRef();
  return S_OK;
}

// A table that searches and describes itself through another table but belongs to the workspace
// it is given.
class ForwardingTable : public framework::Unknown, public ITable, public IClass, public IDataset {
 public:
  ForwardingTable(ITable* source, IWorkspace* workspace)
      : framework::Unknown(nullptr), source_(source), workspace_(workspace) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (riid == IID_ITable) return AnswerInterface(static_cast<ITable*>(this), object);
    if (riid == IID_IClass) return AnswerInterface(static_cast<IClass*>(this), object);
    if (riid == IID_IDataset) return AnswerInterface(static_cast<IDataset*>(this), object);
    return framework::Unknown::InternalQueryInterface(riid, object);
  }

  HRESULT CreateRow(IRow** row) override { return source_->CreateRow(row); }
  HRESULT GetRow(LONG oid, IRow** row) override { return source_->GetRow(oid, row); }
  HRESULT GetRows(VARIANT oids, VARIANT_BOOL recycling, ICursor** cursor) override {
    return source_->GetRows(oids, recycling, cursor);
  }
  HRESULT CreateRowBuffer(IRowBuffer** buffer) override { return source_->CreateRowBuffer(buffer); }
  HRESULT UpdateSearchedRows(IQueryFilter* filter, IRowBuffer* buffer) override {
    return source_->UpdateSearchedRows(filter, buffer);
  }
  HRESULT DeleteSearchedRows(IQueryFilter* filter) override {
    return source_->DeleteSearchedRows(filter);
  }
  HRESULT RowCount(IQueryFilter* filter, LONG* count) override {
    return source_->RowCount(filter, count);
  }
  HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override {
    return source_->Search(filter, recycling, cursor);
  }
  HRESULT Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override {
    return source_->Update(filter, recycling, cursor);
  }
  HRESULT Insert(VARIANT_BOOL buffering, ICursor** cursor) override {
    return source_->Insert(buffering, cursor);
  }
  HRESULT Select(IQueryFilter* filter, ovixSelectionType type, ovixSelectionOption option,
                 IWorkspace* container, ISelectionSet** selection) override {
    return source_->Select(filter, type, option, container, selection);
  }

  HRESULT get_Fields(IFields** fields) override {
    return QueryAs<IClass>(source_.get())->get_Fields(fields);
  }
  HRESULT get_HasOID(VARIANT_BOOL* hasOID) override {
    return QueryAs<IClass>(source_.get())->get_HasOID(hasOID);
  }
  HRESULT get_OIDFieldName(BSTR* name) override {
    return QueryAs<IClass>(source_.get())->get_OIDFieldName(name);
  }
  HRESULT get_Extension(IUnknown** extension) override {
    return QueryAs<IClass>(source_.get())->get_Extension(extension);
  }
  HRESULT AddIndex(IIndex* index) override {
    return QueryAs<IClass>(source_.get())->AddIndex(index);
  }

  HRESULT get_Name(BSTR* name) override { return QueryAs<IDataset>(source_.get())->get_Name(name); }
  HRESULT get_FullName(IName** name) override {
    return QueryAs<IDataset>(source_.get())->get_FullName(name);
  }
  HRESULT get_Type(ovixDatasetType* type) override {
    return QueryAs<IDataset>(source_.get())->get_Type(type);
  }
  HRESULT get_Workspace(IWorkspace** workspace) override {
    if (!workspace) return E_POINTER;
    return workspace_.CopyTo(workspace);
  }
  OVIX_TEST_DATASET_UPKEEP_REFUSED

 protected:
  ComPtr<ITable> source_;
  ComPtr<IWorkspace> workspace_;
};

// A table joined to another: it is based on the table it forwards to.
class JoinedTable final : public ForwardingTable, public IRelQueryTable {
 public:
  using ForwardingTable::ForwardingTable;
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IRelQueryTable)
      return AnswerInterface(static_cast<IRelQueryTable*>(this), object);
    return ForwardingTable::InternalQueryInterface(riid, object);
  }
  HRESULT get_SourceTable(ITable** table) override {
    if (!table) return E_POINTER;
    *table = nullptr;
    if (FAILED(sourceFailure)) return sourceFailure;
    if (loopsBack)
      return ForwardingTable::QueryInterface(IID_ITable, reinterpret_cast<void**>(table));
    return source_.CopyTo(table);
  }

  // What the test sets: a failure of get_SourceTable, or a join that names itself as its table.
  HRESULT sourceFailure = S_OK;
  bool loopsBack = false;
};

// A table of route events over the rows of the table it forwards to; the query for the route event
// interface answers with `answer`'s failure when one is set.
class RouteEventTable final : public ForwardingTable, public IRouteEventSource {
 public:
  RouteEventTable(ITable* source, IWorkspace* workspace, HRESULT answer)
      : ForwardingTable(source, workspace), answer_(answer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IRouteEventSource)
      return Offer(static_cast<IRouteEventSource*>(this), answer_, object);
    return ForwardingTable::InternalQueryInterface(riid, object);
  }

 private:
  HRESULT answer_;
};

// The selection of a joined table: it forwards to another selection; the query for the joined
// selection interface answers with `answer`'s failure when one is set.
class JoinedSelection final : public framework::Unknown,
                              public ISelectionSet,
                              public IRelQueryTableSelectionSet {
 public:
  JoinedSelection(ISelectionSet* source, HRESULT answer)
      : framework::Unknown(nullptr), source_(source), answer_(answer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (riid == IID_ISelectionSet)
      return AnswerInterface(static_cast<ISelectionSet*>(this), object);
    if (riid == IID_IRelQueryTableSelectionSet) {
      return Offer(static_cast<IRelQueryTableSelectionSet*>(this), answer_, object);
    }
    return framework::Unknown::InternalQueryInterface(riid, object);
  }
  HRESULT get_FullName(IName** name) override { return source_->get_FullName(name); }
  HRESULT get_Target(ITable** table) override { return source_->get_Target(table); }
  HRESULT MakePermanent() override { return source_->MakePermanent(); }
  HRESULT get_Count(LONG* count) override { return source_->get_Count(count); }
  HRESULT Add(LONG oid) override { return source_->Add(oid); }
  HRESULT AddList(LONG count, LONG* oids) override { return source_->AddList(count, oids); }
  HRESULT Combine(ISelectionSet* other, ovixSetOperation operation,
                  ISelectionSet** result) override {
    return source_->Combine(other, operation, result);
  }
  HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override {
    return source_->Search(filter, recycling, cursor);
  }
  HRESULT Select(IQueryFilter* filter, ovixSelectionType type, ovixSelectionOption option,
                 IWorkspace* container, ISelectionSet** selection) override {
    return source_->Select(filter, type, option, container, selection);
  }
  HRESULT Refresh() override { return source_->Refresh(); }
  HRESULT get_IDs(IEnumIDs** ids) override { return source_->get_IDs(ids); }
  HRESULT RemoveList(LONG count, LONG* oids) override { return source_->RemoveList(count, oids); }

 private:
  ComPtr<ISelectionSet> source_;
  HRESULT answer_;
};

class TableSortTest : public FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    workspace_ = test_support::SqliteWorkspace::Create();
    table_ = workspace_->CreateTable(
        L"Parcels", L"OBJECTID",
        {{L"N", ColumnType::Integer}, {L"R", ColumnType::Real}, {L"S", ColumnType::Text}});
    table_->fields = NewFields({{L"OBJECTID", ovixFieldTypeOID, 0},
                                {L"N", ovixFieldTypeInteger, 0},
                                {L"R", ovixFieldTypeDouble, 0},
                                {L"S", ovixFieldTypeString, 8}});
    const SqlRow rows[] = {
        {int64_t{5}, 1.5, std::wstring(L"abc")},
        {kNull, -2.0, std::wstring(L"ABC")},
        {int64_t{-3}, 0.5, kNull},
        {int64_t{5}, kNull, std::wstring(L"abd")},
        {int64_t{0}, 7.0, std::wstring(L"ABCX")},
        {int64_t{-3}, -1.0, std::wstring(L"ABCD")},
    };
    for (const SqlRow& row : rows) ASSERT_GT(table_->AddRow(row), 0);
  }

  ComPtr<ITableSort> NewSort(const wchar_t* fields) {
    ComPtr<ITableSort> sort;
    EXPECT_EQ(framework::HandOutNew(new TableSort(nullptr), sort.put()), S_OK);
    EXPECT_EQ(sort->putref_Table(Table()), S_OK);
    EXPECT_EQ(sort->put_Fields(BString(fields)), S_OK);
    return sort;
  }
  ITable* Table() { return static_cast<ITable*>(table_.get()); }
  // A selection of every row of the table, of that kind.
  ComPtr<ISelectionSet> Selection(ovixSelectionType type) {
    ComPtr<ISelectionSetImpl> impl;
    EXPECT_EQ(framework::HandOutNew(new FIDSetSelection(nullptr), impl.put()), S_OK);
    EXPECT_EQ(impl->CreateNew(Table(), nullptr, type, ovixSelectionOptionEmpty, nullptr), S_OK);
    ComPtr<ISelectionSet> selection = QueryAs<ISelectionSet>(impl.get());
    LONG ids[] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(selection->AddList(6, ids), S_OK);
    return selection;
  }

  ComPtr<test_support::SqliteWorkspace> workspace_;
  ComPtr<test_support::SqliteTable> table_;
};

TEST_F(TableSortTest, KeysOrderRowsWithTiesByObjectId) {
  using Setting = std::function<void(ITableSort*)>;
  struct Case {
    const char* name;
    const wchar_t* fields;
    Setting setting;
    std::vector<LONG> expected;
  };
  auto none = [](ITableSort*) {};
  const Case cases[] = {
      // A null number sorts as 0.
      {"integer", L"N", none, {3, 6, 2, 5, 1, 4}},
      {"integer descending",
       L"N",
       [](ITableSort* s) { s->put_Ascending(BString(L"N"), VARIANT_FALSE); },
       {1, 4, 2, 5, 3, 6}},
      // Only VARIANT_TRUE is true.
      {"ascending 1 is descending",
       L"N",
       [](ITableSort* s) { s->put_Ascending(BString(L"N"), 1); },
       {1, 4, 2, 5, 3, 6}},
      {"double with a null", L"R", none, {2, 6, 4, 3, 1, 5}},
      // Without a case entry abc and ABC are equal and the object ID decides; a null text is empty.
      {"text", L"S", none, {3, 1, 2, 6, 5, 4}},
      {"text with case",
       L"S",
       [](ITableSort* s) { s->put_CaseSensitive(BString(L"S"), VARIANT_TRUE); },
       {3, 2, 6, 5, 1, 4}},
      {"three characters",
       L"S",
       [](ITableSort* s) { s->put_SortCharacters(BString(L"S"), 3); },
       {3, 1, 2, 5, 6, 4}},
      {"zero characters",
       L"S",
       [](ITableSort* s) { s->put_SortCharacters(BString(L"S"), 0); },
       {3, 1, 2, 6, 5, 4}},
      {"negative characters",
       L"S",
       [](ITableSort* s) { s->put_SortCharacters(BString(L"S"), -4); },
       {3, 1, 2, 6, 5, 4}},
      {"the whole length",
       L"S",
       [](ITableSort* s) { s->put_SortCharacters(BString(L"S"), 8); },
       {3, 1, 2, 6, 5, 4}},
      {"two keys, second descending",
       L"N,S",
       [](ITableSort* s) { s->put_Ascending(BString(L"S"), VARIANT_FALSE); },
       {6, 3, 5, 2, 4, 1}},
      // Names are trimmed and found whatever their case; the ascending entry is looked up with the
      // spelling of the fields text, so the entry stored under S does not apply to s.
      {"blanks and case",
       L" N , s ",
       [](ITableSort* s) { s->put_Ascending(BString(L"S"), VARIANT_FALSE); },
       {3, 6, 2, 5, 1, 4}},
      {"object ID descending",
       L"OBJECTID",
       [](ITableSort* s) { s->put_Ascending(BString(L"OBJECTID"), VARIANT_FALSE); },
       {6, 5, 4, 3, 2, 1}},
      {"object ID named between",
       L"N, OBJECTID, S",
       [](ITableSort* s) { s->put_Ascending(BString(L"OBJECTID"), VARIANT_FALSE); },
       {6, 3, 5, 2, 4, 1}},
      {"a field named twice", L"N, N", none, {3, 6, 2, 5, 1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ITableSort> sort = NewSort(c.fields);
    c.setting(sort.get());
    ASSERT_EQ(sort->Sort(nullptr), S_OK);
    EXPECT_EQ(SortedIds(sort.get()), c.expected);
    VARIANT_BOOL serverSide = VARIANT_TRUE;
    EXPECT_EQ(QueryAs<ITableSortImpl>(sort.get())->get_LastSortWasDoneServerSide(&serverSide),
              S_OK);
    EXPECT_EQ(serverSide, VARIANT_FALSE);
  }
}

// Booleans (true before false), bytes and currency, each null as zero, in both comparisons: the
// encoded keys, and the records compared key by key when a caller's comparison decides nothing.
TEST_F(TableSortTest, BooleansBytesAndCurrencyOrderAsTheirValues) {
  auto table = workspace_->CreateTable(
      L"Flags", L"OBJECTID",
      {{L"B", ColumnType::Integer}, {L"U", ColumnType::Integer}, {L"C", ColumnType::Real}});
  ComPtr<IFields> plain = NewFields({{L"OBJECTID", ovixFieldTypeOID, 0},
                                     {L"B", ovixFieldTypeInteger, 0},
                                     {L"U", ovixFieldTypeInteger, 0},
                                     {L"C", ovixFieldTypeDouble, 0}});
  ComPtr<IFieldsEdit> fields;
  ASSERT_EQ(framework::HandOutNew(new FieldSet(nullptr), fields.put()), S_OK);
  const VARTYPE types[] = {VT_I4, VT_BOOL, VT_UI1, VT_CY};
  for (LONG i = 0; i < 4; ++i) {
    ComPtr<IField> field;
    ASSERT_EQ(plain->get_Field(i, field.put()), S_OK);
    ComPtr<IField> typed;
    if (i > 0) {
      ASSERT_EQ(framework::HandOutNew(new TypedField(field.get(), types[i]), typed.put()), S_OK);
    }
    ASSERT_EQ(fields->AddField(i > 0 ? typed.get() : field.get()), S_OK);
  }
  table->fields = QueryAs<IFields>(fields.get());
  const SqlRow rows[] = {{int64_t{0}, int64_t{200}, 1.5},
                         {int64_t{1}, int64_t{7}, -2.25},
                         {kNull, kNull, kNull},
                         {int64_t{-1}, int64_t{0}, 1e6}};
  for (const SqlRow& row : rows) ASSERT_GT(table->AddRow(row), 0);

  struct Case {
    const wchar_t* fields;
    bool descending;
    std::vector<LONG> expected;
  };
  const Case cases[] = {
      {L"B", false, {2, 4, 1, 3}}, {L"B", true, {1, 3, 2, 4}},  {L"U", false, {3, 4, 2, 1}},
      {L"U", true, {1, 2, 3, 4}},  {L"C", false, {2, 3, 1, 4}}, {L"C", true, {4, 1, 3, 2}},
  };
  for (bool byRecords : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(c.fields)) +
                   (c.descending ? " descending" : "") + (byRecords ? " by records" : " by keys"));
      ComPtr<ITableSort> sort;
      ASSERT_EQ(framework::HandOutNew(new TableSort(nullptr), sort.put()), S_OK);
      ASSERT_EQ(sort->putref_Table(static_cast<ITable*>(table.get())), S_OK);
      ASSERT_EQ(sort->put_Fields(BString(c.fields)), S_OK);
      ASSERT_EQ(sort->put_Ascending(BString(c.fields), c.descending ? VARIANT_FALSE : VARIANT_TRUE),
                S_OK);
      Undecided* asked = new Undecided(nullptr);
      ComPtr<ITableSortCallBack> undecided;
      ASSERT_EQ(framework::HandOutNew(asked, undecided.put()), S_OK);
      if (byRecords) {
        ASSERT_EQ(sort->putref_Compare(undecided.get()), S_OK);
      }
      ASSERT_EQ(sort->Sort(nullptr), S_OK);
      EXPECT_EQ(SortedIds(sort.get()), c.expected);
      EXPECT_EQ(asked->calls > 0, byRecords);
    }
  }
}

TEST_F(TableSortTest, FieldTextsThatNameNoUsableKeysAreRefused) {
  struct Case {
    const wchar_t* fields;
    HRESULT result;
  };
  // The table has four fields: three named keys and the object ID fit, five do not.
  for (const Case& c :
       {Case{L"Nope", E_FAIL}, Case{L"", E_FAIL}, Case{L"N,", E_FAIL}, Case{L"N, N, N", S_OK},
        Case{L"N, N, N, N", E_FAIL}, Case{L"N, S, R, N, S, R, N", E_FAIL}}) {
    ComPtr<ITableSort> sort = NewSort(c.fields);
    EXPECT_EQ(sort->Sort(nullptr), c.result) << testing::PrintToString(std::wstring(c.fields));
    if (c.result != S_OK) {
      LONG id = 0;
      EXPECT_EQ(sort->get_IDByIndex(0, &id), E_FAIL);
      EXPECT_EQ(id, -1);
    }
  }
  ComPtr<ITableSort> unset;
  ASSERT_EQ(framework::HandOutNew(new TableSort(nullptr), unset.put()), S_OK);
  EXPECT_EQ(unset->Sort(nullptr), E_FAIL);
  EXPECT_EQ(unset->putref_Table(nullptr), E_FAIL);
  ComPtr<ITable> table;
  EXPECT_EQ(unset->get_Table(table.put()), E_FAIL);
  ComPtr<ISelectionSet> selection;
  EXPECT_EQ(unset->get_SelectionSet(selection.put()), E_FAIL);
}

TEST_F(TableSortTest, EmptyResultAndEnumerator) {
  ComPtr<ITableSort> sort = NewSort(L"N");
  ComPtr<IQueryFilter> filter = NewQueryFilter();
  ASSERT_EQ(filter->put_WhereClause(BString(L"N > 100")), S_OK);
  ASSERT_EQ(sort->putref_QueryFilter(filter.get()), S_OK);
  ASSERT_EQ(sort->Sort(nullptr), S_OK);
  LONG id = 0;
  EXPECT_EQ(sort->get_IDByIndex(0, &id), E_FAIL);
  EXPECT_EQ(id, -1);

  // The filter restricts the rows; the sort works on a copy and leaves the caller's filter alone.
  ASSERT_EQ(filter->put_WhereClause(BString(L"N >= 0")), S_OK);
  ASSERT_EQ(sort->Sort(nullptr), S_OK);
  EXPECT_EQ(SortedIds(sort.get()), (std::vector<LONG>{5, 1, 4}));
  BString subFields;
  EXPECT_EQ(filter->get_SubFields(&subFields), S_OK);
  EXPECT_EQ(Text(subFields), L"*");
  EXPECT_EQ(sort->get_IDByIndex(3, &id), E_FAIL);

  ComPtr<IEnumIDs> ids;
  ASSERT_EQ(sort->get_IDs(ids.put()), S_OK);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<LONG> seen;
    while (ids->Next(&id) == S_OK) seen.push_back(id);
    EXPECT_EQ(seen, (std::vector<LONG>{5, 1, 4}));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(ids->Next(&id), S_FALSE);
    EXPECT_EQ(ids->Reset(), S_OK);
  }
}

// A given cursor is read to its end as it stands: the sort's query filter does not apply to it.
TEST_F(TableSortTest, GivenCursorIsReadAsItStands) {
  ComPtr<IQueryFilter> only = NewQueryFilter();
  ASSERT_EQ(only->put_WhereClause(BString(L"N = 5 OR N IS NULL")), S_OK);
  ComPtr<ICursor> cursor;
  ASSERT_EQ(Table()->Search(only.get(), VARIANT_FALSE, cursor.put()), S_OK);
  ComPtr<ITableSort> sort = NewSort(L"S");
  ASSERT_EQ(sort->putref_Cursor(cursor.get()), S_OK);
  ComPtr<IQueryFilter> ignored = NewQueryFilter();
  ASSERT_EQ(ignored->put_WhereClause(BString(L"N < 0")), S_OK);
  ASSERT_EQ(sort->putref_QueryFilter(ignored.get()), S_OK);
  ASSERT_EQ(sort->Sort(nullptr), S_OK);
  EXPECT_EQ(SortedIds(sort.get()), (std::vector<LONG>{1, 2, 4}));
}

TEST_F(TableSortTest, CallbackDecidesTheKeysItWants) {
  for (bool descending : {false, true}) {
    SCOPED_TRACE(descending);
    ComPtr<ITableSort> sort = NewSort(L"N, S");
    if (descending) {
      ASSERT_EQ(sort->put_Ascending(BString(L"S"), VARIANT_FALSE), S_OK);
    }
    LengthCompare* callback = new LengthCompare(nullptr);
    ComPtr<ITableSortCallBack> compare;
    ASSERT_EQ(framework::HandOutNew(callback, compare.put()), S_OK);
    ASSERT_EQ(sort->putref_Compare(compare.get()), S_OK);
    ASSERT_EQ(sort->Sort(nullptr), S_OK);
    // N by the sort itself; S longer first (shorter first descending); equal lengths by ID.
    EXPECT_EQ(SortedIds(sort.get()), descending ? (std::vector<LONG>{3, 6, 2, 5, 1, 4})
                                                : (std::vector<LONG>{6, 3, 5, 2, 1, 4}));
    ASSERT_FALSE(callback->calls.empty());
    for (auto [fieldIndex, sortIndex] : callback->calls) {
      EXPECT_EQ(fieldIndex, std::vector<LONG>({1, 3, 0})[static_cast<size_t>(sortIndex)]);
    }
  }
}

TEST_F(TableSortTest, CancelEndsTheSortWithoutResultAndRestoresTheProgressRange) {
  ComPtr<ITableSort> sort = NewSort(L"N");
  StopAfter* tracker = new StopAfter(nullptr, 2);
  ComPtr<ITrackCancel> cancel;
  ASSERT_EQ(framework::HandOutNew(tracker, cancel.put()), S_OK);
  EXPECT_EQ(sort->Sort(cancel.get()), E_ABORT);
  LONG id = 0;
  EXPECT_EQ(sort->get_IDByIndex(0, &id), E_FAIL);
  // Six rows give the range 0 to 0 while the sort runs, then the caller's range again.
  EXPECT_EQ(tracker->ranges, (std::vector<LONG>{0, 0, 10, 20}));

  StopAfter* patient = new StopAfter(nullptr, 100);
  ComPtr<ITrackCancel> never;
  ASSERT_EQ(framework::HandOutNew(patient, never.put()), S_OK);
  EXPECT_EQ(sort->Sort(never.get()), S_OK);
  EXPECT_EQ(SortedIds(sort.get()).size(), 6u);
}

// NaN has one place: after every number and equal to itself, so the order stays consistent.
TEST_F(TableSortTest, NotANumberSortsAfterEveryNumber) {
  TableSort* sort = new TableSort(nullptr);
  ComPtr<ITableSort> hold;
  ASSERT_EQ(framework::HandOutNew(sort, hold.put()), S_OK);
  ASSERT_EQ(hold->putref_Table(Table()), S_OK);
  ASSERT_EQ(hold->put_Fields(BString(L"R")), S_OK);
  ASSERT_EQ(hold->Sort(nullptr), S_OK);
  // The records of that sort: the double, then the object ID.
  auto record = [](double value, LONG oid) {
    std::vector<unsigned char> bytes(12);
    std::memcpy(bytes.data(), &value, 8);
    std::memcpy(bytes.data() + 8, &oid, 4);
    return bytes;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double a;
    double b;
    int order;
  };
  for (const Case& c : {Case{nan, 1.0, 1}, Case{1.0, nan, -1}, Case{nan, inf, 1},
                        Case{-inf, nan, -1}, Case{nan, nan, 0}, Case{2.0, 1.0, 1}}) {
    std::vector<unsigned char> a = record(c.a, 7), b = record(c.b, 7);
    EXPECT_EQ(sort->CompareRecords(a.data(), b.data()), c.order) << c.a << " " << c.b;
  }
}

// More rows than the external sort keeps in memory: runs are spilled and merged, and the order
// is the one a plain sort of the same keys gives.
TEST_F(TableSortTest, RowsBeyondTheMemoryBudgetSortThroughRuns) {
  auto table = workspace_->CreateTable(L"Large", L"OBJECTID", {{L"S", ColumnType::Text}});
  table->fields = NewFields({{L"OBJECTID", ovixFieldTypeOID, 0}, {L"S", ovixFieldTypeString, 255}});
  // Each record takes 1,024 bytes, so 5,000 of them fill the smallest budget.
  constexpr LONG kRows = 6000;
  std::mt19937 random(7);
  std::vector<std::pair<std::wstring, LONG>> expected;
  ASSERT_TRUE(workspace_->Database().Begin());
  for (LONG i = 1; i <= kRows; ++i) {
    std::wstring text(255, L'a');
    for (size_t k = 0; k < 3; ++k) text[k] = static_cast<wchar_t>(L'a' + random() % 26);
    ASSERT_EQ(table->AddRow({text}), i);
    expected.emplace_back(text, i);
  }
  ASSERT_TRUE(workspace_->Database().Commit());
  std::sort(expected.begin(), expected.end());

  // Past the in-memory limit the encoded keys go to the external sort; a caller's comparison sends
  // the records there whatever their size.
  struct Case {
    const char* name;
    size_t inMemoryLimit;
    bool callback;
  };
  for (const Case& c :
       {Case{"encoded keys in memory", TableSort::kDefaultInMemoryLimit, false},
        Case{"encoded keys through runs", 100000, false}, Case{"records through runs", 0, true}}) {
    SCOPED_TRACE(c.name);
    TableSort* made = new TableSort(nullptr);
    ComPtr<ITableSort> sort;
    ASSERT_EQ(framework::HandOutNew(made, sort.put()), S_OK);
    made->SetInMemoryLimit(c.inMemoryLimit);
    ComPtr<ITableSortCallBack> undecided;
    Undecided* asked = new Undecided(nullptr);
    ASSERT_EQ(framework::HandOutNew(asked, undecided.put()), S_OK);
    if (c.callback) {
      ASSERT_EQ(sort->putref_Compare(undecided.get()), S_OK);
    }
    ASSERT_EQ(sort->putref_Table(static_cast<ITable*>(table.get())), S_OK);
    ASSERT_EQ(sort->put_Fields(BString(L"S")), S_OK);
    ASSERT_EQ(sort->put_CaseSensitive(BString(L"S"), VARIANT_TRUE), S_OK);
    ASSERT_EQ(sort->Sort(nullptr), S_OK);
    std::vector<LONG> ids = SortedIds(sort.get());
    ASSERT_EQ(ids.size(), expected.size());
    for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], expected[i].second) << i;
    EXPECT_EQ(asked->calls > 0, c.callback);
  }
}

// The encoded key of a record orders as the record itself: for every pair of records of keys of
// every type, with values at the edges (NaN, signed zeros, infinities, the ends of the integers,
// characters that fold, ends of text inside a text, characters beyond 31 bits), memcmp of the two
// keys agrees with CompareRecords.
TEST_F(TableSortTest, EncodedKeysOrderAsTheRecords) {
  auto table = workspace_->CreateTable(L"Kinds", L"OBJECTID",
                                       {{L"I2", ColumnType::Integer},
                                        {L"I4", ColumnType::Integer},
                                        {L"R4", ColumnType::Real},
                                        {L"R8", ColumnType::Real},
                                        {L"D", ColumnType::Real},
                                        {L"S", ColumnType::Text}});
  table->fields = NewFields({{L"OBJECTID", ovixFieldTypeOID, 0},
                             {L"I2", ovixFieldTypeSmallInteger, 0},
                             {L"I4", ovixFieldTypeInteger, 0},
                             {L"R4", ovixFieldTypeSingle, 0},
                             {L"R8", ovixFieldTypeDouble, 0},
                             {L"D", ovixFieldTypeDate, 0},
                             {L"S", ovixFieldTypeString, 3}});
  ASSERT_GT(table->AddRow({int64_t{1}, int64_t{1}, 1.0, 1.0, 1.0, std::wstring(L"a")}), 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double doubles[] = {nan, -nan, inf, -inf, 0.0, -0.0, 1.0, -1.0, 1e-310, -1e-310, 2.5, -2.5};
  const int32_t integers[] = {0, 1, -1, 2, -2, INT32_MAX, INT32_MIN, 32767, -32768};
  const uint32_t characters[] = {0,    L'a', L'A', L'_',        L'z',        L'Z',
                                 0xE9, 0xC9, 0xDF, 0x80000001u, 0xFFFFFFFFu, 0x10400};
  std::mt19937 random(11);
  auto pick = [&](const auto& values) { return values[random() % std::size(values)]; };
  struct Setting {
    const char* name;
    bool descending;
    bool caseSensitive;
  };
  for (const Setting& setting : {Setting{"ascending, without case", false, false},
                                 Setting{"descending, with case", true, true}}) {
    SCOPED_TRACE(setting.name);
    TableSort* sort = new TableSort(nullptr);
    ComPtr<ITableSort> hold;
    ASSERT_EQ(framework::HandOutNew(sort, hold.put()), S_OK);
    ASSERT_EQ(hold->putref_Table(static_cast<ITable*>(table.get())), S_OK);
    ASSERT_EQ(hold->put_Fields(BString(L"S, I2, I4, R4, R8, D")), S_OK);
    for (const wchar_t* name : {L"S", L"I4", L"R8"}) {
      ASSERT_EQ(
          hold->put_Ascending(BString(name), setting.descending ? VARIANT_FALSE : VARIANT_TRUE),
          S_OK);
    }
    ASSERT_EQ(hold->put_CaseSensitive(BString(L"S"),
                                      setting.caseSensitive ? VARIANT_TRUE : VARIANT_FALSE),
              S_OK);
    ASSERT_EQ(hold->Sort(nullptr), S_OK);
    // The record: three characters, I2, I4, R4, R8, D, then the object ID.
    constexpr size_t kLength = 12 + 2 + 4 + 4 + 8 + 8 + 4;
    auto record = [&] {
      std::vector<unsigned char> bytes(kLength);
      unsigned char* out = bytes.data();
      for (int i = 0; i < 3; ++i, out += 4) {
        uint32_t ch = pick(characters);
        std::memcpy(out, &ch, 4);
      }
      int16_t i2 = static_cast<int16_t>(pick(integers));
      int32_t i4 = pick(integers), oid = pick(integers);
      float r4 = static_cast<float>(pick(doubles));
      double r8 = pick(doubles), date = pick(doubles);
      std::memcpy(out, &i2, 2);
      std::memcpy(out + 2, &i4, 4);
      std::memcpy(out + 6, &r4, 4);
      std::memcpy(out + 10, &r8, 8);
      std::memcpy(out + 18, &date, 8);
      std::memcpy(out + 26, &oid, 4);
      return bytes;
    };
    for (int i = 0; i < 20000; ++i) {
      std::vector<unsigned char> a = record(), b = record();
      // Mostly equal leading keys, so that the later keys decide too.
      if (i % 2) std::copy(a.begin(), a.begin() + 12 + 2 * (i % 7), b.begin());
      std::vector<unsigned char> ka(kLength), kb(kLength);
      sort->EncodeRecord(a.data(), ka.data());
      sort->EncodeRecord(b.data(), kb.data());
      int byKeys = std::memcmp(ka.data(), kb.data(), kLength);
      int byRecords = sort->CompareRecords(a.data(), b.data());
      ASSERT_EQ((byKeys > 0) - (byKeys < 0), byRecords) << i;
    }
  }
}

// The sorted rows come in the order of the IDs, fetched by IN lists of the sorted IDs; rows
// deleted since the sort are skipped.
TEST_F(TableSortTest, SortedCursorHandsOutRowsInSortedOrder) {
  ComPtr<ITableSort> sort = NewSort(L"N");
  ASSERT_EQ(sort->Sort(nullptr), S_OK);
  ASSERT_TRUE(table_->Rows().Delete(5));
  table_->queries.clear();
  ComPtr<ICursor> cursor;
  ASSERT_EQ(sort->get_Rows(cursor.put()), S_OK);
  EXPECT_FALSE(QueryAs<IFeatureCursor>(cursor.get()));
  std::vector<LONG> seen;
  ComPtr<IRow> row;
  while (cursor->NextRow(row.put()) == S_OK) {
    LONG oid = 0;
    ASSERT_EQ(row->get_OID(&oid), S_OK);
    seen.push_back(oid);
  }
  EXPECT_EQ(seen, (std::vector<LONG>{3, 6, 2, 1, 4}));
  EXPECT_FALSE(row);
  EXPECT_EQ(cursor->NextRow(row.put()), S_FALSE);
  EXPECT_EQ(table_->queries, (std::vector<std::wstring>{L"OBJECTID in (3,6,2,5,1,4)"}));
  LONG index = -1;
  EXPECT_EQ(cursor->FindField(BString(L"S"), &index), S_OK);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(cursor->UpdateRow(nullptr), E_FAIL);
  EXPECT_EQ(cursor->DeleteRow(), E_FAIL);
  EXPECT_EQ(cursor->InsertRow(nullptr, nullptr), E_FAIL);
  EXPECT_EQ(cursor->Flush(), S_FALSE);
}

TEST_F(TableSortTest, SortedCursorOverNoRowsStillHasFields) {
  ComPtr<ITableSort> sort = NewSort(L"N");
  ComPtr<IQueryFilter> none = NewQueryFilter();
  ASSERT_EQ(none->put_WhereClause(BString(L"N > 100")), S_OK);
  ASSERT_EQ(sort->putref_QueryFilter(none.get()), S_OK);
  ASSERT_EQ(sort->Sort(nullptr), S_OK);
  table_->queries.clear();
  ComPtr<ICursor> cursor;
  ASSERT_EQ(sort->get_Rows(cursor.put()), S_OK);
  ComPtr<IRow> row;
  EXPECT_EQ(cursor->NextRow(row.put()), S_FALSE);
  ComPtr<IFields> fields;
  EXPECT_EQ(cursor->get_Fields(fields.put()), S_OK);
  EXPECT_TRUE(fields);
  EXPECT_EQ(table_->queries, (std::vector<std::wstring>{L"OBJECTID = -1"}));
}

// A whole batch of rows deleted since the sort: the same load goes on with the next batch.
TEST_F(TableSortTest, SortedCursorSkipsBatchesWhoseRowsAreGone) {
  for (LONG i = 0; i < 244; ++i)
    ASSERT_GT(table_->AddRow({int64_t{100 + i}, 0.0, std::wstring(L"x")}), 0);
  ComPtr<ITableSort> sort = NewSort(L"N");
  ASSERT_EQ(sort->put_Ascending(BString(L"N"), VARIANT_FALSE), S_OK);
  ASSERT_EQ(sort->Sort(nullptr), S_OK);
  // Descending N: the 244 added rows first (IDs 250 down to 7), then the six of the fixture.
  for (LONG oid = 250; oid > 150; --oid) ASSERT_TRUE(table_->Rows().Delete(oid));
  table_->queries.clear();
  ComPtr<ICursor> cursor;
  ASSERT_EQ(sort->get_Rows(cursor.put()), S_OK);
  ComPtr<IRow> row;
  ASSERT_EQ(cursor->NextRow(row.put()), S_OK);
  LONG oid = 0;
  ASSERT_EQ(row->get_OID(&oid), S_OK);
  EXPECT_EQ(oid, 150);
  ASSERT_EQ(table_->queries.size(), 2u);
  LONG count = 1;
  while (cursor->NextRow(row.put()) == S_OK) ++count;
  EXPECT_EQ(count, 150);
  // Every batch names at most 100 IDs.
  for (const std::wstring& query : table_->queries) {
    EXPECT_LE(std::count(query.begin(), query.end(), L','), 99) << test_support::ToUtf8(query);
  }
}

// Which stores get the ordering, and the ORDER BY clause each kind of store is sent.
TEST_F(TableSortTest, DatabaseOrderingDecisionAndClauses) {
  using Setting = std::function<void(test_support::SqliteWorkspace*, ITableSort*)>;
  auto none = [](test_support::SqliteWorkspace*, ITableSort*) {};
  struct Case {
    const char* name;
    GUID factory;
    const wchar_t* fields;
    Setting setting;
    const wchar_t* clause;         // null: sorted in memory without asking the store
    std::vector<LONG> ids = {};    // the sorted IDs when the case fixes them
    GUID failedQuery = GUID_NULL;  // the interface whose failed query is reported, if any
  };
  // By N: memory takes the null as 0 and breaks ties by object ID; SQLite puts the null first.
  const std::vector<LONG> kMemoryOrder{3, 6, 2, 5, 1, 4};
  const std::vector<LONG> kStoreOrder{2, 3, 6, 5, 1, 4};
  auto selection = [this](ovixSelectionType type) {
    return [this, type](auto*, ITableSort* s) {
      ASSERT_EQ(s->putref_SelectionSet(Selection(type).get()), S_OK);
    };
  };
  auto joinedSelection = [this](HRESULT answer) {
    return [this, answer](auto*, ITableSort* s) {
      ComPtr<ISelectionSet> joined;
      ASSERT_EQ(
          framework::HandOutNew(
              new JoinedSelection(Selection(ovixSelectionTypeIDSet).get(), answer), joined.put()),
          S_OK);
      ASSERT_EQ(s->putref_SelectionSet(joined.get()), S_OK);
    };
  };
  auto routeEvents = [this](HRESULT answer) {
    return [this, answer](test_support::SqliteWorkspace* w, ITableSort* s) {
      ComPtr<ITable> events;
      ASSERT_EQ(
          framework::HandOutNew(new RouteEventTable(Table(), static_cast<IWorkspace*>(w), answer),
                                events.put()),
          S_OK);
      ASSERT_EQ(s->putref_Table(events.get()), S_OK);
    };
  };
  const Case cases[] = {
      {"enterprise", CLSID_KvzWorkspaceFactory, L"N, S", none, L"ORDER BY [N], [S]"},
      {"enterprise without delimiters", CLSID_KvzWorkspaceFactory, L"N, S",
       [](test_support::SqliteWorkspace* w, ITableSort*) {
         w->delimiterPrefix = w->delimiterSuffix = L"";
       },
       L"ORDER BY N, S"},
      // Names go in as the schema spells them.
      {"other spelling", CLSID_KvzWorkspaceFactory, L"n", none, L"ORDER BY [N]"},
      {"enterprise, orders", CLSID_KvzWorkspaceFactory, L"N, S",
       [](auto*, ITableSort* s) {
         s->put_Ascending(BString(L"N"), VARIANT_FALSE);
         s->put_Ascending(BString(L"S"), VARIANT_TRUE);
       },
       L"ORDER BY [N] DESC, [S] ASC"},
      {"unknown store", CLSID_RecordingWorkspaceFactory, L"N", none, nullptr},
      {"no factory", GUID_NULL, L"N", none, nullptr},
      {"push cleared", CLSID_KvzWorkspaceFactory, L"N",
       [](auto*, ITableSort* s) {
         QueryAs<ITableSortImpl>(s)->put_PushOrderByIfPossible(VARIANT_FALSE);
       },
       nullptr},
      {"access", CLSID_AccessWorkspaceFactory, L"N, S", none, L"ORDER BY [N], [S]"},
      {"access in an edit session", CLSID_AccessWorkspaceFactory, L"N",
       [](test_support::SqliteWorkspace* w, ITableSort*) { w->beingEdited = true; }, nullptr},
      {"file geodatabase, case entries", CLSID_FolderstoreWorkspaceFactory, L"N, S",
       [](test_support::SqliteWorkspace* w, ITableSort* s) {
         w->comparesWithCase = true;
         s->put_CaseSensitive(BString(L"S"), VARIANT_FALSE);
         s->put_Ascending(BString(L"N"), VARIANT_FALSE);
       },
       L"ORDER BY [N] DESC, [S] COLLATE NOCASE"},
      {"case on a store without case", CLSID_KvzWorkspaceFactory, L"N",
       [](auto*, ITableSort* s) { s->put_CaseSensitive(BString(L"Other"), VARIANT_TRUE); },
       nullptr},
      {"no case on a store with case", CLSID_KvzWorkspaceFactory, L"N, S",
       [](test_support::SqliteWorkspace* w, ITableSort* s) {
         w->comparesWithCase = true;
         s->put_CaseSensitive(BString(L"S"), VARIANT_FALSE);
       },
       L"ORDER BY [N], UPPER([S])"},
      {"no case without an upper-case function", CLSID_KvzWorkspaceFactory, L"N",
       [](test_support::SqliteWorkspace* w, ITableSort* s) {
         w->comparesWithCase = true;
         w->functionNames.erase(14);
         s->put_CaseSensitive(BString(L"S"), VARIANT_FALSE);
       },
       nullptr},
      {"cut-off texts", CLSID_KvzWorkspaceFactory, L"S, N",
       [](test_support::SqliteWorkspace* w, ITableSort* s) {
         w->comparesWithCase = true;
         s->put_SortCharacters(BString(L"S"), 3);
         s->put_SortCharacters(BString(L"N"), 0);
         s->put_CaseSensitive(BString(L"S"), VARIANT_FALSE);
       },
       L"ORDER BY UPPER(SUBSTR([S], 1, 3) ), SUBSTR([N], 1, 0) "},
      {"cut-off texts without a substring function", CLSID_KvzWorkspaceFactory, L"S",
       [](test_support::SqliteWorkspace* w, ITableSort* s) {
         w->functionNames.erase(12);
         s->put_SortCharacters(BString(L"S"), 3);
       },
       nullptr},
      // A function name the store gives that is no plain name is not written into SQL.
      {"odd function name", CLSID_KvzWorkspaceFactory, L"S",
       [](test_support::SqliteWorkspace* w, ITableSort* s) {
         w->comparesWithCase = true;
         w->functionNames[14] = L"UPPER(S)) --";
         s->put_CaseSensitive(BString(L"S"), VARIANT_FALSE);
       },
       nullptr},
      {"compare callback", CLSID_KvzWorkspaceFactory, L"N",
       [](auto*, ITableSort* s) {
         ComPtr<ITableSortCallBack> compare;
         framework::HandOutNew(new LengthCompare(nullptr), compare.put());
         s->putref_Compare(compare.get());
       },
       nullptr},
      // A held cursor is read as it stands, never searched again in order.
      {"held cursor", CLSID_KvzWorkspaceFactory, L"N",
       [this](auto*, ITableSort* s) {
         ComPtr<ICursor> cursor;
         ASSERT_EQ(Table()->Search(nullptr, VARIANT_FALSE, cursor.put()), S_OK);
         ASSERT_EQ(s->putref_Cursor(cursor.get()), S_OK);
       },
       nullptr},
      // A selection held in memory as rows is sorted in memory; one stored as IDs by the store.
      {"selection held in memory", CLSID_KvzWorkspaceFactory, L"N",
       selection(ovixSelectionTypeSnapshot), nullptr, kMemoryOrder},
      {"stored selection", CLSID_KvzWorkspaceFactory, L"N", selection(ovixSelectionTypeIDSet),
       L"ORDER BY [N]", kStoreOrder},
      // The selection of a joined table and a table of route events are sorted in memory; a query
      // for their interfaces that fails otherwise than "no such interface" counts as not offered
      // and is written to the debug output.
      {"selection of a joined table", CLSID_KvzWorkspaceFactory, L"N", joinedSelection(S_OK),
       nullptr, kMemoryOrder},
      {"selection whose join query fails", CLSID_KvzWorkspaceFactory, L"N",
       joinedSelection(E_UNEXPECTED), L"ORDER BY [N]", kStoreOrder, IID_IRelQueryTableSelectionSet},
      {"table of route events", CLSID_KvzWorkspaceFactory, L"N", routeEvents(S_OK), nullptr,
       kMemoryOrder},
      {"table whose route event query fails", CLSID_KvzWorkspaceFactory, L"N",
       routeEvents(E_UNEXPECTED), L"ORDER BY [N]", kStoreOrder, IID_IRouteEventSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    workspace_->factoryClass = c.factory;
    workspace_->answersSyntaxAndEditState = true;
    workspace_->functionNames = {{12, L"SUBSTR"}, {14, L"UPPER"}};
    workspace_->delimiterPrefix = L"[";
    workspace_->delimiterSuffix = L"]";
    workspace_->comparesWithCase = false;
    workspace_->beingEdited = false;
    table_->postfixClauses.clear();
    ComPtr<ITableSort> sort = NewSort(c.fields);
    c.setting(workspace_.get(), sort.get());
    test_support::DebugCapture debug;
    ASSERT_EQ(sort->Sort(nullptr), S_OK);
    VARIANT_BOOL serverSide = VARIANT_FALSE;
    EXPECT_EQ(QueryAs<ITableSortImpl>(sort.get())->get_LastSortWasDoneServerSide(&serverSide),
              S_OK);
    EXPECT_EQ(serverSide, c.clause ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(table_->postfixClauses,
              c.clause ? std::vector<std::wstring>{c.clause} : std::vector<std::wstring>{});
    std::vector<LONG> ids = SortedIds(sort.get());
    EXPECT_EQ(ids.size(), 6u);
    if (!c.ids.empty()) {
      EXPECT_EQ(ids, c.ids);
    }
    std::vector<std::wstring> reported;
    if (c.failedQuery != GUID_NULL) {
      reported.push_back(L"QueryInterface on " + test_support::BracedId(c.failedQuery) +
                         L" failed: 8000FFFF\n");
    }
    EXPECT_EQ(debug.lines(), reported);
  }
}

// A fields text that names no field never reaches the store as SQL.
TEST_F(TableSortTest, NamesThatAreNoFieldsNeverReachTheStore) {
  workspace_->factoryClass = CLSID_KvzWorkspaceFactory;
  for (const wchar_t* fields : {L"N; DROP TABLE Parcels", L"N, S) UNION SELECT 1 --", L"\"N\""}) {
    table_->postfixClauses.clear();
    ComPtr<ITableSort> sort = NewSort(fields);
    EXPECT_EQ(sort->Sort(nullptr), E_FAIL);
    EXPECT_TRUE(table_->postfixClauses.empty());
  }
  EXPECT_TRUE(workspace_->Database().HasTable(L"Parcels"));
}

TEST_F(TableSortTest, OrderedSearchGivesTheStoresOrderAndAFailedOneFallsBackToMemory) {
  workspace_->factoryClass = CLSID_KvzWorkspaceFactory;
  workspace_->answersSyntaxAndEditState = true;
  ComPtr<ITableSort> sort = NewSort(L"R");
  ASSERT_EQ(sort->put_Ascending(BString(L"R"), VARIANT_FALSE), S_OK);
  ASSERT_EQ(sort->Sort(nullptr), S_OK);
  // SQLite puts the null last when descending.
  EXPECT_EQ(SortedIds(sort.get()), (std::vector<LONG>{5, 1, 3, 6, 2, 4}));
  // A cancel on the ordered path keeps the IDs collected before it.
  StopAfter* tracker = new StopAfter(nullptr, 2);
  ComPtr<ITrackCancel> cancel;
  ASSERT_EQ(framework::HandOutNew(tracker, cancel.put()), S_OK);
  EXPECT_EQ(sort->Sort(cancel.get()), E_ABORT);
  EXPECT_EQ(SortedIds(sort.get()), (std::vector<LONG>{5, 1}));
  EXPECT_EQ(tracker->ranges, (std::vector<LONG>{0, 0, 10, 20}));

  // A file geodatabase's COLLATE CASE is a collation SQLite does not know: the search fails and
  // the rows are sorted in memory instead.
  workspace_->factoryClass = CLSID_FolderstoreWorkspaceFactory;
  workspace_->delimiterPrefix = L"\"";
  workspace_->delimiterSuffix = L"\"";
  workspace_->comparesWithCase = true;
  table_->postfixClauses.clear();
  sort = NewSort(L"S");
  ASSERT_EQ(sort->put_CaseSensitive(BString(L"S"), VARIANT_TRUE), S_OK);
  ASSERT_EQ(sort->Sort(nullptr), S_OK);
  EXPECT_EQ(table_->postfixClauses, std::vector<std::wstring>{L"ORDER BY \"S\" COLLATE CASE"});
  VARIANT_BOOL serverSide = VARIANT_TRUE;
  EXPECT_EQ(QueryAs<ITableSortImpl>(sort.get())->get_LastSortWasDoneServerSide(&serverSide), S_OK);
  EXPECT_EQ(serverSide, VARIANT_FALSE);
  EXPECT_EQ(SortedIds(sort.get()), (std::vector<LONG>{3, 2, 6, 5, 1, 4}));
}

// A sorted cursor over a joined table cuts its IN lists to the longest where clause of the store of
// the table the join is finally based on, not to that of the join's own workspace.
TEST_F(TableSortTest, SortedCursorOverAJoinedTableAsksTheInnermostStore) {
  ComPtr<test_support::SqliteWorkspace> joinWorkspace = test_support::SqliteWorkspace::Create();
  auto join = [&](ITable* source) {
    ComPtr<ITable> joined;
    EXPECT_EQ(
        framework::HandOutNew(
            new JoinedTable(source, static_cast<IWorkspace*>(joinWorkspace.get())), joined.put()),
        S_OK);
    return joined;
  };
  ComPtr<ITable> once = join(Table());
  ComPtr<ITable> twice = join(once.get());
  auto fetches = [&](ITable* table) {
    ComPtr<ITableSort> sort;
    EXPECT_EQ(framework::HandOutNew(new TableSort(nullptr), sort.put()), S_OK);
    EXPECT_EQ(sort->putref_Table(table), S_OK);
    EXPECT_EQ(sort->put_Fields(BString(L"N")), S_OK);
    EXPECT_EQ(sort->Sort(nullptr), S_OK);
    table_->queries.clear();
    ComPtr<ICursor> cursor;
    EXPECT_EQ(sort->get_Rows(cursor.put()), S_OK);
    std::vector<LONG> seen;
    ComPtr<IRow> row;
    while (cursor && cursor->NextRow(row.put()) == S_OK) {
      LONG oid = 0;
      EXPECT_EQ(row->get_OID(&oid), S_OK);
      seen.push_back(oid);
    }
    EXPECT_EQ(seen, (std::vector<LONG>{3, 6, 2, 5, 1, 4}));
    return table_->queries;
  };
  // 24 characters leave room for "3,6,2,5" after "OBJECTID IN ( " and " ) "; the join's own
  // workspace states no limit.
  workspace_->maxWhereClauseLength = 24;
  const std::vector<std::wstring> cut{L"OBJECTID in (3,6,2,5)", L"OBJECTID in (1,4)"};
  EXPECT_EQ(fetches(Table()), cut);
  EXPECT_EQ(fetches(once.get()), cut);
  EXPECT_EQ(fetches(twice.get()), cut);
  // Too short for even one ID: the rows are fetched by their IDs.
  workspace_->maxWhereClauseLength = 10;
  EXPECT_EQ(fetches(twice.get()), std::vector<std::wstring>{L"GetRows 3,6,2,5,1,4"});

  // A join that cannot name its table, or names itself, stops the walk at the join: its own
  // workspace, without a limit, decides.
  const std::vector<std::wstring> whole{L"OBJECTID in (3,6,2,5,1,4)"};
  JoinedTable* broken = new JoinedTable(Table(), static_cast<IWorkspace*>(joinWorkspace.get()));
  ComPtr<ITable> held;
  ASSERT_EQ(framework::HandOutNew(broken, held.put()), S_OK);
  broken->sourceFailure = E_UNEXPECTED;
  EXPECT_EQ(fetches(held.get()), whole);
  broken->sourceFailure = S_OK;
  broken->loopsBack = true;
  EXPECT_EQ(fetches(held.get()), whole);
}

}  // namespace

}  // namespace recordkit
