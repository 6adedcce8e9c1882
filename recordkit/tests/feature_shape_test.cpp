// The feature's shape: replacement after the class's checks, the move into the class's spatial
// reference and its grid, the area and length fields, the shape's changes and original envelope,
// and a failed replacement that leaves the old shape.
#include <interfaces/geodatabase/features.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geometry/operators.h>
#include <interfaces/geometry/spatial_reference.h>

#include <test_support/release_workspace.h>

#include "row_test_support.h"

namespace recordkit {

namespace {

constexpr HRESULT Code(uint32_t code) { return static_cast<HRESULT>(code); }

class FeatureShapeTest : public RowTest {
 protected:
  // A feature of a feature class with area and length fields and, when given, a spatial reference.
  ComPtr<IFeature> NewFeature(ISpatialReference* reference = nullptr) {
    ComPtr<IRow> row = NewRow(CLSID_Feature);
    table_->featureClass = true;
    table_->areaFieldIndex = kArea;
    table_->lengthFieldIndex = kLength;
    table_->spatialReference = ComPtr<ISpatialReference>(reference);
    return As<IFeature>(row.get());
  }
  static ComPtr<IGeometry> Polygon(std::vector<WKSPoint> ring) {
    ComPtr<IPointCollection> polygon = test_support::CreateObject<IPointCollection>(CLSID_Polygon);
    EXPECT_EQ(polygon->AddWKSPoints(static_cast<LONG>(ring.size()), ring.data()), S_OK);
    return As<IGeometry>(polygon.get());
  }
  static ComPtr<IGeometry> Square(double x, double y, double side) {
    return Polygon(SquareRing(x, y, side));
  }
  static ComPtr<ISpatialReference> Grid(double xyUnits) {
    ComPtr<ISpatialReference> reference =
        test_support::CreateObject<ISpatialReference>(CLSID_UnknownCoordinateSystem);
    EXPECT_EQ(reference->SetFalseOriginAndUnits(0, 0, xyUnits), S_OK);
    return reference;
  }
  static double Number(IRowBuffer* row, LONG index) {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(row->get_Value(index, &v), S_OK);
    EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_R8), S_OK);
    return v.dblVal;
  }
  static bool ShapeChanged(IUnknown* feature) {
    VARIANT_BOOL changed = VARIANT_FALSE;
    EXPECT_EQ(As<IFeatureChanges>(feature)->get_ShapeChanged(&changed), S_OK);
    return changed != VARIANT_FALSE;
  }
};

}  // namespace

TEST_F(FeatureShapeTest, AShapeIsStoredWithItsAreaAndLength) {
  ComPtr<IFeature> feature = NewFeature();
  ComPtr<IGeometry> square = Square(0, 0, 2);
  ASSERT_EQ(feature->putref_Shape(square.get()), S_OK);
  ComPtr<IGeometry> held;
  ASSERT_EQ(feature->get_Shape(held.put()), S_OK);
  EXPECT_EQ(held.get(), square.get());  // the object itself, not a copy
  EXPECT_DOUBLE_EQ(Number(feature.get(), kArea), 4.0);
  EXPECT_DOUBLE_EQ(Number(feature.get(), kLength), 8.0);
  ovixFieldValueStatus status = ovixFieldValueStatusNotSet;
  EXPECT_EQ(As<IRowStatusImpl>(feature.get())->get_FieldValueStatus(kShape, &status), S_OK);
  EXPECT_EQ(status, ovixFieldValueStatusSet);
  EXPECT_TRUE(ShapeChanged(feature.get()));
  ComPtr<IGeometry> original;
  EXPECT_EQ(As<IFeatureChanges>(feature.get())->get_OriginalShape(original.put()), S_OK);
  EXPECT_FALSE(original);

  // A copy is another object; the extent is the shape's.
  ComPtr<IGeometry> copy;
  ASSERT_EQ(feature->get_ShapeCopy(copy.put()), S_OK);
  EXPECT_NE(copy.get(), square.get());
  ComPtr<IEnvelope> extent;
  ASSERT_EQ(feature->get_Extent(extent.put()), S_OK);
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  ASSERT_EQ(extent->QueryCoords(&xmin, &ymin, &xmax, &ymax), S_OK);
  EXPECT_EQ((std::vector<double>{xmin, ymin, xmax, ymax}), (std::vector<double>{0, 0, 2, 2}));

  // Written: no change left; replaced again, the written shape is the original.
  ASSERT_EQ(As<IRow>(feature.get())->Store(), S_OK);
  EXPECT_FALSE(ShapeChanged(feature.get()));
  ASSERT_EQ(feature->putref_Shape(Square(5, 5, 1).get()), S_OK);
  EXPECT_EQ(As<IFeatureChanges>(feature.get())->get_OriginalShape(original.put()), S_OK);
  EXPECT_EQ(original.get(), square.get());
  EXPECT_DOUBLE_EQ(Number(feature.get(), kArea), 1.0);

  // Cleared: a null shape with zero area and length.
  ASSERT_EQ(feature->putref_Shape(nullptr), S_OK);
  ASSERT_EQ(feature->get_Shape(held.put()), S_OK);
  EXPECT_FALSE(held);
  EXPECT_EQ(ValueText(feature.get(), kShape), L"<null>");
  EXPECT_DOUBLE_EQ(Number(feature.get(), kArea), 0.0);
  EXPECT_DOUBLE_EQ(Number(feature.get(), kLength), 0.0);
}

