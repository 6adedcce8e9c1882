// The observing table: it forwards every call to the table it wraps and hands back that table's
// answers unchanged, records the calls in order with their telling argument and answer, answers
// only the faces the wrapped table has, and gives back every reference it took. Wrapped here
// around the SQLite-backed table and the feature class over it.
#include <gtest/gtest.h>

#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/features.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/relationships.h>
#include <interfaces/geodatabase/rows.h>
#include <platform/bstring.h>
#include <platform/connpt.h>
#include <platform/oleauto.h>
#include <test_support/double_unknown.h>
#include <test_support/observing_table.h>
#include <test_support/out_value.h>
#include <test_support/shape_table.h>
#include <test_support/sqlite_table.h>
#include <test_support/sqlite_workspace.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {
namespace {

// A query filter of a where clause only.
class WhereFilter final : public DoubleUnknown<IQueryFilter> {
 public:
  static ComPtr<IQueryFilter> Create(std::wstring where) {
    return ComPtr<IQueryFilter>::Adopt(new WhereFilter(std::move(where)));
  }
  HRESULT get_SubFields(BSTR* subFields) override { return OutText(subFields, L"*"); }
  HRESULT put_SubFields(BSTR) override { return E_NOTIMPL; }
  HRESULT AddField(BSTR) override { return E_NOTIMPL; }
  HRESULT get_WhereClause(BSTR* whereClause) override { return OutText(whereClause, where_); }
  HRESULT put_WhereClause(BSTR) override { return E_NOTIMPL; }
  HRESULT get_OutputSpatialReference(BSTR, ISpatialReference** reference) override {
    if (reference) *reference = nullptr;
    return E_NOTIMPL;
  }
  HRESULT putref_OutputSpatialReference(BSTR, ISpatialReference*) override { return E_NOTIMPL; }

 private:
  explicit WhereFilter(std::wstring where) : where_(std::move(where)) {}
  ~WhereFilter() override = default;
  void* Offered(REFIID riid) override { return InterfaceOf<IQueryFilter>(this, riid); }
  std::wstring where_;
};

// The reference count of an object, read without changing it.
ULONG CountOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string TextOf(BSTR text) {
  return text ? Narrow(std::wstring(text, SysStringLen(text))) : "<null>";
}

// The object IDs a cursor hands out, separated by commas.
std::string IdsOf(ICursor* cursor) {
  std::string ids;
  ComPtr<IRow> row;
  while (cursor->NextRow(row.put()) == S_OK && row) {
    LONG oid = -1;
    row->get_OID(&oid);
    ids += (ids.empty() ? "" : ",") + std::to_string(oid);
  }
  return ids;
}

// The answer of a call as a text: the code, then what it handed out.
std::string Answer(HRESULT hr, const std::string& value = "") {
  std::ostringstream out;
  out << std::hex << static_cast<uint32_t>(hr);
  if (!value.empty()) out << " " << value;
  return out.str();
}

class ObservingTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    workspace_ = SqliteWorkspace::Create();
    table_ = workspace_->CreateTable(L"Parcels", L"OBJECTID",
                                     {{L"AREA", ColumnType::Real}, {L"OWNER", ColumnType::Text}});
    for (const SqlRow& row :
         {SqlRow{10.0, std::wstring(L"ann")}, SqlRow{20.0, std::wstring(L"bob")},
          SqlRow{30.0, std::wstring(L"cy")}}) {
      ASSERT_GT(table_->AddRow(row), 0);
    }
  }

  ITable* Table() { return static_cast<ITable*>(table_.get()); }

  ComPtr<SqliteWorkspace> workspace_;
  ComPtr<SqliteTable> table_;
};

