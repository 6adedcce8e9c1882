// The feature geometry enumerator over a feature-class double whose features are real rows: the
// unbound state, walks over a feature class and a selection set with and without a filter, reset,
// failing sources, copies and comparisons.
#include <interfaces/geodatabase/enum_geometry.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geometry/geometry.h>
#include <test_support/shape_table.h>
#include <test_support/sqlite_workspace.h>

#include <limits>

#include "events/event_helpers.h"
#include "fields/field.h"
#include "fields/field_set.h"
#include "fields/geometry_def.h"
#include "filter_test_support.h"
#include "filters/enum_feature_geometry.h"
#include "selections/fid_set_selection.h"

namespace recordkit {

namespace {

using test_support::ColumnType;
using test_support::ShapeTable;

// A source that offers both a feature class (the table's) and a selection set (the selection's), as
// an object answering both would; only its two interfaces are asked for.
class ClassAndSelection final : public IUnknown {
 public:
  ClassAndSelection(IUnknown* featureClass, IUnknown* selection)
      : featureClass_(featureClass), selection_(selection) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IFeatureClass) return featureClass_->QueryInterface(riid, object);
    if (riid == IID_ISelectionSet) return selection_->QueryInterface(riid, object);
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }

 private:
  ComPtr<IUnknown> featureClass_;
  ComPtr<IUnknown> selection_;
  ULONG refs_ = 1;
};

class EnumFeatureGeometryTest : public FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    SetErrorInfo(0, nullptr);
    workspace_ = test_support::SqliteWorkspace::Create();
    rows_ = workspace_->CreateTable(L"Wells", L"OBJECTID", {{L"DEPTH", ColumnType::Integer}});
    table_ = ShapeTable::Create(rows_.get(), NewFields().get(), ovixGeometryPoint);
  }
  void TearDown() override {
    table_.reset();
    rows_.reset();
    workspace_.reset();
    FilterTest::TearDown();
  }

  static ComPtr<IFields> NewFields() {
    ComPtr<IFieldsEdit> fields;
    EXPECT_EQ(framework::HandOutNew(new FieldSet(nullptr), fields.put()), S_OK);
    for (auto [name, type] :
         {std::pair{L"OBJECTID", ovixFieldTypeOID}, std::pair{L"DEPTH", ovixFieldTypeInteger},
          std::pair{L"SHAPE", ovixFieldTypeGeometry}}) {
      ComPtr<IFieldEdit> field;
      EXPECT_EQ(framework::HandOutNew(new Field(nullptr), field.put()), S_OK);
      EXPECT_EQ(field->put_Name(BString(name)), S_OK);
      EXPECT_EQ(field->put_Type(type), S_OK);
      if (type == ovixFieldTypeGeometry) {
        ComPtr<IGeometryDefEdit> definition;
        EXPECT_EQ(framework::HandOutNew(new GeometryDef(nullptr), definition.put()), S_OK);
        EXPECT_EQ(definition->put_GeometryType(ovixGeometryPoint), S_OK);
        EXPECT_EQ(field->putref_GeometryDef(definition.get()), S_OK);
      }
      EXPECT_EQ(fields->AddField(QueryAs<IField>(field.get()).get()), S_OK);
    }
    return QueryAs<IFields>(fields.get());
  }

  // Wells with those depths, each at the point (depth, 0); a depth of 0 has no shape.
  void AddWells(std::initializer_list<int> depths) {
    for (int depth : depths) {
      ASSERT_GT(table_->AddFeature({int64_t{depth}}, depth ? NewPoint(depth, 0).get() : nullptr),
                0);
    }
  }
  static ComPtr<IEnumGeometry> NewEnum() {
    ComPtr<IEnumGeometry> walk;
    EXPECT_EQ(framework::HandOutNew(new EnumFeatureGeometry(nullptr), walk.put()), S_OK);
    return walk;
  }
  static ComPtr<IQueryFilter> Where(const wchar_t* clause) {
    ComPtr<IQueryFilter> filter = NewQueryFilter();
    EXPECT_EQ(filter->put_WhereClause(BString(clause)), S_OK);
    return filter;
  }
  IUnknown* Class() { return static_cast<ITable*>(table_.get()); }
  static HRESULT Bind(IUnknown* walk, IQueryFilter* filter, IUnknown* source) {
    return QueryAs<IEnumGeometryBind>(walk)->BindGeometrySource(filter, source);
  }
  // A selection of the table holding those IDs.
  ComPtr<ISelectionSet> Selection(std::vector<LONG> ids) {
    ComPtr<ISelectionSetImpl> impl;
    EXPECT_EQ(framework::HandOutNew(new FIDSetSelection(nullptr), impl.put()), S_OK);
    EXPECT_EQ(impl->CreateNew(static_cast<ITable*>(table_.get()), nullptr, ovixSelectionTypeIDSet,
                              ovixSelectionOptionEmpty, nullptr),
              S_OK);
    ComPtr<ISelectionSet> set = QueryAs<ISelectionSet>(impl.get());
    EXPECT_EQ(set->AddList(static_cast<LONG>(ids.size()), ids.data()), S_OK);
    return set;
  }
  // The x of each shape handed out until Next stops answering S_OK (NaN for a null shape), and
  // that last answer.
  static std::vector<double> Walk(IEnumGeometry* walk, HRESULT* last = nullptr, size_t most = 100) {
    std::vector<double> xs;
    HRESULT hr = S_OK;
    while (xs.size() < most) {
      ComPtr<IGeometry> shape;
      hr = walk->Next(shape.put());
      if (hr != S_OK) {
        EXPECT_EQ(shape.get(), nullptr);
        break;
      }
      xs.push_back(XOf(shape.get()));
    }
    if (last) *last = hr;
    return xs;
  }
  static double XOf(IGeometry* shape) {
    double x = std::numeric_limits<double>::quiet_NaN();
    if (ComPtr<IPoint> point = QueryAs<IPoint>(shape)) {
      EXPECT_EQ(point->get_X(&x), S_OK);
    }
    return x;
  }
  static LONG Count(IEnumGeometry* walk) {
    LONG count = -1;
    EXPECT_EQ(walk->get_Count(&count), S_OK);
    return count;
  }
  static bool IsEqual(IUnknown* a, IUnknown* b, HRESULT expected = S_OK) {
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(QueryAs<IClone>(a)->IsEqual(QueryAs<IClone>(b).get(), &equal), expected);
    return equal == VARIANT_TRUE;
  }
  static bool IsIdentical(IUnknown* a, IClone* b) {
    VARIANT_BOOL identical = VARIANT_TRUE;
    EXPECT_EQ(QueryAs<IClone>(a)->IsIdentical(b, &identical), S_OK);
    return identical == VARIANT_TRUE;
  }

  ComPtr<test_support::SqliteWorkspace> workspace_;
  ComPtr<test_support::SqliteTable> rows_;
  ComPtr<ShapeTable> table_;

 private:
};