TEST_F(FeatureShapeTest, ShapesThatDoNotFitTheClassAreRefused) {
  ComPtr<IPoint> point = test_support::CreateObject<IPoint>(CLSID_Point);
  ASSERT_EQ(point->PutCoords(1, 1), S_OK);
  ComPtr<IPointCollection> line = test_support::CreateObject<IPointCollection>(CLSID_Polyline);
  WKSPoint ends[] = {{0, 0}, {1, 1}};
  ASSERT_EQ(line->AddWKSPoints(2, ends), S_OK);
  ComPtr<IGeometry> withZ = Square(0, 0, 1);
  ASSERT_EQ(As<IZAware>(withZ.get())->put_ZAware(VARIANT_TRUE), S_OK);
  struct Case {
    const char* what;
    IUnknown* shape;
    HRESULT expected;
  };
  const Case cases[] = {
      {"a point in a polygon class", point.get(), GDB_E_WRONG_GEOMETRY_TYPE},
      {"a polyline in a polygon class", line.get(), GDB_E_WRONG_GEOMETRY_TYPE},
      {"Z values in a field without Z", withZ.get(), GDB_E_Z_NOT_EXPECTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IFeature> feature = NewFeature();
    ComPtr<IGeometry> kept = Square(0, 0, 3);
    ASSERT_EQ(feature->putref_Shape(kept.get()), S_OK);
    ASSERT_EQ(As<IRow>(feature.get())->Store(), S_OK);
    EXPECT_EQ(feature->putref_Shape(As<IGeometry>(c.shape).get()), c.expected);
    std::vector<RecordView> records = TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].iid, IID_IFeature);
    ComPtr<IGeometry> held;
    ASSERT_EQ(feature->get_Shape(held.put()), S_OK);
    EXPECT_EQ(held.get(), kept.get());
    EXPECT_FALSE(ShapeChanged(feature.get()));
  }

  // A shape field that is not editable refuses every shape, null included.
  ComPtr<IFeature> feature = NewFeature();
  ComPtr<IFields> fields;
  ComPtr<IField> shapeField;
  ASSERT_EQ(feature->get_Fields(fields.put()), S_OK);
  ASSERT_EQ(fields->get_Field(kShape, shapeField.put()), S_OK);
  ASSERT_EQ(As<IFieldEdit>(shapeField.get())->put_Editable(VARIANT_FALSE), S_OK);
  EXPECT_EQ(feature->putref_Shape(nullptr), GDB_E_FIELD_NOT_EDITABLE);
  EXPECT_EQ(TakeRecords().size(), 1u);
  // The setter for components on a client's behalf skips that check.
  EXPECT_EQ(As<IFeatureBufferImpl>(feature.get())->SetShape(Square(0, 0, 1).get()), S_OK);
}