TEST_F(ObservingTableTest, HandsBackTheWrappedTablesAnswersUnchanged) {
  struct Case {
    const char* name;
    std::function<std::string(IUnknown*)> ask;
  };
  const Case cases[] = {
      {"row count",
       [](IUnknown* t) {
         LONG count = -1;
         HRESULT hr = QueryAs<ITable>(t)->RowCount(WhereFilter::Create(L"AREA > 15").get(), &count);
         return Answer(hr, std::to_string(count));
       }},
      {"clause the store refuses",
       [](IUnknown* t) {
         LONG count = -1;
         return Answer(QueryAs<ITable>(t)->RowCount(WhereFilter::Create(L"AREA >>").get(), &count));
       }},
      {"search",
       [](IUnknown* t) {
         ComPtr<ICursor> cursor;
         HRESULT hr = QueryAs<ITable>(t)->Search(WhereFilter::Create(L"AREA <> 20").get(),
                                                 VARIANT_FALSE, cursor.put());
         return Answer(hr, cursor ? IdsOf(cursor.get()) : "");
       }},
      {"row",
       [](IUnknown* t) {
         ComPtr<IRow> row;
         HRESULT hr = QueryAs<ITable>(t)->GetRow(2, row.put());
         VARIANT value;
         VariantInit(&value);
         if (row) row->get_Value(2, &value);
         std::string owner = value.vt == VT_BSTR ? TextOf(value.bstrVal) : "";
         VariantClear(&value);
         return Answer(hr, owner);
       }},
      {"absent row",
       [](IUnknown* t) {
         ComPtr<IRow> row;
         return Answer(QueryAs<ITable>(t)->GetRow(9, row.put()), row ? "row" : "");
       }},
      {"rows by ID",
       [](IUnknown* t) {
         VARIANT oids;
         VariantInit(&oids);
         oids.vt = VT_ARRAY | VT_I4;
         oids.parray = SafeArrayCreateVector(VT_I4, 0, 3);
         for (LONG i = 0, ids[] = {3, 7, 1}; i < 3; ++i)
           SafeArrayPutElement(oids.parray, &i, &ids[i]);
         ComPtr<ICursor> cursor;
         HRESULT hr = QueryAs<ITable>(t)->GetRows(oids, VARIANT_TRUE, cursor.put());
         VariantClear(&oids);
         return Answer(hr, cursor ? IdsOf(cursor.get()) : "");
       }},
      {"object ID field",
       [](IUnknown* t) {
         BString name;
         HRESULT hr = QueryAs<IClass>(t)->get_OIDFieldName(&name);
         return Answer(hr, TextOf(name.get()));
       }},
      {"fields the table does not give",
       [](IUnknown* t) {
         ComPtr<IFields> fields;
         return Answer(QueryAs<IClass>(t)->get_Fields(fields.put()), fields ? "fields" : "");
       }},
      {"name and category",
       [](IUnknown* t) {
         BString name, category;
         ComPtr<IDataset> dataset = QueryAs<IDataset>(t);
         HRESULT first = dataset->get_Name(&name);
         HRESULT second = dataset->get_Category(&category);
         return Answer(first, TextOf(name.get())) + "; " + Answer(second, TextOf(category.get()));
       }},
      {"workspace",
       [this](IUnknown* t) {
         ComPtr<IWorkspace> workspace;
         HRESULT hr = QueryAs<IDataset>(t)->get_Workspace(workspace.put());
         return Answer(
             hr, workspace.get() == static_cast<IWorkspace*>(workspace_.get()) ? "same" : "other");
       }},
      {"object class",
       [](IUnknown* t) {
         LONG id = 0;
         ComPtr<IEnumRelationshipClass> classes;
         ComPtr<IObjectClass> objectClass = QueryAs<IObjectClass>(t);
         HRESULT first = objectClass->get_ObjectClassID(&id);
         HRESULT second = objectClass->get_RelationshipClasses(ovixRelRoleAny, classes.put());
         return Answer(first, std::to_string(id)) + "; " + Answer(second, classes ? "classes" : "");
       }},
  };
  ComPtr<ObservingTable> observed = ObservingTable::Wrap(Table());
  ASSERT_TRUE(observed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.ask(static_cast<ITable*>(observed.get())), c.ask(Table()));
  }
}

