// Moving and rotating sets of features class by class, with one write per class, and writing one
// moved row alone.
#include <interfaces/geodatabase/features.h>

#include <cmath>

#include "row_test_support.h"

namespace recordkit {

namespace {

using Log = std::vector<std::string>;

class FeatureMoveTest : public RowTest {
 protected:
  // A stored feature of the class with a square shape (none when side is 0).
  static ComPtr<IFeature> NewSquare(test_support::RecordingTable* table, double x, double y,
                                    double side) {
    return NewStoredFeature(table, side > 0 ? SquareRing(x, y, side) : std::vector<WKSPoint>{});
  }
  // The shape's extent as minimum x, minimum y, maximum x, maximum y, rounded to 1e-9.
  static std::vector<double> Extent(IFeature* feature) {
    ComPtr<IEnvelope> envelope;
    EXPECT_EQ(feature->get_Extent(envelope.put()), S_OK);
    double c[4] = {};
    envelope->QueryCoords(&c[0], &c[1], &c[2], &c[3]);
    std::vector<double> out;
    for (double v : c) out.push_back(std::round(v * 1e9) / 1e9 + 0.0);
    return out;
  }
  static LONG Count(ISet* set) {
    LONG count = -1;
    set->get_Count(&count);
    return count;
  }
};

}  // namespace

TEST_F(FeatureMoveTest, MoveSetMovesEachClassWithOneWrite) {
  ComPtr<test_support::RecordingTable> parcels = NewClass();
  ComPtr<test_support::RecordingTable> roads = NewClass();
  ComPtr<IFeature> a = NewSquare(parcels.get(), 0, 0, 1);
  ComPtr<IFeature> b = NewSquare(parcels.get(), 5, 5, 2);
  ComPtr<IFeature> noShape = NewSquare(parcels.get(), 0, 0, 0);
  ComPtr<IFeature> c = NewSquare(roads.get(), 10, 10, 1);
  ComPtr<ISet> set = SetOf({a.get(), c.get(), b.get(), noShape.get()});

  ASSERT_EQ(As<IFeatureEdit>(a.get())->MoveSet(set.get(), Line(1, 2).get()), S_OK);
  EXPECT_EQ(Extent(a.get()), (std::vector<double>{1, 2, 2, 3}));
  EXPECT_EQ(Extent(b.get()), (std::vector<double>{6, 7, 8, 9}));
  EXPECT_EQ(Extent(c.get()), (std::vector<double>{11, 12, 12, 13}));
  EXPECT_EQ(parcels->log, (Log{"WriteMovedRows 1 2 3"}));
  EXPECT_EQ(roads->log, (Log{"WriteMovedRows 1"}));
  EXPECT_EQ(Count(set.get()), 0);
  // The moved shapes were written by the tables, all inside one notification context.
  EXPECT_EQ(parcels->stored.size(), 3u);
  EXPECT_EQ(workspace_.opened, 1);
}

TEST_F(FeatureMoveTest, RotateSetTurnsShapesAboutTheOrigin) {
  ComPtr<test_support::RecordingTable> parcels = NewClass();
  ComPtr<IFeature> a = NewSquare(parcels.get(), 0, 0, 2);
  ComPtr<ISet> set = SetOf({a.get()});
  ComPtr<IPoint> origin = test_support::CreateObject<IPoint>(CLSID_Point);
  ASSERT_EQ(origin->PutCoords(0, 0), S_OK);
  ASSERT_EQ(As<IFeatureEdit>(a.get())->RotateSet(set.get(), origin.get(), std::acos(-1.0)), S_OK);
  EXPECT_EQ(Extent(a.get()), (std::vector<double>{-2, -2, 0, 0}));
  EXPECT_EQ(parcels->log, (Log{"WriteRotatedRows 1"}));
}

TEST_F(FeatureMoveTest, AFailedNestedMoveIsReported) {
  ComPtr<test_support::RecordingTable> parcels = NewClass();
  ComPtr<test_support::RecordingTable> roads = NewClass();
  ComPtr<IFeature> a = NewSquare(parcels.get(), 0, 0, 1);
  ComPtr<IFeature> c = NewSquare(roads.get(), 10, 10, 1);
  roads->failures["WriteMovedRows"] = E_UNEXPECTED;
  ComPtr<ISet> set = SetOf({a.get(), c.get()});
  EXPECT_EQ(As<IFeatureEdit>(a.get())->MoveSet(set.get(), Line(1, 0).get()), E_FAIL);
  // The first class stays moved and written. The failing class's features were taken out of the
  // set before its write failed, so the set ends empty, and the failure is reported.
  EXPECT_EQ(parcels->log, (Log{"WriteMovedRows 1"}));
  EXPECT_EQ(Count(set.get()), 0);

  // A failing write of the called feature's own class fails the call too.
  parcels->failures["WriteMovedRows"] = E_UNEXPECTED;
  ComPtr<ISet> again = SetOf({a.get()});
  EXPECT_EQ(As<IFeatureEdit>(a.get())->MoveSet(again.get(), Line(1, 0).get()), E_FAIL);
  // Without a table the set is not touched.
  ComPtr<IFeatureEdit> bare = test_support::CreateObject<IFeatureEdit>(CLSID_Feature);
  EXPECT_EQ(bare->MoveSet(again.get(), Line(1, 0).get()), E_FAIL);
}

TEST_F(FeatureMoveTest, BeginMoveSetTakesTheFeatureOutOfTheSet) {
  ComPtr<test_support::RecordingTable> parcels = NewClass();
  ComPtr<IFeature> a = NewSquare(parcels.get(), 0, 0, 1);
  ComPtr<IFeature> b = NewSquare(parcels.get(), 0, 0, 1);
  ComPtr<ISet> set = SetOf({a.get(), b.get()});
  IDisplayFeedback* feedback = reinterpret_cast<IDisplayFeedback*>(1);
  EXPECT_EQ(As<IFeatureEdit>(a.get())->BeginMoveSet(set.get(), nullptr, &feedback), S_OK);
  EXPECT_EQ(feedback, nullptr);
  EXPECT_EQ(Count(set.get()), 1);
  EXPECT_EQ(As<IFeatureEdit>(a.get())->BeginMoveSet(set.get(), nullptr, nullptr), E_POINTER);
}

TEST_F(FeatureMoveTest, AMovedRowWrittenAloneSendsItsMoveNotification) {
  ComPtr<test_support::RecordingTable> parcels = NewClass();
  ComPtr<IFeature> a = NewSquare(parcels.get(), 0, 0, 1);
  ComPtr<IRowImpl> impl = As<IRowImpl>(a.get());
  ASSERT_EQ(impl->WriteMovedRow(Line(1, 0).get()), S_OK);
  EXPECT_EQ(parcels->log, (Log{"AddToChangeSet 1", "SendMoveNotifications 1",
                               "RemoveFromChangeSet 1", "WriteRowEx 1"}));
  // Already in the change set: it stays there; a failing notification writes nothing.
  ASSERT_EQ(parcels->AddToChangeSet(As<IRow>(a.get()).get()), S_OK);
  parcels->log.clear();
  parcels->failures["SendRotateNotifications"] = E_UNEXPECTED;
  EXPECT_EQ(impl->WriteRotatedRow(nullptr, 1.0), E_UNEXPECTED);
  EXPECT_EQ(parcels->log, (Log{"AddToChangeSet 1", "SendRotateNotifications 1"}));
  EXPECT_EQ(parcels->ChangeSetSize(), 1);
}

}  // namespace recordkit
