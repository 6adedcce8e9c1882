// Apportioning a feature's values to a piece by each field's split policy: the rounding of scaled
// integers, duplicates, defaults, nulls, fields never written, and shares that cannot be computed.
#include <interfaces/geodatabase/domains.h>
#include <interfaces/geodatabase/features.h>

#include "row_test_support.h"

namespace {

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
    // Every field that the apportioning writes is editable in a class.
    ComPtr<IFields> fields;
    ComPtr<IField> locked;
    EXPECT_EQ(table_->get_Fields(fields.put()), S_OK);
    EXPECT_EQ(fields->get_Field(kLocked, locked.put()), S_OK);
    EXPECT_EQ(As<IFieldImpl>(locked.get())->SetEditable(VARIANT_TRUE), S_OK);
    ComPtr<IFeature> source = NewStoredFeature(table_.get(), SquareRing(0, 0, side));
    // A GUID field that may not be null holds an identifier, as stores give one.
    EXPECT_EQ(As<IRowBufferImpl>(source.get())->SetValue(kStrictCode, Text(L"{00000000-0000-0000-0000-000000000000}")),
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
  table_->splitPolicies = {{L"COUNT", ovixSPTDuplicate}, {L"NAME", ovixSPTDefaultValue},
                           {L"CODE", ovixSPTGeometryRatio}};
  table_->defaults = {{{0, L"NAME"}, L"default name"}};
  ASSERT_EQ(source->put_Value(kCount, Int(9)), S_OK);
  ASSERT_EQ(source->put_Value(kName, Text(L"source name")), S_OK);
  ASSERT_EQ(As<IRowBufferImpl>(source.get())->SetValue(kLocked, Int(3)), S_OK);  // no domain: copied
  ASSERT_EQ(source->put_Value(kCode, Null()), S_OK);  // null: written as null whatever the policy

  ComPtr<IFeature> piece = NewPiece(5);
  ASSERT_EQ(As<IRowBufferImpl>(piece.get())->SetValue(kCode, Text(L"{6B29FC40-CA47-1067-B31D-00DD010662DA}")), S_OK);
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

  // Into the source itself (no target): duplicates and fields without domain stay, defaults overwrite.
  ASSERT_EQ(As<IFeatureEditImpl>(source.get())->ApportionAttributesEx(nullptr, 100.0, nullptr), S_OK);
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
  EXPECT_EQ(As<IFeatureEditImpl>(tiny.get())->ApportionAttributes(shape.get(), target.get()), S_FALSE);
}