TEST_F(ObservingTableTest, RecordsEveryCallInOrderWithItsArgumentAndAnswer) {
  ComPtr<ObservingTable> observed = ObservingTable::Wrap(Table());
  ComPtr<IQueryFilter> filter = WhereFilter::Create(L"AREA > 15");
  LONG count = 0;
  ComPtr<IRow> row;
  ComPtr<ICursor> cursor;
  BString name;
  ComPtr<IEnumRelationshipClass> classes;
  VARIANT oids;
  VariantInit(&oids);
  oids.vt = VT_ARRAY | VT_I4;
  oids.parray = SafeArrayCreateVector(VT_I4, 0, 2);
  for (LONG i = 0, ids[] = {3, 1}; i < 2; ++i) SafeArrayPutElement(oids.parray, &i, &ids[i]);

  ASSERT_EQ(observed->RowCount(filter.get(), &count), S_OK);
  ASSERT_EQ(observed->GetRow(2, row.put()), S_OK);
  EXPECT_EQ(observed->GetRow(9, row.put()), E_FAIL);
  ASSERT_EQ(observed->Search(nullptr, VARIANT_TRUE, cursor.put()), S_OK);
  ASSERT_EQ(QueryAs<IDataset>(static_cast<ITable*>(observed.get()))->get_Name(&name), S_OK);
  ASSERT_EQ(observed->GetRows(oids, VARIANT_FALSE, cursor.put()), S_OK);
  EXPECT_EQ(QueryAs<IObjectClass>(static_cast<ITable*>(observed.get()))
                ->get_RelationshipClasses(ovixRelRoleAny, classes.put()),
            E_NOTIMPL);
  EXPECT_EQ(observed->Update(filter.get(), VARIANT_FALSE, cursor.put()), S_OK);
  VariantClear(&oids);

  const std::vector<TableCall> expected = {
      {"ITable::RowCount", L"AREA > 15", S_OK},
      {"ITable::GetRow", L"2", S_OK},
      {"ITable::GetRow", L"9", E_FAIL},
      {"ITable::Search", L"", S_OK},
      {"IDataset::get_Name", L"", S_OK},
      {"ITable::GetRows", L"3,1", S_OK},
      {"IObjectClass::get_RelationshipClasses", std::to_wstring(ovixRelRoleAny), E_NOTIMPL},
      {"ITable::Update", L"AREA > 15", S_OK},
  };
  EXPECT_EQ(observed->calls, expected);
  // The calls reached the wrapped table, which saw the same where clauses and IDs.
  EXPECT_EQ(table_->queries,
            (std::vector<std::wstring>{L"AREA > 15", L"", L"GetRows 3,1", L"AREA > 15"}));
}

