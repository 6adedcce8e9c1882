// Messages from related objects: composite parts follow their origin's moves, rotations and point
// displacements; everything else ignores them; cyclic composites end.
#include <interfaces/geodatabase/features.h>
#include <interfaces/geodatabase/relationships.h>

#include <cmath>

#include "row_test_support.h"

namespace recordkit {

namespace {

using Log = std::vector<std::string>;

class FeatureRelatedTest : public RowTest {
 protected:
  static ComPtr<IFeature> NewSquare(test_support::RecordingTable* table, double x, double y) {
    return NewStoredFeature(table, SquareRing(x, y, 1));
  }
  static std::vector<double> Corner(IFeature* feature) {
    ComPtr<IEnvelope> envelope;
    EXPECT_EQ(feature->get_Extent(envelope.put()), S_OK);
    double x = 0, y = 0;
    envelope->get_XMin(&x);
    envelope->get_YMin(&y);
    return {std::round(x * 1e9) / 1e9, std::round(y * 1e9) / 1e9};
  }
  static ComPtr<IObjectClass> ClassOf(test_support::RecordingTable* table) {
    return As<IObjectClass>(static_cast<ITable*>(table));
  }
};

}  // namespace

TEST_F(FeatureRelatedTest, CompositePartsFollowTheirOriginsMove) {
  ComPtr<test_support::RecordingTable> origins = NewClass();
  ComPtr<test_support::RecordingTable> parts = NewClass();
  ComPtr<IFeature> origin = NewSquare(origins.get(), 0, 0);
  ComPtr<IFeature> part = NewSquare(parts.get(), 10, 10);
  RecordingRelationshipClass composite(true, ClassOf(parts.get()).get());
  origins->relationshipClass = &composite;
  origins->relatedObjects = {part.get()};

  ASSERT_EQ(As<IFeatureEdit>(origin.get())->MoveSet(SetOf({origin.get()}).get(), Line(2, 3).get()),
            S_OK);
  EXPECT_EQ(Corner(origin.get()), (std::vector<double>{2, 3}));
  EXPECT_EQ(Corner(part.get()), (std::vector<double>{12, 13}));
  EXPECT_EQ(parts->log, (Log{"WriteMovedRows 1"}));

  // Rotated about the origin by a half turn, the part turns with it.
  ComPtr<IPoint> centre = test_support::CreateObject<IPoint>(CLSID_Point);
  ASSERT_EQ(centre->PutCoords(0, 0), S_OK);
  ASSERT_EQ(As<IFeatureEdit>(origin.get())
                ->RotateSet(SetOf({origin.get()}).get(), centre.get(), std::acos(-1.0)),
            S_OK);
  EXPECT_EQ(Corner(part.get()), (std::vector<double>{-13, -14}));
  origins->relatedObjects.clear();
}

TEST_F(FeatureRelatedTest, MessagesThatDoNotApplyChangeNothing) {
  ComPtr<test_support::RecordingTable> parts = NewClass();
  ComPtr<test_support::RecordingTable> others = NewClass();
  ComPtr<IFeature> part = NewSquare(parts.get(), 10, 10);
  RecordingRelationshipClass simple(false, ClassOf(parts.get()).get());
  RecordingRelationshipClass elsewhere(true, ClassOf(others.get()).get());
  ComPtr<IRelatedObjectEvents> events = As<IRelatedObjectEvents>(part.get());
  ComPtr<ILine> line = Line(1, 1);
  EXPECT_EQ(events->RelatedObjectMoved(&simple, nullptr, line.get()), S_OK);
  EXPECT_EQ(events->RelatedObjectMoved(&elsewhere, nullptr, line.get()), S_OK);
  EXPECT_EQ(events->RelatedObjectSetMoved(&simple, SetOf({part.get()}).get(), nullptr, line.get()),
            S_OK);
  EXPECT_EQ(Corner(part.get()), (std::vector<double>{10, 10}));
  EXPECT_TRUE(parts->log.empty());

  // Rows and objects that are no features answer every message without acting.
  RecordingRelationshipClass composite(true, ClassOf(parts.get()).get());
  for (const CLSID* clsid : {&CLSID_Row, &CLSID_Object}) {
    ComPtr<IRow> row = parts->NewRow(*clsid);
    ComPtr<IRelatedObjectEvents> rowEvents = As<IRelatedObjectEvents>(row.get());
    ASSERT_TRUE(rowEvents);
    EXPECT_EQ(rowEvents->RelatedObjectMoved(&composite, nullptr, line.get()), S_OK);
    EXPECT_EQ(rowEvents->RelatedObjectRotated(&composite, nullptr, nullptr, 1.0), S_OK);
  }
  EXPECT_TRUE(parts->log.empty());
}

TEST_F(FeatureRelatedTest, APartFollowsAPointOriginThatMoved) {
  ComPtr<test_support::RecordingTable> points = NewClass(ovixGeometryPoint);
  ComPtr<test_support::RecordingTable> parts = NewClass();
  ComPtr<IFeature> part = NewSquare(parts.get(), 10, 10);
  RecordingRelationshipClass composite(true, ClassOf(parts.get()).get());
  ComPtr<IFeature> origin = As<IFeature>(points->NewRow(CLSID_Feature, kShape).get());
  ComPtr<IPoint> at = test_support::CreateObject<IPoint>(CLSID_Point);
  ASSERT_EQ(at->PutCoords(1, 1), S_OK);
  ASSERT_EQ(origin->putref_Shape(As<IGeometry>(at.get()).get()), S_OK);
  ASSERT_EQ(As<IRow>(origin.get())->Store(), S_OK);
  ComPtr<IRelatedObjectEvents> events = As<IRelatedObjectEvents>(part.get());

  // Unchanged: nothing happens.
  EXPECT_EQ(events->RelatedObjectChanged(&composite, As<IObject>(origin.get()).get()), S_OK);
  EXPECT_EQ(Corner(part.get()), (std::vector<double>{10, 10}));

  ComPtr<IPoint> moved = test_support::CreateObject<IPoint>(CLSID_Point);
  ASSERT_EQ(moved->PutCoords(4, 5), S_OK);
  ASSERT_EQ(origin->putref_Shape(As<IGeometry>(moved.get()).get()), S_OK);
  EXPECT_EQ(events->RelatedObjectChanged(&composite, As<IObject>(origin.get()).get()), S_OK);
  EXPECT_EQ(Corner(part.get()), (std::vector<double>{13, 14}));
  EXPECT_EQ(parts->log, (Log{"WriteMovedRows 1"}));
}

TEST_F(FeatureRelatedTest, CyclicCompositesMoveEachFeatureOnce) {
  // One class whose features are each other's composite parts.
  ComPtr<test_support::RecordingTable> parcels = NewClass();
  ComPtr<IFeature> a = NewSquare(parcels.get(), 0, 0);
  ComPtr<IFeature> b = NewSquare(parcels.get(), 5, 5);
  RecordingRelationshipClass cycle(true, ClassOf(parcels.get()).get());
  parcels->relationshipClass = &cycle;
  parcels->relatedObjects = {a.get(), b.get()};
  ASSERT_EQ(As<IFeatureEdit>(a.get())->MoveSet(SetOf({a.get()}).get(), Line(1, 0).get()), S_OK);
  EXPECT_EQ(Corner(a.get()), (std::vector<double>{1, 0}));
  EXPECT_EQ(Corner(b.get()), (std::vector<double>{6, 5}));
  EXPECT_EQ(parcels->log, (Log{"WriteMovedRows 1", "WriteMovedRows 2"}));
  EXPECT_EQ(workspace_.opened, 1);
  parcels->relatedObjects.clear();
}

}  // namespace recordkit