TEST_F(EnumFeatureGeometryTest, UnboundEnumeratorAndNullPointers) {
  ComPtr<IEnumGeometry> walk = NewEnum();
  ComPtr<IEnumGeometryBind> bind = QueryAs<IEnumGeometryBind>(walk.get());
  ComPtr<IClone> clone = QueryAs<IClone>(walk.get());
  ComPtr<IGeometry> shape;
  EXPECT_EQ(walk->Next(shape.put()), E_FAIL);
  LONG count = -1;
  EXPECT_EQ(walk->get_Count(&count), E_FAIL);
  EXPECT_EQ(walk->Reset(), S_OK);
  ComPtr<IUnknown> source;
  ComPtr<IQueryFilter> filter;
  EXPECT_EQ(bind->get_GeometrySource(source.put()), S_OK);
  EXPECT_EQ(source.get(), nullptr);
  EXPECT_EQ(bind->get_OutputFilter(filter.put()), S_OK);
  EXPECT_EQ(filter.get(), nullptr);
  // Unbound, no source: E_FAIL and nothing kept.
  EXPECT_EQ(bind->BindGeometrySource(nullptr, nullptr), E_FAIL);

  EXPECT_EQ(walk->Next(nullptr), E_POINTER);
  EXPECT_EQ(walk->get_Count(nullptr), E_POINTER);
  EXPECT_EQ(bind->get_GeometrySource(nullptr), E_POINTER);
  EXPECT_EQ(bind->get_OutputFilter(nullptr), E_POINTER);
  EXPECT_EQ(clone->Clone(nullptr), E_POINTER);
  EXPECT_EQ(clone->Assign(nullptr), E_POINTER);
  VARIANT_BOOL answer = VARIANT_FALSE;
  EXPECT_EQ(clone->IsEqual(nullptr, &answer), E_POINTER);
  EXPECT_EQ(clone->IsEqual(clone.get(), nullptr), E_POINTER);
  EXPECT_EQ(clone->IsIdentical(clone.get(), nullptr), E_POINTER);

  // The class names its error source and so answers ISupportErrorInfo; it sets no error itself.
  EXPECT_TRUE(QueryAs<ISupportErrorInfo>(walk.get()));
  ComPtr<IErrorInfo> error;
  EXPECT_NE(GetErrorInfo(0, error.put()), S_OK);
}

