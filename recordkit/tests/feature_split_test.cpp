// Apportioning a feature's values to a piece by each field's split policy: the rounding of scaled
// integers, duplicates, defaults, nulls, fields never written, and shares that cannot be computed.
#include <interfaces/geodatabase/domains.h>
#include <interfaces/geodatabase/features.h>
#include <interfaces/geodatabase/result_codes.h>

#include <algorithm>

#include "row_test_support.h"
#include "rows/feature.h"

namespace recordkit {

namespace {

// Every field that the apportioning writes is editable in a class: the fixture's locked field too.
void UnlockFields(test_support::RecordingTable* table) {
  ComPtr<IFields> fields;
  ComPtr<IField> locked;
  EXPECT_EQ(table->get_Fields(fields.put()), S_OK);
  EXPECT_EQ(fields->get_Field(kLocked, locked.put()), S_OK);
  EXPECT_EQ(As<IFieldImpl>(locked.get())->SetEditable(VARIANT_TRUE), S_OK);
}

class FeatureSplitTest : public RowTest {
 protected:
  // A stored polygon feature of a feature class with subtypes, area and length fields and a
  // geometry-ratio domain on COUNT; its shape is a square of side `side` at the origin.
  ComPtr<IFeature> NewSource(double side) {
    table_ = NewClass();
    table_->answersSubtypes = true;
    table_->areaFieldIndex = kArea;
    table_->lengthFieldIndex = kLength;
    table_->splitPolicies = {{L"COUNT", ovixSPTGeometryRatio}};
    UnlockFields(table_.get());
    ComPtr<IFeature> source = NewStoredFeature(table_.get(), SquareRing(0, 0, side));
    // A GUID field that may not be null holds an identifier, as stores give one.
    EXPECT_EQ(As<IRowBufferImpl>(source.get())
                  ->SetValue(kStrictCode, Text(L"{00000000-0000-0000-0000-000000000000}")),
              S_OK);
    return source;
  }
  // A new feature of the source's class whose shape is a 10-high rectangle of the given width.
  ComPtr<IFeature> NewPiece(double width) {
    ComPtr<IFeature> piece = As<IFeature>(table_->NewRow(CLSID_Feature, kShape).get());
    ComPtr<IPointCollection> shape = test_support::CreateObject<IPointCollection>(CLSID_Polygon);
    WKSPoint ring[] = {{0, 0}, {0, 10}, {width, 10}, {width, 0}, {0, 0}};
    EXPECT_EQ(shape->AddWKSPoints(5, ring), S_OK);
    EXPECT_EQ(piece->putref_Shape(As<IGeometry>(shape.get()).get()), S_OK);
    return piece;
  }
};

}  // namespace

TEST_F(FeatureSplitTest, ScaledIntegersRoundByAddingAHalfAndTruncating) {
  VARIANT small;
  VariantInit(&small);
  small.vt = VT_I2;
  small.iVal = -5;
  VARIANT real;
  VariantInit(&real);
  real.vt = VT_R8;
  real.dblVal = 10.0;
  struct Case {
    const char* what;
    VARIANT value;
    double width;  // of the 10-high piece of the 10 x 10 source: the share is width / 10
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"7 at 30 %", Int(7), 3, L"2"},
      {"7 at 50 %", Int(7), 5, L"4"},
      {"-5 (16 bits) at 50 %", small, 5, L"-2"},
      {"-1 at 20 %", Int(-1), 2, L"0"},
      {"10.0 at 30 %", real, 3, L"3"},
      {"text at 50 %", Text(L"12"), 5, L"12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IFeature> source = NewSource(10);
    Fill(source.get(), kCount, c.value);
    ComPtr<IFeature> piece = NewPiece(c.width);
    ASSERT_EQ(As<IFeatureEdit>(source.get())->SplitAttributes(piece.get()), S_OK);
    EXPECT_EQ(ValueText(piece.get(), kCount), c.expected);
  }
}

TEST_F(FeatureSplitTest, EachPolicyWritesItsValueAndSomeFieldsNever) {
  ComPtr<IFeature> source = NewSource(10);
  table_->splitPolicies = {{L"COUNT", ovixSPTDuplicate},
                           {L"NAME", ovixSPTDefaultValue},
                           {L"CODE", ovixSPTGeometryRatio}};
  table_->defaults = {{{0, L"NAME"}, L"default name"}};
  ASSERT_EQ(source->put_Value(kCount, Int(9)), S_OK);
  ASSERT_EQ(source->put_Value(kName, Text(L"source name")), S_OK);
  ASSERT_EQ(As<IRowBufferImpl>(source.get())->SetValue(kLocked, Int(3)),
            S_OK);                                    // no domain: copied
  ASSERT_EQ(source->put_Value(kCode, Null()), S_OK);  // null: written as null whatever the policy

  ComPtr<IFeature> piece = NewPiece(5);
  ASSERT_EQ(As<IRowBufferImpl>(piece.get())
                ->SetValue(kCode, Text(L"{6B29FC40-CA47-1067-B31D-00DD010662DA}")),
            S_OK);
  ASSERT_EQ(As<IFeatureEditImpl>(source.get())->ApportionAttributes(nullptr, piece.get()), S_OK);
  EXPECT_EQ(ValueText(piece.get(), kCount), L"9");
  EXPECT_EQ(ValueText(piece.get(), kName), L"default name");
  EXPECT_EQ(ValueText(piece.get(), kLocked), L"3");
  EXPECT_EQ(ValueText(piece.get(), kCode), L"<null>");
  // Object ID, shape, area and length follow the piece, not the source.
  LONG oid = 0;
  ASSERT_EQ(As<IRow>(piece.get())->get_OID(&oid), S_OK);
  EXPECT_EQ(oid, 2);
  EXPECT_EQ(ValueText(piece.get(), kArea), L"50");

  // Into the source itself (no target): duplicates and fields without domain stay, defaults
  // overwrite.
  ASSERT_EQ(As<IFeatureEditImpl>(source.get())->ApportionAttributesEx(nullptr, 100.0, nullptr),
            S_OK);
  EXPECT_EQ(ValueText(source.get(), kCount), L"9");
  EXPECT_EQ(ValueText(source.get(), kName), L"default name");
  EXPECT_EQ(ValueText(source.get(), kLocked), L"3");
}

TEST_F(FeatureSplitTest, SharesThatCannotBeComputedOrStoredAreRefused) {
  // No piece, a whole of zero measure, and a product beyond the integer's range.
  ComPtr<IFeature> source = NewSource(10);
  ASSERT_EQ(source->put_Value(kCount, Int(4)), S_OK);
  ComPtr<IFeatureEditImpl> edit = As<IFeatureEditImpl>(source.get());
  ComPtr<IFeature> target = NewPiece(5);
  EXPECT_EQ(edit->ApportionAttributes(nullptr, target.get()), E_FAIL);
  ComPtr<IGeometry> shape;
  ASSERT_EQ(source->get_Shape(shape.put()), S_OK);
  EXPECT_EQ(edit->ApportionAttributesEx(shape.get(), 0.0, nullptr), E_FAIL);
  EXPECT_EQ(ValueText(source.get(), kCount), L"4");

  ComPtr<IFeature> tiny = NewSource(0.001);
  ASSERT_EQ(tiny->put_Value(kCount, Int(2000000000)), S_OK);
  EXPECT_EQ(As<IFeatureEdit>(tiny.get())->SplitAttributes(NewPiece(10).get()), DISP_E_OVERFLOW);

  // A piece whose shape is null has no share either.
  ComPtr<IFeature> empty = As<IFeature>(table_->NewRow(CLSID_Feature, kShape).get());
  EXPECT_EQ(As<IFeatureEdit>(tiny.get())->SplitAttributes(empty.get()), E_FAIL);

  // A table without feature-class answers writes nothing.
  table_->featureClass = false;
  EXPECT_EQ(As<IFeatureEditImpl>(tiny.get())->ApportionAttributes(shape.get(), target.get()),
            S_FALSE);
}

namespace {

class FeatureSplitGeometryTest : public RowTest {
 protected:
  // A stored feature of a polyline or polygon class with a length (or area) field and COUNT split
  // by the geometry ratio; COUNT holds 7.
  ComPtr<IFeature> NewSource(ovixGeometryType type, std::vector<WKSPoint> points,
                             const CLSID& clsid) {
    table_ = NewClass(type);
    table_->answersSubtypes = true;
    table_->shapeFieldIndex = kShape;
    table_->areaFieldIndex = kArea;
    table_->lengthFieldIndex = kLength;
    table_->splitPolicies = {{L"COUNT", ovixSPTGeometryRatio}};
    UnlockFields(table_.get());
    ComPtr<IFeature> source = NewStoredFeature(table_.get(), points, clsid);
    EXPECT_EQ(As<IRowBufferImpl>(source.get())
                  ->SetValue(kStrictCode, Text(L"{00000000-0000-0000-0000-000000000000}")),
              S_OK);
    EXPECT_EQ(source->put_Value(kCount, Int(7)), S_OK);
    return source;
  }
  static Feature* Own(IUnknown* feature) {
    return static_cast<Feature*>(As<IRowSetup>(feature).get());
  }
  static ComPtr<IPoint> Point(double x, double y) {
    ComPtr<IPoint> point = test_support::CreateObject<IPoint>(CLSID_Point);
    EXPECT_EQ(point->PutCoords(x, y), S_OK);
    return point;
  }
  static ComPtr<IGeometry> Polyline(std::vector<WKSPoint> points) {
    ComPtr<IPointCollection> line = test_support::CreateObject<IPointCollection>(CLSID_Polyline);
    EXPECT_EQ(line->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    return As<IGeometry>(line.get());
  }
  // The members of a set of features as "x-range count" texts, in the set's order.
  static std::vector<std::wstring> Pieces(ISet* set) {
    std::vector<std::wstring> out;
    set->Reset();
    for (;;) {
      ComPtr<IUnknown> member;
      if (set->Next(member.put()) != S_OK || !member) break;
      ComPtr<IFeature> feature = As<IFeature>(member.get());
      ComPtr<IEnvelope> extent;
      EXPECT_EQ(feature->get_Extent(extent.put()), S_OK);
      double xmin = 0, xmax = 0;
      extent->get_XMin(&xmin);
      extent->get_XMax(&xmax);
      out.push_back(std::to_wstring(static_cast<int>(xmin)) + L"-" +
                    std::to_wstring(static_cast<int>(xmax)) + L" " +
                    ValueText(feature.get(), kCount));
    }
    return out;
  }
};

}  // namespace

TEST_F(FeatureSplitGeometryTest, APolylineSplitHalfwayGivesTwoHalves) {
  // Deleting the source: the first new feature takes the part after the point.
  ComPtr<IFeature> source = NewSource(ovixGeometryPolyline, {{0, 0}, {10, 0}}, CLSID_Polyline);
  ComPtr<ISet> pieces;
  ASSERT_EQ(
      Own(source.get())->SplitPolyline(As<IGeometry>(Point(5, 0).get()).get(), true, pieces.put()),
      S_OK);
  EXPECT_EQ(Pieces(pieces.get()), (std::vector<std::wstring>{L"5-10 4", L"0-5 4"}));
  VARIANT_BOOL deleted = VARIANT_FALSE;
  EXPECT_EQ(As<IRowSetup>(source.get())->get_IsDeleted(&deleted), S_OK);
  EXPECT_EQ(deleted, VARIANT_TRUE);
  EXPECT_EQ(table_->stored.size(), 2u);  // the two pieces; the source was removed

  // Keeping the source: it keeps the part before the point and its share.
  ComPtr<IFeature> kept = NewSource(ovixGeometryPolyline, {{0, 0}, {10, 0}}, CLSID_Polyline);
  ASSERT_EQ(
      Own(kept.get())->SplitPolyline(As<IGeometry>(Point(5, 0).get()).get(), false, pieces.put()),
      S_OK);
  EXPECT_EQ(Pieces(pieces.get()), (std::vector<std::wstring>{L"5-10 4"}));
  ComPtr<IFeature> keptFeature = kept;
  ComPtr<ISet> self = SetOf({keptFeature.get()});
  EXPECT_EQ(Pieces(self.get()), (std::vector<std::wstring>{L"0-5 4"}));
}

TEST_F(FeatureSplitGeometryTest, ALinePieceWhoseZsAreNotSimpleIsRefused) {
  // A class that takes Z values holds a Z-aware line without any; its pieces keep none either.
  ComPtr<IFeature> source = NewSource(ovixGeometryPolyline, {{0, 0}, {10, 0}}, CLSID_Polyline);
  ComPtr<IFields> fields;
  ComPtr<IField> shapeField;
  ComPtr<IGeometryDef> definition;
  ASSERT_EQ(table_->get_Fields(fields.put()), S_OK);
  ASSERT_EQ(fields->get_Field(kShape, shapeField.put()), S_OK);
  ASSERT_EQ(shapeField->get_GeometryDef(definition.put()), S_OK);
  ASSERT_EQ(As<IGeometryDefEdit>(definition.get())->put_HasZ(VARIANT_TRUE), S_OK);
  ComPtr<IGeometry> shape;
  ASSERT_EQ(source->get_Shape(shape.put()), S_OK);
  ASSERT_EQ(As<IZAware>(shape.get())->put_ZAware(VARIANT_TRUE), S_OK);
  TakeRecords();
  ComPtr<ISet> pieces;
  EXPECT_EQ(
      As<IFeatureEdit>(source.get())->Split(As<IGeometry>(Point(5, 0).get()).get(), pieces.put()),
      GDB_E_Z_NOT_SIMPLE);
  EXPECT_FALSE(pieces);
  EXPECT_EQ(table_->stored.size(), 1u);  // the source alone: no piece was stored
  TakeRecords();
}

TEST_F(FeatureSplitGeometryTest, AMultiPartPolylineSplitsInsideItsPart) {
  ComPtr<IFeature> source = NewSource(ovixGeometryPolyline, {{0, 0}, {2, 0}}, CLSID_Polyline);
  // A second part from (4, 0) to (10, 0).
  ComPtr<IGeometry> shape;
  ASSERT_EQ(source->get_ShapeCopy(shape.put()), S_OK);
  ComPtr<IGeometryCollection> parts = As<IGeometryCollection>(shape.get());
  ComPtr<IGeometryCollection> second = As<IGeometryCollection>(Polyline({{4, 0}, {10, 0}}).get());
  ComPtr<IGeometry> path;
  ASSERT_EQ(second->get_Geometry(0, path.put()), S_OK);
  ASSERT_EQ(parts->AddGeometry(path.get()), S_OK);
  ASSERT_EQ(source->putref_Shape(shape.get()), S_OK);
  ComPtr<ISet> pieces;
  ASSERT_EQ(
      Own(source.get())->SplitPolyline(As<IGeometry>(Point(6, 0).get()).get(), true, pieces.put()),
      S_OK);
  // A: the first part and 4..6 (length 4); B: 6..10 (length 4): equal, so B comes first.
  EXPECT_EQ(Pieces(pieces.get()), (std::vector<std::wstring>{L"6-10 4", L"0-6 4"}));
}

TEST_F(FeatureSplitGeometryTest, APolygonCutKeepsTheLastPieceOnTheSource) {
  ComPtr<IFeature> source = NewSource(ovixGeometryPolygon, SquareRing(0, 0, 10), CLSID_Polygon);
  ComPtr<ISet> pieces;
  ComPtr<IGeometry> cutter = Polyline({{4, -1}, {4, 11}});
  ASSERT_EQ(Own(source.get())->SplitPolygon(cutter.get(), false, pieces.put()), S_OK);
  std::vector<std::wstring> found = Pieces(pieces.get());
  ASSERT_EQ(found.size(), 2u);
  // Shares of 40 % and 60 % of 7: 3 (2.8 + 0.5) and 4 (4.2 + 0.5); the source is the last member.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::wstring>{L"0-4 3", L"4-10 4"}));
  VARIANT_BOOL member = VARIANT_FALSE;
  ASSERT_EQ(pieces->Find(static_cast<IUnknown*>(source.get()), &member), S_OK);
  EXPECT_EQ(member, VARIANT_TRUE);
  EXPECT_EQ(table_->log.front(), "CreateFeature");

  // The feature class makes the pieces: its refusal ends the split.
  ComPtr<IFeature> refused = NewSource(ovixGeometryPolygon, SquareRing(0, 0, 10), CLSID_Polygon);
  table_->failures["CreateFeature"] = E_ACCESSDENIED;
  EXPECT_EQ(As<IFeatureEdit>(refused.get())->Split(cutter.get(), pieces.put()), E_ACCESSDENIED);
  EXPECT_FALSE(pieces);
  EXPECT_EQ(table_->stored.size(), 1u);  // the source alone
}

TEST_F(FeatureSplitGeometryTest, SplitsThatCannotBeMadeChangeNothing) {
  ComPtr<IFeature> line = NewSource(ovixGeometryPolyline, {{0, 0}, {10, 0}}, CLSID_Polyline);
  ComPtr<IFeatureEdit> edit = As<IFeatureEdit>(line.get());
  ComPtr<ISet> pieces;
  struct Case {
    const char* what;
    IFeatureEdit* feature;
    ComPtr<IGeometry> splitter;
    HRESULT expected;
  };
  ComPtr<IFeature> area = NewSource(ovixGeometryPolygon, SquareRing(0, 0, 10), CLSID_Polygon);
  ComPtr<test_support::RecordingTable> areaTable = table_;
  ComPtr<IFeature> point = NewSource(ovixGeometryPoint, {}, CLSID_Point);
  const Case cases[] = {
      {"a polyline split by a polyline", edit.get(), Polyline({{0, 1}, {1, 1}}),
       GDB_E_POLYLINE_SPLIT_NEEDS_POINT},
      {"a polyline split at its end", edit.get(), As<IGeometry>(Point(10, 0).get()),
       GDB_E_POINT_DOES_NOT_SPLIT},
      {"a polygon split by a point", As<IFeatureEdit>(area.get()).get(),
       As<IGeometry>(Point(1, 1).get()), GDB_E_POLYGON_SPLIT_NEEDS_POLYLINE},
      {"a polygon missed by the line", As<IFeatureEdit>(area.get()).get(),
       Polyline({{20, 0}, {30, 0}}), GDB_E_CUT_GIVES_NO_PIECES},
      {"a point feature", As<IFeatureEdit>(point.get()).get(), As<IGeometry>(Point(1, 1).get()),
       GDB_E_CLASS_CANNOT_SPLIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.feature->Split(c.splitter.get(), pieces.put()), c.expected);
    EXPECT_FALSE(pieces);
    std::vector<RecordView> records = TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].iid, IID_IFeatureEdit);
  }
  EXPECT_EQ(edit->Split(nullptr, nullptr), E_POINTER);
  ComPtr<IGeometry> shape;
  ASSERT_EQ(line->get_Shape(shape.put()), S_OK);
  LONG parts = 0;
  ASSERT_EQ(As<IGeometryCollection>(shape.get())->get_GeometryCount(&parts), S_OK);
  EXPECT_EQ(parts, 1);
  EXPECT_TRUE(areaTable->log.empty());
}