TEST_F(ObservingTableTest, AnswersOnlyTheFacesTheWrappedTableHas) {
  ComPtr<ShapeTable> shapes = ShapeTable::Create(table_.get(), nullptr, ovixGeometryPoint);
  ComPtr<ObservingTable> overTable = ObservingTable::Wrap(Table());
  ComPtr<ObservingTable> overShapes = ObservingTable::Wrap(static_cast<ITable*>(shapes.get()));
  struct Case {
    const char* face;
    const IID* iid;
    bool onTable;
    bool onShapes;
  };
  const Case cases[] = {
      {"ITable", &IID_ITable, true, true},
      {"IClass", &IID_IClass, true, true},
      {"IDataset", &IID_IDataset, true, true},
      {"IObjectClass", &IID_IObjectClass, true, true},
      {"IFeatureClass", &IID_IFeatureClass, false, true},
      // Faces beyond the five are not answered, even where the wrapped table has them.
      {"IConnectionPointContainer", &IID_IConnectionPointContainer, false, false},
      {"IGeoDataset", &IID_IGeoDataset, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    for (auto [observer, answered] :
         {std::pair{overTable.get(), c.onTable}, std::pair{overShapes.get(), c.onShapes}}) {
      ComPtr<IUnknown> face;
      EXPECT_EQ(static_cast<ITable*>(observer)->QueryInterface(*c.iid, face.put_void()),
                answered ? S_OK : E_NOINTERFACE);
      EXPECT_EQ(static_cast<bool>(face), answered);
      // Every face answered is the observer's own: its identity is the observer's.
      if (face) {
        EXPECT_EQ(QueryAs<IUnknown>(face.get()).get(),
                  static_cast<IUnknown*>(static_cast<ITable*>(observer)));
      }
    }
  }
  EXPECT_FALSE(ObservingTable::Wrap(nullptr));

  // The feature-class face forwards to the wrapped feature class and is recorded as its own.
  ComPtr<IFeatureClass> featureClass =
      QueryAs<IFeatureClass>(static_cast<ITable*>(overShapes.get()));
  ovixGeometryType shapeType = ovixGeometryNull;
  ComPtr<IFeatureCursor> features;
  ASSERT_EQ(featureClass->get_ShapeType(&shapeType), S_OK);
  EXPECT_EQ(shapeType, ovixGeometryPoint);
  ASSERT_EQ(
      featureClass->Search(WhereFilter::Create(L"AREA < 25").get(), VARIANT_FALSE, features.put()),
      S_OK);
  EXPECT_TRUE(features);
  EXPECT_EQ(overShapes->calls,
            (std::vector<TableCall>{{"IFeatureClass::get_ShapeType", L"", S_OK},
                                    {"IFeatureClass::Search", L"AREA < 25", S_OK}}));
  EXPECT_EQ(table_->queries, std::vector<std::wstring>{L"AREA < 25"});
  // Called directly on a table without that face, the call is refused and still recorded.
  EXPECT_EQ(overTable->get_ShapeType(&shapeType), E_NOINTERFACE);
  EXPECT_EQ(overTable->calls,
            (std::vector<TableCall>{{"IFeatureClass::get_ShapeType", L"", E_NOINTERFACE}}));
}

TEST_F(ObservingTableTest, GivesBackEveryReferenceItTook) {
  ComPtr<IQueryFilter> filter = WhereFilter::Create(L"AREA > 15");
  const ULONG tableBefore = CountOf(Table());
  const ULONG filterBefore = CountOf(filter.get());
  {
    ComPtr<ObservingTable> observed = ObservingTable::Wrap(Table());
    ITable* asTable = static_cast<ITable*>(observed.get());
    // The observer holds the wrapped table while it lives.
    EXPECT_GT(CountOf(Table()), tableBefore);
    for (const IID* iid :
         {&IID_IUnknown, &IID_ITable, &IID_IClass, &IID_IDataset, &IID_IObjectClass}) {
      ComPtr<IUnknown> face;
      ASSERT_EQ(asTable->QueryInterface(*iid, face.put_void()), S_OK);
    }
    EXPECT_EQ(CountOf(asTable), 1u);
    ComPtr<ICursor> cursor;
    ASSERT_EQ(observed->Search(filter.get(), VARIANT_FALSE, cursor.put()), S_OK);
    EXPECT_EQ(IdsOf(cursor.get()), "2,3");
    ComPtr<IRow> row;
    ASSERT_EQ(observed->GetRow(1, row.put()), S_OK);
    ComPtr<IWorkspace> workspace;
    ASSERT_EQ(observed->get_Workspace(workspace.put()), S_OK);
    // The observer keeps no reference to what it was given.
    EXPECT_EQ(CountOf(filter.get()), filterBefore);
  }
  EXPECT_EQ(CountOf(Table()), tableBefore);
  EXPECT_EQ(CountOf(filter.get()), filterBefore);
}

}  // namespace
}  // namespace test_support