TEST_F(FeatureShapeTest, ShapesAreMovedIntoTheClassReferenceAndSnapped) {
  ComPtr<ISpatialReference> grid = Grid(1.0);
  ComPtr<IFeature> feature = NewFeature(grid.get());
  ComPtr<IGeometry> square = Square(0.2, 0.2, 1.6);
  ASSERT_EQ(feature->putref_Shape(square.get()), S_OK);
  // Projected in place into the class's reference and rounded onto its grid of whole units.
  ComPtr<ISpatialReference> taken;
  ASSERT_EQ(square->get_SpatialReference(taken.put()), S_OK);
  EXPECT_EQ(taken.get(), grid.get());
  EXPECT_DOUBLE_EQ(Number(feature.get(), kArea), 4.0);

  ComPtr<IFeatureEditImpl> edit = As<IFeatureEditImpl>(feature.get());
  VARIANT_BOOL verified = VARIANT_FALSE;
  EXPECT_EQ(edit->VerifySpatialReference(&verified), S_OK);
  EXPECT_EQ(verified, VARIANT_TRUE);
  // A geometry without a reference verifies and is given the class's.
  ComPtr<IGeometry> bare = Square(0, 0, 1);
  EXPECT_EQ(edit->VerifySpatialReferenceGeometry(bare.get(), &verified), S_OK);
  EXPECT_EQ(verified, VARIANT_TRUE);
  ASSERT_EQ(bare->get_SpatialReference(taken.put()), S_OK);
  EXPECT_EQ(taken.get(), grid.get());
  EXPECT_EQ(edit->SetSpatialReferenceToSpecified(nullptr, grid.get()), E_INVALIDARG);
}

TEST_F(FeatureShapeTest, AFailedReplacementLeavesTheOldShape) {
  ComPtr<IFeature> feature = NewFeature();
  ComPtr<IGeometry> kept = Square(0, 0, 2);
  ASSERT_EQ(feature->putref_Shape(kept.get()), S_OK);
  ASSERT_EQ(As<IRow>(feature.get())->Store(), S_OK);
  table_->failures["get_LengthFieldIndex"] = E_UNEXPECTED;
  ComPtr<IGeometry> refused = Square(0, 0, 5);
  EXPECT_EQ(feature->putref_Shape(refused.get()), GDB_E_GEOMETRY_ATTRIBUTES_FAILED);
  std::vector<RecordView> records = TakeRecords();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().iid, IID_IFeatureBuffer);
  ComPtr<IGeometry> held;
  ASSERT_EQ(feature->get_Shape(held.put()), S_OK);
  EXPECT_EQ(held.get(), kept.get());
  EXPECT_FALSE(ShapeChanged(feature.get()));
  EXPECT_DOUBLE_EQ(Number(feature.get(), kArea), 4.0);
}

