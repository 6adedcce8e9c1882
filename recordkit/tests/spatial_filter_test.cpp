// Spatial filter: the query shape and its ownership flag, the class checks between spatial and
// query filters, and which spatial parts Clone and IsEqual carry.
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geometry/operators.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/errorinfo.h>

#include <functional>

#include "error_test_support.h"
#include "filter_test_support.h"

namespace recordkit {

namespace {

ComPtr<IGeometry> ShapeOf(ISpatialFilter* filter) {
  ComPtr<IGeometry> shape;
  EXPECT_EQ(filter->get_Geometry(shape.put()), S_OK);
  return shape;
}

VARIANT_BOOL Owns(ISpatialFilter* filter) {
  VARIANT_BOOL owns = 7;
  EXPECT_EQ(filter->get_FilterOwnsGeometry(&owns), S_OK);
  return owns;
}

class SpatialFilterTest : public FilterTest {
 protected:
  ComPtr<ISpatialFilter> FullFilter() {
    ComPtr<ISpatialFilter> filter = NewSpatialFilter();
    EXPECT_EQ(filter->put_WhereClause(BString(L"Kind = 2")), S_OK);
    EXPECT_EQ(filter->put_SpatialRel(ovixSpatialRelWithin), S_OK);
    EXPECT_EQ(filter->put_SearchOrder(ovixSearchOrderAttribute), S_OK);
    EXPECT_EQ(filter->put_SpatialRelDescription(BString(L"T********")), S_OK);
    EXPECT_EQ(filter->putref_GeometryEx(shape_.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(filter->put_GeometryField(BString(L"Shape")), S_OK);
    return filter;
  }

  void SetUp() override {
    FilterTest::SetUp();
    shape_ = NewPoint(1, 2);
  }

  ComPtr<IGeometry> shape_;
};

TEST_F(SpatialFilterTest, NewFilterHoldsTheInitialParts) {
  ComPtr<ISpatialFilter> filter = NewSpatialFilter();
  ovixSearchOrder order = ovixSearchOrderAttribute;
  EXPECT_EQ(filter->get_SearchOrder(&order), S_OK);
  EXPECT_EQ(order, 0);
  ovixSpatialRelEnum relation = ovixSpatialRelContains;
  EXPECT_EQ(filter->get_SpatialRel(&relation), S_OK);
  EXPECT_EQ(relation, ovixSpatialRelUndefined);
  BString text;
  EXPECT_EQ(filter->get_SpatialRelDescription(&text), S_OK);
  EXPECT_EQ(Text(text), L"");
  EXPECT_EQ(filter->get_GeometryField(&text), S_OK);
  EXPECT_EQ(Text(text), L"");
  EXPECT_FALSE(ShapeOf(filter.get()));
  EXPECT_EQ(Owns(filter.get()), VARIANT_FALSE);
  EXPECT_EQ(filter->get_SubFields(&text), S_OK);
  EXPECT_EQ(Text(text), L"*");
  // The query filter's interfaces answer on the same object.
  for (const IID* iid : {&IID_IQueryFilter, &IID_IQueryFilter2, &IID_IQueryFilterFIDSet,
                         &IID_IClone, &IID_IPersistStream, &IID_IXMLSerialize,
                         &IID_IQueryFilterDefinition2, &IID_ISupportErrorInfo}) {
    ComPtr<IUnknown> answer;
    EXPECT_EQ(filter->QueryInterface(*iid, answer.put_void()), S_OK);
  }
  CLSID clsid{};
  EXPECT_EQ(QueryAs<IPersist>(filter.get())->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_SpatialFilter);
  for (auto getter :
       {&ISpatialFilter::get_GeometryField, &ISpatialFilter::get_SpatialRelDescription}) {
    EXPECT_EQ((filter.get()->*getter)(nullptr), E_POINTER);
  }
  EXPECT_EQ(filter->get_Geometry(nullptr), E_POINTER);
  EXPECT_EQ(filter->get_FilterOwnsGeometry(nullptr), E_POINTER);
}

TEST_F(SpatialFilterTest, OwnershipFlagFollowsEverySetting) {
  ComPtr<ISpatialFilter> filter = NewSpatialFilter();
  ASSERT_EQ(filter->putref_GeometryEx(shape_.get(), VARIANT_TRUE), S_OK);
  EXPECT_EQ(ShapeOf(filter.get()).get(), shape_.get());
  EXPECT_EQ(Owns(filter.get()), VARIANT_TRUE);
  ASSERT_EQ(filter->putref_Geometry(shape_.get()), S_OK);
  EXPECT_EQ(Owns(filter.get()), VARIANT_FALSE);
  ASSERT_EQ(filter->putref_GeometryEx(nullptr, VARIANT_TRUE), S_OK);
  EXPECT_FALSE(ShapeOf(filter.get()));
  EXPECT_EQ(Owns(filter.get()), VARIANT_TRUE);
}

TEST_F(SpatialFilterTest, ShapeWithoutRelationalOperatorIsKeptAndReported) {
  ComPtr<IGeometry> patch = NewMultiPatch();
  ASSERT_FALSE(QueryAs<IRelationalOperator>(patch.get()));
  ComPtr<ISpatialFilter> filter = NewSpatialFilter();
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(filter->putref_Geometry(patch.get()), GDB_E_SHAPE_WITHOUT_RELATIONS);
  EXPECT_EQ(ShapeOf(filter.get()).get(), patch.get());
  std::vector<RecordView> records = ReadRecords(TakeThreadError().get());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].code, GDB_E_SHAPE_WITHOUT_RELATIONS);
  EXPECT_EQ(records[0].iid, IID_ISpatialFilter);
}

TEST_F(SpatialFilterTest, CloneSharesTheShapeAndDropsTheSearchOrder) {
  ComPtr<ISpatialFilter> source = FullFilter();
  ComPtr<IClone> made;
  ASSERT_EQ(QueryAs<IClone>(source.get())->Clone(made.put()), S_OK);
  ComPtr<ISpatialFilter> clone = QueryAs<ISpatialFilter>(made.get());
  ASSERT_TRUE(clone);
  EXPECT_TRUE(Equal(source.get(), clone.get()));
  EXPECT_EQ(ShapeOf(clone.get()).get(), shape_.get());
  EXPECT_EQ(Owns(clone.get()), VARIANT_TRUE);
  ovixSearchOrder order = ovixSearchOrderAttribute;
  EXPECT_EQ(clone->get_SearchOrder(&order), S_OK);
  EXPECT_EQ(order, ovixSearchOrderSpatial);
  BString text;
  EXPECT_EQ(clone->get_SpatialRelDescription(&text), S_OK);
  EXPECT_EQ(Text(text), L"T********");
  EXPECT_EQ(clone->get_WhereClause(&text), S_OK);
  EXPECT_EQ(Text(text), L"Kind = 2");

  // A change made to the shape through one filter is seen through the other.
  ASSERT_EQ(QueryAs<IPoint>(ShapeOf(source.get()).get())->put_X(5), S_OK);
  double x = 0;
  EXPECT_EQ(QueryAs<IPoint>(ShapeOf(clone.get()).get())->get_X(&x), S_OK);
  EXPECT_EQ(x, 5);

  // Assign keeps the target's own search order.
  ComPtr<ISpatialFilter> target = NewSpatialFilter();
  ASSERT_EQ(target->put_SearchOrder(ovixSearchOrderAttribute), S_OK);
  ASSERT_EQ(QueryAs<IClone>(target.get())->Assign(QueryAs<IClone>(NewSpatialFilter().get()).get()),
            S_OK);
  EXPECT_EQ(target->get_SearchOrder(&order), S_OK);
  EXPECT_EQ(order, ovixSearchOrderAttribute);
}

TEST_F(SpatialFilterTest, IsEqualComparesRelationShapeAndField) {
  using Change = std::function<void(ISpatialFilter*)>;
  struct Case {
    const char* name;
    Change change;
    bool equal;
  };
  const Case cases[] = {
      {"search order", [](ISpatialFilter* f) { f->put_SearchOrder(ovixSearchOrderSpatial); }, true},
      {"description", [](ISpatialFilter* f) { f->put_SpatialRelDescription(BString(L"F")); }, true},
      {"ownership flag",
       [this](ISpatialFilter* f) { f->putref_GeometryEx(shape_.get(), VARIANT_FALSE); }, true},
      {"equal shape", [](ISpatialFilter* f) { f->putref_Geometry(NewPoint(1, 2).get()); }, true},
      {"relation", [](ISpatialFilter* f) { f->put_SpatialRel(ovixSpatialRelContains); }, false},
      {"other shape", [](ISpatialFilter* f) { f->putref_Geometry(NewPoint(1, 3).get()); }, false},
      {"no shape", [](ISpatialFilter* f) { f->putref_Geometry(nullptr); }, false},
      {"field case", [](ISpatialFilter* f) { f->put_GeometryField(BString(L"SHAPE")); }, false},
      {"where clause", [](ISpatialFilter* f) { f->put_WhereClause(BString(L"Kind = 3")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ISpatialFilter> a = FullFilter(), b = FullFilter();
    c.change(b.get());
    EXPECT_EQ(Equal(a.get(), b.get()), c.equal);
    EXPECT_EQ(Equal(b.get(), a.get()), c.equal);
  }
}

TEST_F(SpatialFilterTest, SpatialAndQueryFiltersDoNotMix) {
  ComPtr<ISpatialFilter> spatial = NewSpatialFilter();
  ComPtr<IQueryFilter> query = NewQueryFilter();
  EXPECT_FALSE(Equal(spatial.get(), query.get()));
  EXPECT_FALSE(Equal(query.get(), spatial.get()));
  EXPECT_EQ(QueryAs<IClone>(spatial.get())->Assign(QueryAs<IClone>(query.get()).get()), E_FAIL);
  EXPECT_EQ(QueryAs<IClone>(query.get())->Assign(QueryAs<IClone>(spatial.get()).get()), E_FAIL);
}

}  // namespace

}  // namespace recordkit