TEST_F(EnumFeatureGeometryTest, FeatureClassWalksTheShapesThatPassTheFilter) {
  AddWells({10, 20, 30});
  struct Case {
    const char* name;
    ComPtr<IQueryFilter> filter;
    std::vector<double> xs;
  };
  const Case cases[] = {
      {"two of three pass", Where(L"DEPTH >= 20"), {20, 30}},
      {"no filter: every feature in search order", nullptr, {10, 20, 30}},
      {"none passes", Where(L"DEPTH > 99"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IEnumGeometry> walk = NewEnum();
    ASSERT_EQ(Bind(walk.get(), c.filter.get(), Class()), S_OK);
    HRESULT last = S_OK;
    EXPECT_EQ(Walk(walk.get(), &last), c.xs);
    EXPECT_EQ(last, S_FALSE);
    // The count is the class's, the filter not applied.
    EXPECT_EQ(Count(walk.get()), 3);
    // Source and filter are the objects bound, not copies.
    ComPtr<IUnknown> source;
    ComPtr<IQueryFilter> filter;
    ASSERT_EQ(QueryAs<IEnumGeometryBind>(walk.get())->get_GeometrySource(source.put()), S_OK);
    EXPECT_EQ(source.get(), Class());
    ASSERT_EQ(QueryAs<IEnumGeometryBind>(walk.get())->get_OutputFilter(filter.put()), S_OK);
    EXPECT_EQ(filter.get(), c.filter.get());
  }
}

TEST_F(EnumFeatureGeometryTest, ShapesStayValidAndMissingShapesComeAsNull) {
  AddWells({10, 0, 30});
  ComPtr<IEnumGeometry> walk = NewEnum();
  ASSERT_EQ(Bind(walk.get(), nullptr, Class()), S_OK);
  ComPtr<IGeometry> first;
  ASSERT_EQ(walk->Next(first.put()), S_OK);
  // A feature without a shape answers S_OK with null.
  ComPtr<IGeometry> none;
  EXPECT_EQ(walk->Next(none.put()), S_OK);
  EXPECT_EQ(none.get(), nullptr);
  ComPtr<IGeometry> third;
  ASSERT_EQ(walk->Next(third.put()), S_OK);
  // Every feature is an object of its own: the first shape is still whole after later ones.
  EXPECT_EQ(XOf(first.get()), 10);
  EXPECT_EQ(XOf(third.get()), 30);
}

TEST_F(EnumFeatureGeometryTest, SpatialFilterIsHandedToTheSearch) {
  AddWells({10, 20, 30});
  ComPtr<ISpatialFilter> filter = NewSpatialFilter();
  ComPtr<IPointCollection> area = New<IPointCollection>(CLSID_Polygon);
  WKSPoint ring[] = {{15, -1}, {15, 1}, {35, 1}, {35, -1}, {15, -1}};
  ASSERT_EQ(area->AddWKSPoints(5, ring), S_OK);
  ASSERT_EQ(filter->putref_Geometry(QueryAs<IGeometry>(area.get()).get()), S_OK);
  ASSERT_EQ(filter->put_SpatialRel(ovixSpatialRelIntersects), S_OK);
  ASSERT_EQ(filter->put_WhereClause(BString(L"DEPTH < 30")), S_OK);
  ComPtr<IEnumGeometry> walk = NewEnum();
  ASSERT_EQ(Bind(walk.get(), filter.get(), Class()), S_OK);
  EXPECT_EQ(Walk(walk.get()), std::vector<double>{20});
}

TEST_F(EnumFeatureGeometryTest, ResetReopensTheSearchOnlyAfterAWalkBegan) {
  AddWells({10, 20, 30});
  ComPtr<IQueryFilter> filter = Where(L"DEPTH > 10");
  ComPtr<IEnumGeometry> walk = NewEnum();
  ASSERT_EQ(Bind(walk.get(), filter.get(), Class()), S_OK);
  size_t searches = rows_->queries.size();
  EXPECT_EQ(walk->Reset(), S_OK);
  EXPECT_EQ(rows_->queries.size(), searches);
  EXPECT_EQ(Walk(walk.get(), nullptr, 1), std::vector<double>{20});
  EXPECT_EQ(walk->Reset(), S_OK);
  EXPECT_EQ(rows_->queries.size(), searches + 1);
  EXPECT_EQ(rows_->queries.back(), L"DEPTH > 10");
  EXPECT_EQ(Walk(walk.get()), (std::vector<double>{20, 30}));
  // A walk to its end, reset, goes again from the start with the same filter.
  EXPECT_EQ(walk->Reset(), S_OK);
  EXPECT_EQ(Walk(walk.get()), (std::vector<double>{20, 30}));
}

TEST_F(EnumFeatureGeometryTest, SelectionSetCountsItsIdsAndWalksThoseThatPass) {
  AddWells({10, 20, 30, 40, 50, 60});
  ComPtr<ISelectionSet> selection = Selection({1, 2, 3, 4, 6});
  ComPtr<IEnumGeometry> walk = NewEnum();
  ASSERT_EQ(Bind(walk.get(), Where(L"DEPTH >= 50").get(), selection.get()), S_OK);
  EXPECT_EQ(Count(walk.get()), 5);
  EXPECT_EQ(Walk(walk.get()), std::vector<double>{60});
  ComPtr<IUnknown> source;
  ASSERT_EQ(QueryAs<IEnumGeometryBind>(walk.get())->get_GeometrySource(source.put()), S_OK);
  EXPECT_EQ(source.get(), QueryAs<IUnknown>(selection.get()).get());

  // A source that is both is searched as the selection set, but counted and named as the class.
  ClassAndSelection both(Class(), selection.get());
  ASSERT_EQ(Bind(walk.get(), Where(L"DEPTH >= 50").get(), &both), S_OK);
  EXPECT_EQ(Walk(walk.get()), std::vector<double>{60});
  EXPECT_EQ(Count(walk.get()), 6);
  ASSERT_EQ(QueryAs<IEnumGeometryBind>(walk.get())->get_GeometrySource(source.put()), S_OK);
  EXPECT_EQ(source.get(), Class());
  walk.reset();
}

TEST_F(EnumFeatureGeometryTest, SourcesThatCannotBeWalked) {
  AddWells({10, 20, 30});
  // Neither a feature class nor a selection set: refused, and the enumerator is left unbound.
  ComPtr<IEnumGeometry> walk = NewEnum();
  ASSERT_EQ(Bind(walk.get(), nullptr, Class()), S_OK);
  EXPECT_EQ(Bind(walk.get(), nullptr, NewQueryFilter().get()), E_FAIL);
  ComPtr<IGeometry> shape;
  EXPECT_EQ(walk->Next(shape.put()), E_FAIL);
  LONG count = -1;
  EXPECT_EQ(walk->get_Count(&count), E_FAIL);
  ComPtr<IUnknown> source;
  EXPECT_EQ(QueryAs<IEnumGeometryBind>(walk.get())->get_GeometrySource(source.put()), S_OK);
  EXPECT_EQ(source.get(), nullptr);

  // A search the class refuses: the binding answers S_OK, the walk E_FAIL.
  table_->searchFailure = E_UNEXPECTED;
  EXPECT_EQ(Bind(walk.get(), nullptr, Class()), S_OK);
  EXPECT_EQ(walk->Next(shape.put()), E_FAIL);
  EXPECT_EQ(Count(walk.get()), 3);
  table_->searchFailure = S_OK;

  // A cursor that fails in the middle of the walk.
  table_->cursorFailsAfter = 1;
  EXPECT_EQ(Bind(walk.get(), nullptr, Class()), S_OK);
  HRESULT last = S_OK;
  EXPECT_EQ(Walk(walk.get(), &last), std::vector<double>{10});
  EXPECT_EQ(last, E_FAIL);
}

TEST_F(EnumFeatureGeometryTest, CloneAndAssignShareSourceAndFilterAndStartAgain) {
  AddWells({10, 20, 30});
  ComPtr<IQueryFilter> filter = Where(L"DEPTH > 0");
  ComPtr<IEnumGeometry> walk = NewEnum();
  ASSERT_EQ(Bind(walk.get(), filter.get(), Class()), S_OK);
  EXPECT_EQ(Walk(walk.get(), nullptr, 2), (std::vector<double>{10, 20}));
  ComPtr<IClone> copy;
  ASSERT_EQ(QueryAs<IClone>(walk.get())->Clone(copy.put()), S_OK);
  ComPtr<IEnumGeometry> copied = QueryAs<IEnumGeometry>(copy.get());
  EXPECT_EQ(Walk(copied.get()), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(Walk(walk.get()), std::vector<double>{30});
  ComPtr<IQueryFilter> mine, theirs;
  ASSERT_EQ(QueryAs<IEnumGeometryBind>(walk.get())->get_OutputFilter(mine.put()), S_OK);
  ASSERT_EQ(QueryAs<IEnumGeometryBind>(copy.get())->get_OutputFilter(theirs.put()), S_OK);
  EXPECT_EQ(mine.get(), filter.get());
  EXPECT_EQ(theirs.get(), filter.get());

  // Assign takes any binder; an object without the binding is refused.
  ComPtr<IEnumGeometry> other = NewEnum();
  EXPECT_EQ(QueryAs<IClone>(other.get())->Assign(copy.get()), S_OK);
  EXPECT_EQ(Walk(other.get()), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(QueryAs<IClone>(other.get())->Assign(QueryAs<IClone>(filter.get()).get()),
            E_INVALIDARG);
  // Assigning an unbound enumerator leaves this one unbound.
  EXPECT_EQ(QueryAs<IClone>(other.get())->Assign(QueryAs<IClone>(NewEnum().get()).get()), S_OK);
  ComPtr<IGeometry> shape;
  EXPECT_EQ(other->Next(shape.put()), E_FAIL);
}

TEST_F(EnumFeatureGeometryTest, IdentityAndEquality) {
  AddWells({10, 20});
  ComPtr<IEnumGeometry> walk = NewEnum();
  ASSERT_EQ(Bind(walk.get(), Where(L"DEPTH > 0").get(), Class()), S_OK);
  ComPtr<IClone> copy;
  ASSERT_EQ(QueryAs<IClone>(walk.get())->Clone(copy.put()), S_OK);

  // Identity: the same object through any of its interfaces, never its clone or nothing.
  ComPtr<IEnumGeometryBind> bindFace = QueryAs<IEnumGeometryBind>(walk.get());
  ComPtr<IClone> cloneFace = QueryAs<IClone>(walk.get());
  for (IUnknown* face : {static_cast<IUnknown*>(walk.get()), static_cast<IUnknown*>(bindFace.get()),
                         static_cast<IUnknown*>(cloneFace.get())}) {
    // Only the other's identity is asked, so any of its interfaces may stand as the other.
    EXPECT_TRUE(IsIdentical(walk.get(), reinterpret_cast<IClone*>(face)));
  }
  EXPECT_FALSE(IsIdentical(walk.get(), copy.get()));
  EXPECT_FALSE(IsIdentical(walk.get(), nullptr));

  // Equality rests on source and filter. The class answers no IClone, so the same class object
  // is what makes sources equal; the filters compare by value.
  EXPECT_TRUE(IsEqual(walk.get(), copy.get()));
  struct Case {
    const char* name;
    ComPtr<IQueryFilter> filter;
    IUnknown* source;
    bool equal;
  };
  ComPtr<ShapeTable> otherClass =
      ShapeTable::Create(rows_.get(), NewFields().get(), ovixGeometryPoint);
  const Case cases[] = {
      {"an equal filter", Where(L"DEPTH > 0"), Class(), true},
      {"another where clause", Where(L"DEPTH > 1"), Class(), false},
      {"no filter against a filter", nullptr, Class(), false},
      {"another class", Where(L"DEPTH > 0"), static_cast<ITable*>(otherClass.get()), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IEnumGeometry> other = NewEnum();
    ASSERT_EQ(Bind(other.get(), c.filter.get(), c.source), S_OK);
    EXPECT_EQ(IsEqual(walk.get(), other.get()), c.equal);
    EXPECT_EQ(IsEqual(other.get(), walk.get()), c.equal);
  }
  ComPtr<IEnumGeometry> plain = NewEnum(), alsoPlain = NewEnum();
  ASSERT_EQ(Bind(plain.get(), nullptr, Class()), S_OK);
  ASSERT_EQ(Bind(alsoPlain.get(), nullptr, Class()), S_OK);
  EXPECT_TRUE(IsEqual(plain.get(), alsoPlain.get()));

  // Two unbound enumerators are not equal; an object without the binding answers S_FALSE.
  EXPECT_FALSE(IsEqual(NewEnum().get(), NewEnum().get()));
  EXPECT_FALSE(IsEqual(walk.get(), NewEnum().get()));
  EXPECT_FALSE(IsEqual(walk.get(), NewQueryFilter().get(), S_FALSE));
}

}  // namespace

}  // namespace recordkit