TEST_F(FeatureShapeTest, TheOriginalEnvelopeIsCapturedOnceAndMarkersReset) {
  ComPtr<IFeature> feature = NewFeature();
  ComPtr<IFeatureChangesImpl> changes = As<IFeatureChangesImpl>(feature.get());
  WKSEnvelope envelope{};
  ASSERT_EQ(changes->QueryOriginalEnvelope(&envelope), S_OK);
  EXPECT_GT(envelope.XMin, envelope.XMax);  // empty
  ASSERT_EQ(feature->putref_Shape(Square(0, 0, 2).get()), S_OK);
  ASSERT_EQ(As<IRow>(feature.get())->Store(), S_OK);
  ASSERT_EQ(feature->putref_Shape(Square(10, 10, 1).get()), S_OK);
  ASSERT_EQ(As<IRow>(feature.get())->Store(), S_OK);
  ASSERT_EQ(changes->QueryOriginalEnvelope(&envelope), S_OK);
  EXPECT_EQ((std::vector<double>{envelope.XMin, envelope.YMin, envelope.XMax, envelope.YMax}),
            (std::vector<double>{0, 0, 2, 2}));

  // A change made in place to the handed-out shape shows until the shape is handed out again.
  ComPtr<IGeometry> shape;
  ASSERT_EQ(feature->get_Shape(shape.put()), S_OK);
  ASSERT_EQ(As<ITransform2D>(shape.get())->Move(1, 0), S_OK);
  EXPECT_TRUE(ShapeChanged(feature.get()));
  ASSERT_EQ(feature->get_Shape(shape.put()), S_OK);
  EXPECT_FALSE(ShapeChanged(feature.get()));
  // Marked changed twice, the first saved shape stays.
  ComPtr<IGeometry> first = shape;
  ASSERT_EQ(changes->put_ShapeChanged(VARIANT_TRUE), S_OK);
  ASSERT_EQ(feature->putref_Shape(Square(3, 3, 1).get()), S_OK);
  ASSERT_EQ(changes->put_ShapeChanged(VARIANT_TRUE), S_OK);
  ComPtr<IGeometry> original;
  ASSERT_EQ(As<IFeatureChanges>(feature.get())->get_OriginalShape(original.put()), S_OK);
  EXPECT_EQ(original.get(), first.get());
}

TEST_F(FeatureShapeTest, ExtentAndFeatureTypeWithoutAShapeOrFeatureClass) {
  ComPtr<IRow> row = NewRow(CLSID_Feature);
  ComPtr<IFeature> feature = As<IFeature>(row.get());
  ComPtr<IEnvelope> a, b;
  ASSERT_EQ(feature->get_Extent(a.put()), S_OK);
  ASSERT_EQ(feature->get_Extent(b.put()), S_OK);
  EXPECT_NE(a.get(), b.get());
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(a->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
  ovixFeatureType type = static_cast<ovixFeatureType>(0);
  EXPECT_EQ(feature->get_FeatureType(&type), S_OK);
  EXPECT_EQ(static_cast<int32_t>(type), 1);
  // A feature whose table has no shape field set up has no shape at all.
  ComPtr<IRow> rowWithoutShape = table_->NewRow(CLSID_Feature, -1);
  ComPtr<IGeometry> shape;
  EXPECT_EQ(As<IFeature>(rowWithoutShape.get())->get_Shape(shape.put()), E_FAIL);
  EXPECT_EQ(As<IFeatureBufferImpl>(rowWithoutShape.get())->SetShape(nullptr), E_FAIL);
  // A shape index past the fields, or of a field without a slot, leaves the feature without one.
  LONG index = 0;
  ComPtr<IRow> pastTheEnd = table_->NewRow(CLSID_Feature, kFieldCount);
  EXPECT_EQ(As<IFeatureBufferImpl>(pastTheEnd.get())->get_ShapeFieldIndex(&index), S_OK);
  EXPECT_EQ(index, -1);
  table_ = test_support::RecordingTable::Create(NewFields({kShape}).get());
  ComPtr<IRow> unfetched = table_->NewRow(CLSID_Feature, kShape);
  EXPECT_EQ(As<IFeatureBufferImpl>(unfetched.get())->get_ShapeFieldIndex(&index), S_OK);
  EXPECT_EQ(index, -1);
}

TEST_F(FeatureShapeTest, GeometriesAreJudgedAndMadeSimpleByTheirKind) {
  ComPtr<IFeature> feature = NewFeature();
  ComPtr<IFeatureSimplify2> simplify = As<IFeatureSimplify2>(feature.get());
  ovixNonSimpleReasonEnum reason = ovixNonSimpleOK;
  VARIANT_BOOL simple = VARIANT_FALSE;
  EXPECT_EQ(simplify->get_IsSimpleGeometry(nullptr, &reason, &simple), S_OK);
  EXPECT_EQ(simple, VARIANT_TRUE);
  EXPECT_EQ(simplify->get_IsSimpleGeometry(nullptr, nullptr, &simple), E_POINTER);

  // A bow tie is no simple polygon until it is simplified.
  ComPtr<IGeometry> bowTie = Polygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}});
  ASSERT_EQ(simplify->get_IsSimpleGeometry(bowTie.get(), &reason, &simple), S_OK);
  EXPECT_EQ(simple, VARIANT_FALSE);
  EXPECT_NE(reason, ovixNonSimpleOK);
  ASSERT_EQ(simplify->SimplifyGeometry(bowTie.get()), S_OK);
  ASSERT_EQ(simplify->get_IsSimpleGeometry(bowTie.get(), &reason, &simple), S_OK);
  EXPECT_EQ(simple, VARIANT_TRUE);

  // A multipoint with a repeated point is not simple for that reason.
  ComPtr<IPointCollection> points = test_support::CreateObject<IPointCollection>(CLSID_Multipoint);
  WKSPoint twice[] = {{1, 1}, {1, 1}};
  ASSERT_EQ(points->AddWKSPoints(2, twice), S_OK);
  ASSERT_EQ(simplify->get_IsSimpleGeometry(As<IGeometry>(points.get()).get(), &reason, &simple),
            S_OK);
  EXPECT_EQ(simple, VARIANT_FALSE);
  EXPECT_EQ(reason, ovixNonSimpleMultipoint);

  // Z values that are not numbers (a shape made Z aware without any) make any kind not simple.
  ComPtr<IGeometry> withZ = Square(0, 0, 1);
  ASSERT_EQ(As<IZAware>(withZ.get())->put_ZAware(VARIANT_TRUE), S_OK);
  VARIANT_BOOL zSimple = VARIANT_TRUE;
  ASSERT_EQ(As<IZAware>(withZ.get())->get_ZSimple(&zSimple), S_OK);
  ASSERT_EQ(zSimple, VARIANT_FALSE);
  EXPECT_EQ(simplify->get_IsSimpleGeometry(withZ.get(), &reason, &simple), S_OK);
  EXPECT_EQ(simple, VARIANT_FALSE);
  EXPECT_EQ(reason, ovixNonSimpleZs);
}