TEST_F(FeatureSplitGeometryTest, RelationshipsMoveFromTheSplitFeatureToItsLargestPiece) {
  for (bool deleteSource : {true, false}) {
    SCOPED_TRACE(deleteSource ? "Split" : "SplitWithUpdate");
    ComPtr<IFeature> source = NewSource(ovixGeometryPolygon, SquareRing(0, 0, 10), CLSID_Polygon);
    ComPtr<test_support::RecordingTable> owners =
        test_support::RecordingTable::Create(NewFields().get(), L"owners");
    owners->objectClassID = 2;
    ComPtr<IObject> owner = As<IObject>(owners->NewRow(CLSID_Object).get());
    IObjectClass* own = static_cast<IFeatureClass*>(table_.get());
    RecordingRelationshipClass relationshipClass(false, static_cast<IFeatureClass*>(owners.get()),
                                                 ovixRelCardinalityOneToMany, own);
    relationshipClass.Relate(source.get(), owner.get());
    table_->relationshipClasses = {&relationshipClass};

    ComPtr<ISet> pieces;
    ComPtr<IGeometry> cutter = Polyline({{4, -1}, {4, 11}});
    ComPtr<IFeatureEdit> edit = As<IFeatureEdit>(source.get());
    ASSERT_EQ(deleteSource
                  ? edit->Split(cutter.get(), pieces.put())
                  : As<IFeatureEdit2>(source.get())->SplitWithUpdate(cutter.get(), pieces.put()),
              S_OK);
    // The largest piece, from 4 to 10, whichever feature holds it.
    ComPtr<IFeature> largest;
    std::vector<IUnknown*> all;
    pieces->Reset();
    for (;;) {
      ComPtr<IUnknown> member;
      if (pieces->Next(member.put()) != S_OK || !member) break;
      all.push_back(member.get());
    }
    if (!deleteSource) all.push_back(source.get());
    for (IUnknown* member : all) {
      if (Pieces(SetOf({member}).get()).front().rfind(L"4-10", 0) == 0)
        largest = As<IFeature>(member);
    }
    ASSERT_TRUE(largest);
    LONG largestOid = -1;
    ASSERT_EQ(largest->get_OID(&largestOid), S_OK);
    EXPECT_EQ(relationshipClass.Listed(),
              (std::vector<std::string>{std::to_string(largestOid) + "->1"}));
    EXPECT_EQ(relationshipClass.deleted, (std::vector<std::string>{"1"}));
    table_->relationshipClasses.clear();
  }
}

