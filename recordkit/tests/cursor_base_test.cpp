// The cursors' shared services over real filters and shapes: the spatial test of each relation,
// the output spatial reference, filter copies and ID where clauses added to a filter's own clause.
#include <interfaces/geometry/geometry.h>
#include <recordkitlib/cursor_base.h>
#include <recordkitlib/cursor_util.h>

#include "filter_test_support.h"

namespace recordkit {

namespace {

class CursorBaseTest : public FilterTest {
 protected:
  static ComPtr<IGeometry> NewBox(double x0, double y0, double x1, double y1) {
    ComPtr<IEnvelope> box = New<IEnvelope>(CLSID_Envelope);
    EXPECT_EQ(box->PutCoords(x0, y0, x1, y1), S_OK);
    return QueryAs<IGeometry>(box.get());
  }
  static ComPtr<IQueryFilter> SpatialFilterOf(IGeometry* shape, ovixSpatialRelEnum relation,
                                              const wchar_t* pattern = nullptr) {
    ComPtr<ISpatialFilter> filter = NewSpatialFilter();
    EXPECT_EQ(filter->putref_Geometry(shape), S_OK);
    EXPECT_EQ(filter->put_SpatialRel(relation), S_OK);
    if (pattern) {
      EXPECT_EQ(filter->put_SpatialRelDescription(BString(pattern)), S_OK);
    }
    return QueryAs<IQueryFilter>(filter.get());
  }
};

TEST_F(CursorBaseTest, ShapesAreTestedAgainstTheFilterRelation) {
  ComPtr<IGeometry> query = NewBox(0, 0, 10, 10);
  ComPtr<IGeometry> inside = NewPoint(5, 5), outside = NewPoint(20, 20), onEdge = NewPoint(10, 5);
  ComPtr<IGeometry> around = NewBox(-5, -5, 15, 15), crossing = NewBox(5, 5, 15, 15);
  ComPtr<IGeometry> empty = New<IGeometry>(CLSID_Point);
  struct Case {
    const char* name;
    ovixSpatialRelEnum relation;
    IGeometry* shape;
    bool passes;
    const wchar_t* pattern = nullptr;
  };
  const Case cases[] = {
      {"intersects, inside", ovixSpatialRelIntersects, inside.get(), true},
      {"intersects, outside", ovixSpatialRelIntersects, outside.get(), false},
      {"envelope intersects, outside", ovixSpatialRelEnvelopeIntersects, outside.get(), false},
      {"index intersects, overlapping box", ovixSpatialRelIndexIntersects, crossing.get(), true},
      {"touches, edge point", ovixSpatialRelTouches, onEdge.get(), true},
      {"touches, inner point", ovixSpatialRelTouches, inside.get(), false},
      {"overlaps", ovixSpatialRelOverlaps, crossing.get(), true},
      {"within a larger box", ovixSpatialRelWithin, around.get(), true},
      {"within a point", ovixSpatialRelWithin, inside.get(), false},
      {"contains an inner point", ovixSpatialRelContains, inside.get(), true},
      {"contains a larger box", ovixSpatialRelContains, around.get(), false},
      {"relation pattern of disjoint shapes", ovixSpatialRelRelation, outside.get(), true,
       L"FF*FF****"},
      {"relation pattern of disjoint shapes, inner point", ovixSpatialRelRelation, inside.get(),
       false, L"FF*FF****"},
      {"empty shape", ovixSpatialRelIntersects, empty.get(), false},
      {"no shape", ovixSpatialRelIntersects, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recordkitlib::CursorBase base;
    ASSERT_EQ(
        base.SetupSpatialFilter(SpatialFilterOf(query.get(), c.relation, c.pattern).get(), true),
        S_OK);
    EXPECT_TRUE(base.HasSpatialFilter());
    EXPECT_EQ(base.ShapePassesFilter(c.shape), c.passes);
  }

  // A filter without a query shape, or no spatial filter at all, lets every shape pass.
  recordkitlib::CursorBase plain;
  ASSERT_EQ(plain.SetupSpatialFilter(NewQueryFilter().get(), true), S_OK);
  EXPECT_FALSE(plain.HasSpatialFilter());
  EXPECT_TRUE(plain.ShapePassesFilter(outside.get()));
  ASSERT_EQ(plain.SetupSpatialFilter(QueryAs<IQueryFilter>(NewSpatialFilter().get()).get(), true),
            S_OK);
  EXPECT_FALSE(plain.HasSpatialFilter());
}

TEST_F(CursorBaseTest, OutputSpatialReferenceOfTheShapeField) {
  ComPtr<IQueryFilter> filter = NewQueryFilter();
  ComPtr<ISpatialReference> reference = NewSpatialReference(4326);
  ASSERT_EQ(filter->putref_OutputSpatialReference(BString(L"SHAPE"), reference.get()), S_OK);
  recordkitlib::CursorBase base;
  ASSERT_EQ(base.SetupSpatialReference(filter.get(), L"SHAPE"), S_OK);
  EXPECT_EQ(base.OutputSpatialReference(), reference.get());
  ASSERT_EQ(base.SetupSpatialReference(nullptr, L"SHAPE"), S_OK);
  EXPECT_EQ(base.OutputSpatialReference(), nullptr);
}

TEST_F(CursorBaseTest, FilterCopiesAndIdClauses) {
  ComPtr<IQueryFilter> filter = NewQueryFilter();
  ASSERT_EQ(filter->put_WhereClause(BString(L"AREA > 5")), S_OK);
  ComPtr<IQueryFilter> copy;
  ASSERT_EQ(recordkitlib::CursorUtil::CloneFilter(filter.get(), copy.put()), S_OK);
  ASSERT_NE(copy.get(), filter.get());
  BString clause;
  ASSERT_EQ(recordkitlib::CursorUtil::CreateIDWhereClause(
                L"OBJECTID", 3, std::vector<LONG>{3, 7, 12}.data(), &clause),
            S_OK);
  EXPECT_EQ(Text(clause.get()), L"OBJECTID IN ( 3, 7, 12 ) ");
  ASSERT_EQ(recordkitlib::CursorUtil::AddIDWhereClause(copy.get(), clause.get()), S_OK);
  BString where;
  ASSERT_EQ(copy->get_WhereClause(&where), S_OK);
  EXPECT_EQ(Text(where.get()), L"(AREA > 5) AND (OBJECTID IN ( 3, 7, 12 ) )");
  ASSERT_EQ(filter->get_WhereClause(&where), S_OK);
  EXPECT_EQ(Text(where.get()), L"AREA > 5");  // the caller's filter is left alone

  ComPtr<IQueryFilter> everything;
  ASSERT_EQ(recordkitlib::CursorUtil::CloneFilter(nullptr, everything.put()), S_OK);
  ASSERT_EQ(recordkitlib::CursorUtil::AddIDWhereClause(everything.get(), L"OBJECTID IN ( 1 ) "),
            S_OK);
  ASSERT_EQ(everything->get_WhereClause(&where), S_OK);
  EXPECT_EQ(Text(where.get()), L"OBJECTID IN ( 1 ) ");
  ASSERT_EQ(recordkitlib::CursorUtil::CreateIDWhereClause(L"OBJECTID", 0, nullptr, &clause), S_OK);
  EXPECT_EQ(Text(clause.get()), L"1 = 0");
}

}  // namespace

}  // namespace recordkit