TEST_F(FeatureShapeTest, ProjectMovesTheOwnShapeIntoAnotherReference) {
  ComPtr<ISpatialReference> grid = Grid(1.0);
  ComPtr<IFeature> feature = NewFeature(grid.get());
  ComPtr<IFeatureProject> project = As<IFeatureProject>(feature.get());
  ComPtr<ISpatialReference> other = Grid(0.5);
  EXPECT_EQ(project->Project(other.get()), S_OK);  // no shape: nothing to do
  ComPtr<IGeometry> square = Square(0, 0, 2);
  ASSERT_EQ(feature->putref_Shape(square.get()), S_OK);
  ASSERT_EQ(project->Project(other.get()), S_OK);
  ComPtr<ISpatialReference> taken;
  ASSERT_EQ(square->get_SpatialReference(taken.put()), S_OK);
  EXPECT_EQ(taken.get(), other.get());
}

TEST_F(FeatureShapeTest, ZPolylinesWithVerticalSegmentsNeedARecentGeodatabase) {
  ComPtr<IFeature> feature = NewFeature(Grid(1.0).get());
  ComPtr<IFeatureEditImpl> edit = As<IFeatureEditImpl>(feature.get());
  // A Z-aware polyline that rises straight up at its start, or runs level.
  auto line = [](bool vertical) {
    ComPtr<IGeometry> polyline = test_support::CreateObject<IGeometry>(CLSID_Polyline);
    EXPECT_EQ(As<IZAware>(polyline.get())->put_ZAware(VARIANT_TRUE), S_OK);
    const double points[3][3] = {
        {0, 0, 0}, {vertical ? 0.0 : 2.0, 0, vertical ? 5.0 : 0.0}, {5, 0, 5}};
    for (const auto& p : points) {
      ComPtr<IPoint> point = test_support::CreateObject<IPoint>(CLSID_Point);
      EXPECT_EQ(As<IZAware>(point.get())->put_ZAware(VARIANT_TRUE), S_OK);
      EXPECT_EQ(point->PutCoords(p[0], p[1]), S_OK);
      EXPECT_EQ(point->put_Z(p[2]), S_OK);
      EXPECT_EQ(As<IPointCollection>(polyline.get())->AddPoint(point.get()), S_OK);
    }
    return polyline;
  };
  struct Case {
    const char* what;
    LONG major, minor, bugfix;
    ovixWorkspaceType type;
    bool answersRelease;
    int failingGetter;
    bool vertical;
    HRESULT expected;
  };
  const Case cases[] = {
      {"below 2.4, vertical segments", 2, 3, 0, ovixLocalDatabaseWorkspace, true, -1, true,
       GDB_E_Z_POLYLINE_NEEDS_NEWER_RELEASE},
      {"below 2.4 in a remote database", 2, 2, -4, ovixRemoteDatabaseWorkspace, true, -1, true,
       GDB_E_Z_POLYLINE_NEEDS_NEWER_RELEASE},
      {"below 2.4, level segments only", 2, 3, 0, ovixLocalDatabaseWorkspace, true, -1, false,
       S_OK},
      {"at the first 2.4 build", 2, 4, -1, ovixLocalDatabaseWorkspace, true, -1, true, S_OK},
      {"a file-system workspace is never checked", 2, 3, 0, ovixFileSystemWorkspace, true, -1, true,
       S_OK},
      {"a workspace without a release", 2, 3, 0, ovixLocalDatabaseWorkspace, false, -1, true, S_OK},
      {"a release outside the table", 2, 4, 0, ovixLocalDatabaseWorkspace, true, -1, true,
       E_INVALIDARG},
      {"a release that cannot be read", 2, 3, 0, ovixLocalDatabaseWorkspace, true, 2, true,
       Code(0x80040FFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<test_support::ReleaseWorkspace> workspace =
        test_support::ReleaseWorkspace::Create(c.major, c.minor, c.bugfix);
    workspace->type = c.type;
    workspace->answersRelease = c.answersRelease;
    workspace->failingGetter = c.failingGetter;
    workspace->failure = Code(0x80040FFF);
    table_->workspace = ComPtr<IUnknown>(static_cast<IWorkspace*>(workspace.get()));
    EXPECT_EQ(edit->SetSpatialReferenceGeometry(line(c.vertical).get()), c.expected);
    std::vector<RecordView> records = TakeRecords();
    if (c.expected == GDB_E_Z_POLYLINE_NEEDS_NEWER_RELEASE) {
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].iid, IID_IFeatureEditImpl);
    } else {
      EXPECT_TRUE(records.empty());
    }
  }
  // A workspace that cannot be reached fails the check; a polygon is never checked.
  table_->workspace = nullptr;
  EXPECT_EQ(edit->SetSpatialReferenceGeometry(line(true).get()), E_FAIL);
  EXPECT_EQ(edit->SetSpatialReferenceGeometry(Square(0, 0, 1).get()), S_OK);
}

TEST_F(FeatureShapeTest, TheFeatureTypeIsTheFeatureClasss) {
  ComPtr<IFeature> feature = NewFeature();
  ovixFeatureType type = ovixFeatureTypeSimple;
  for (ovixFeatureType classType : {ovixFeatureTypeAnnotation, ovixFeatureTypeSimpleEdge}) {
    table_->featureType = classType;
    EXPECT_EQ(feature->get_FeatureType(&type), S_OK);
    EXPECT_EQ(type, classType);
  }
  // The same table as a plain table: simple features.
  table_->featureClass = false;
  EXPECT_EQ(feature->get_FeatureType(&type), S_OK);
  EXPECT_EQ(type, ovixFeatureTypeSimple);
  EXPECT_EQ(feature->get_FeatureType(nullptr), E_POINTER);
}

}  // namespace recordkit