TEST_F(FeatureSplitGeometryTest, ASplitThatCannotBeMadeLeavesTheRelationshipsInPlace) {
  ComPtr<IFeature> source = NewSource(ovixGeometryPolygon, SquareRing(0, 0, 10), CLSID_Polygon);
  ComPtr<IObject> owner = As<IObject>(table_->NewRow(CLSID_Object).get());
  IObjectClass* own = static_cast<IFeatureClass*>(table_.get());
  RecordingRelationshipClass relationshipClass(false, own, ovixRelCardinalityOneToMany, own);
  relationshipClass.Relate(source.get(), owner.get());
  table_->relationshipClasses = {&relationshipClass};
  ComPtr<ISet> pieces;
  // A line that misses the polygon, and a point where a line is needed.
  for (ComPtr<IGeometry> splitter :
       {Polyline({{20, 0}, {30, 0}}), As<IGeometry>(Point(1, 1).get())}) {
    EXPECT_NE(As<IFeatureEdit>(source.get())->Split(splitter.get(), pieces.put()), S_OK);
    TakeRecords();
  }
  EXPECT_EQ(relationshipClass.Listed().size(), 1u);
  EXPECT_TRUE(relationshipClass.deleted.empty());
  table_->relationshipClasses.clear();
}

}  // namespace recordkit
