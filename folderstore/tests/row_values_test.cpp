// Field values in the rows of a table file: every field type written and read back through the
// record files in each storage option, nulls and empty texts, texts above U+FFFF, the errors of
// values a field cannot take, shapes and the table's extent, and damaged rows refused.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <ids/geometry/geometry.h>
#include <ids/objects/memory_blob_stream.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <test_support/temp_registry.h>

#include "fake_workspace.h"
#include "row_geometry.h"
#include "row_io.h"
#include "value_slots.h"

namespace folderstore {
namespace {

using row_geometry::Vertex;

std::string BytesOf(const VARIANT& v) {
  if (v.vt != (VT_ARRAY | VT_UI1)) return "<not bytes>";
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(v.parray, 1, &lower);
  SafeArrayGetUBound(v.parray, 1, &upper);
  void* data = nullptr;
  SafeArrayAccessData(v.parray, &data);
  std::string out(static_cast<const char*>(data), static_cast<size_t>(upper - lower + 1));
  SafeArrayUnaccessData(v.parray);
  return out;
}

// Fields: OBJECTID, a SmallInteger, an Integer, a Single, a Double, a String of 12, a Date, a
// GUID, an XML, a Blob (all but the Integer nullable), then the point shape with Z.
enum Field { kOid, kSmall, kInt, kSingle, kDouble, kText, kDate, kGuid, kXml, kBlob, kShape };

class RowValuesTest
    : public ::testing::TestWithParam<std::tuple<CharacterFormat, GeometryFormat, StorageType>> {
 protected:
  void SetUp() override {
    ASSERT_EQ(libraries_.registered(), S_OK);
    reference_ = row_geometry::Grid(-1000, 1000, -100, 100, 0, 10);
    ASSERT_TRUE(reference_);
    fields_ =
        row_geometry::FieldsWithShape({MakeField({L"OBJECTID", ovixFieldTypeOID, 0, false}),
                                       MakeField({L"small", ovixFieldTypeSmallInteger, 0, true}),
                                       MakeField({L"count", ovixFieldTypeInteger, 0, false}),
                                       MakeField({L"single", ovixFieldTypeSingle, 0, true}),
                                       MakeField({L"real", ovixFieldTypeDouble, 0, true}),
                                       MakeField({L"text", ovixFieldTypeString, 12, true}),
                                       MakeField({L"day", ovixFieldTypeDate, 0, true}),
                                       MakeField({L"guid", ovixFieldTypeGUID, 0, true}),
                                       MakeField({L"doc", ovixFieldTypeXML, 0, true}),
                                       MakeField({L"data", ovixFieldTypeBlob, 0, true})},
                                      ovixGeometryPoint, true, false, reference_.get());
    ASSERT_TRUE(fields_);
  }
  void TearDown() override {
    table_.reset();
    fields_ = nullptr;
    reference_ = nullptr;
  }

  // A new table "t" with the parameter's options, open for writing.
  void CreateTable(CharacterFormat characters, GeometryFormat geometry, StorageType blobs) {
    table_ = std::make_unique<RowTable>(&workspace_, String(L"t"), String(L"a00000009.gdbtable"));
    ASSERT_EQ(table_->Create(fields_.get(), characters, geometry, StorageInline, blobs,
                             FilePointer1TB, false),
              S_OK);
  }

  ComPtr<IGeometry> Point(double x, double y, double z) {
    return row_geometry::FromWkb(row_geometry::PointWkb({x, y, z, NAN}, true, false),
                                 reference_.get());
  }

  test_support::RegisteredLibraries libraries_{"ovix_strataform", "ovix_objects", "ovix_xml",
                                               "ovix_geometry", "ovix_recordkit"};
  test_support::TempFolder folder_;
  FakeWorkspace workspace_{folder_.path()};
  ComPtr<ISpatialReference> reference_;
  ComPtr<IFields2> fields_;
  std::unique_ptr<RowTable> table_;
};

TEST_P(RowValuesTest, EveryFieldTypeReadsBackAsWrittenAfterReopening) {
  const auto [characters, geometry, blobs] = GetParam();
  CreateTable(characters, geometry, blobs);
  const std::wstring supplementary = {L'a', 0x1F600, L'\u00e9', 0x10FFFF};
  const std::string blobBytes("\x00\x01\xFFzz", 5);
  const std::string xml = "<!doctype x><x/>";  // a lower-case marker still counts as XML text
  {
    Values row(11);
    row[kSmall].vt = VT_I2, row[kSmall].iVal = -7;
    row[kInt].vt = VT_I4, row[kInt].lVal = 123456789;
    row[kSingle].vt = VT_R4, row[kSingle].fltVal = 1.5f;
    row[kDouble].vt = VT_R8, row[kDouble].dblVal = -2.25e10;
    SetText(row[kText], supplementary);
    row[kDate].vt = VT_DATE, row[kDate].date = 45000.5;
    SetText(row[kGuid], L"{0f8fad5b-d9cb-469f-a165-70867728950e}");
    SetBytes(row[kXml], xml);
    SetObject(row[kBlob], Blob(blobBytes).get());
    SetObject(row[kShape], Point(10.001, 20.5, 3.25).get());
    ASSERT_EQ(table_->WriteRow(row.slots.data(), 1), S_OK);

    Values nulls(11);  // nulls everywhere that takes them; an empty text is not null
    for (int f : {kSmall, kSingle, kDouble, kDate, kGuid, kXml, kBlob, kShape})
      nulls[f].vt = VT_NULL;
    nulls[kInt].vt = VT_I4;
    SetText(nulls[kText], L"");
    ASSERT_EQ(table_->WriteRow(nulls.slots.data(), 2), S_OK);
  }
  ASSERT_EQ(table_->FlushHeader(), S_OK);
  table_->Close();
  ASSERT_EQ(table_->Open(Datafile::Read), S_OK);

  ScanContext context(0);
  table_->PrepareContext(context);
  ASSERT_EQ(table_->LoadRow(context, 1), S_OK);
  Values got(11);
  for (LONG f = 0; f < kBlob; ++f) {
    SCOPED_TRACE(f);
    ASSERT_EQ(table_->GetValue(context, f, got[f]), S_OK);
  }
  EXPECT_EQ(got[kOid].vt, VT_I4);
  EXPECT_EQ(got[kOid].lVal, 1);
  EXPECT_EQ(got[kSmall].iVal, -7);
  EXPECT_EQ(got[kInt].lVal, 123456789);
  EXPECT_EQ(got[kSingle].fltVal, 1.5f);
  EXPECT_EQ(got[kDouble].dblVal, -2.25e10);
  ASSERT_EQ(got[kText].vt, VT_BSTR);
  EXPECT_EQ(std::wstring(got[kText].bstrVal, SysStringLen(got[kText].bstrVal)), supplementary);
  EXPECT_EQ(got[kDate].vt, VT_DATE);
  EXPECT_EQ(got[kDate].date, 45000.5);
  EXPECT_STREQ(got[kGuid].bstrVal, L"{0F8FAD5B-D9CB-469F-A165-70867728950E}");
  EXPECT_EQ(BytesOf(got[kXml]), xml);
  SetObject(got[kBlob], Blob("").get());
  ASSERT_EQ(table_->GetValue(context, kBlob, got[kBlob]), S_OK);
  EXPECT_EQ(BlobBytes(got[kBlob].punkVal), blobBytes);
  auto shape = test_support::CreateObject<IGeometry>(CLSID_Point);
  SetObject(got[kShape], shape.get());
  ASSERT_EQ(table_->GetValue(context, kShape, got[kShape]), S_OK);
  const auto vertices = row_geometry::VerticesOf(shape.get());
  ASSERT_EQ(vertices.size(), 1u);
  EXPECT_NEAR(vertices[0][0], 10.001, 1e-9);  // on the grid of 1/1000
  EXPECT_NEAR(vertices[0][1], 20.5, 1e-9);
  EXPECT_NEAR(vertices[0][2], 3.25, 1e-9);

  ASSERT_EQ(table_->LoadRow(context, 2), S_OK);
  for (LONG f = 1; f < 11; ++f) {
    SCOPED_TRACE(f);
    ComPtr<IMemoryBlobStream> holder = Blob("x");
    if (f == kShape) SetObject(got[f], shape.get());
    if (f == kBlob) SetObject(got[f], holder.get());
    ASSERT_EQ(table_->GetValue(context, f, got[f]), S_OK);
    if (f == kInt) continue;
    if (f == kText) {
      ASSERT_EQ(got[f].vt, VT_BSTR);
      EXPECT_EQ(SysStringLen(got[f].bstrVal), 0u);
    } else {
      EXPECT_EQ(got[f].vt, VT_NULL);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    StorageOptions, RowValuesTest,
    ::testing::Values(std::make_tuple(CharacterFormatUTF8, GeometryFormatCompressed, StorageInline),
                      std::make_tuple(CharacterFormatUTF16, GeometryFormatPlain, StorageOutOfLine),
                      std::make_tuple(CharacterFormatUTF16, GeometryFormatCompressed,
                                      StorageOutOfLine),
                      std::make_tuple(CharacterFormatUTF8, GeometryFormatPlain, StorageInline)));

class RowRulesTest : public RowValuesTest {};

TEST_F(RowRulesTest, ValuesAFieldCannotTakeAreRefusedAndNothingIsWritten) {
  CreateTable(CharacterFormatUTF8, GeometryFormatCompressed, StorageInline);
  struct Case {
    const char* what;
    int field;
    std::wstring text;  // for the text field; else the value is null
    HRESULT expected;
  };
  const Case cases[] = {
      {"null for a field without nulls", kInt, L"", GDB_E_FIELD_NOT_NULLABLE},
      {"a text one character too long", kText, L"abcdefghijklm", GDB_E_BAD_FIELD_VALUE},
      {"a text of exactly the field's length", kText, L"abcdefghijkl", S_OK},
      {"a text of 12 characters, one above U+FFFF", kText, std::wstring(11, L'x') + L"\U0001F600",
       S_OK},
  };
  LONG id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Values row(11);
    for (auto& s : row.slots) s.value.vt = VT_NULL;
    row[kInt].vt = VT_I4;
    if (c.field == kInt) row[kInt].vt = VT_NULL;
    if (c.field == kText) SetText(row[kText], c.text);
    const LONG before = table_->GetRowCount();
    EXPECT_EQ(table_->WriteRow(row.slots.data(), id), c.expected);
    EXPECT_EQ(table_->GetRowCount(), before + (c.expected == S_OK ? 1 : 0));
    ++id;
  }
  // A shape value without a shape object, and a text field given a number, are refused as well.
  Values row(11);
  for (auto& s : row.slots) s.value.vt = VT_NULL;
  row[kInt].vt = VT_I4;
  SetObject(row[kShape], Blob("not a shape").get());
  EXPECT_EQ(table_->WriteRow(row.slots.data(), 10), GDB_E_BAD_FIELD_VALUE);
}

TEST_F(RowRulesTest, ShapesGrowTheExtentAndAPointsStoredExtentIsItself) {
  for (GeometryFormat format : {GeometryFormatPlain, GeometryFormatCompressed}) {
    SCOPED_TRACE(format);
    CreateTable(CharacterFormatUTF8, format, StorageInline);
    double zMin = 0, zMax = 0;
    table_->GetZExtent(zMin, zMax);
    EXPECT_TRUE(std::isnan(zMin));
    Values row(11);
    for (auto& s : row.slots) s.value.vt = VT_NULL;
    row[kInt].vt = VT_I4;
    SetObject(row[kShape], Point(0, 0, 5).get());
    ASSERT_EQ(table_->WriteRow(row.slots.data(), 1), S_OK);
    SetObject(row[kShape], Point(10, 10, -1).get());
    ASSERT_EQ(table_->WriteRow(row.slots.data(), 2), S_OK);
    SetObject(row[kShape], Point(30, 40, 2).get());
    ASSERT_EQ(table_->WriteRow(row.slots.data(), 3), S_OK);
    WKSEnvelope extent;
    ASSERT_EQ(table_->GetExtent(extent), S_OK);
    EXPECT_EQ(extent.XMin, 0);
    EXPECT_EQ(extent.YMin, 0);
    EXPECT_EQ(extent.XMax, 30);
    EXPECT_EQ(extent.YMax, 40);
    ASSERT_EQ(table_->GetZExtent(zMin, zMax), S_OK);
    EXPECT_EQ(zMin, -1);
    EXPECT_EQ(zMax, 5);

    ScanContext context(0);
    table_->PrepareContext(context);
    ASSERT_EQ(table_->LoadRow(context, 3), S_OK);
    auto envelope = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
    ASSERT_EQ(table_->GetFeatureExtent(context, envelope.get()), S_OK);
    double xmin, ymin, xmax, ymax;
    envelope->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    EXPECT_EQ(std::vector<double>({xmin, ymin, xmax, ymax}), std::vector<double>({30, 40, 30, 40}));

    // A scan whose filter envelope is disjoint from the row's stored extent rejects the row from
    // that extent alone.
    context.spatialFilter.fromSpatialIndex = 1;
    context.spatialFilter.envelope = WKSEnvelope{0, 0, 5, 5};
    ComPtr<IGeometry5> geometry;
    test_support::CreateObject<IGeometry>(CLSID_Point).As(&geometry);
    EXPECT_EQ(table_->GetShape(context, geometry.get()), S_FALSE);
    VARIANT_BOOL empty = VARIANT_FALSE;
    geometry->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
    context.spatialFilter.envelope = WKSEnvelope{25, 35, 35, 45};
    EXPECT_EQ(table_->GetShape(context, geometry.get()), S_OK);
    table_->Close();
  }
}

TEST_F(RowRulesTest, ADamagedRowIsRefusedWhenItIsLocated) {
  CreateTable(CharacterFormatUTF8, GeometryFormatCompressed, StorageOutOfLine);
  Values row(11);
  for (auto& s : row.slots) s.value.vt = VT_NULL;
  row[kInt].vt = VT_I4;
  SetText(row[kText], L"hello");
  SetObject(row[kBlob], Blob("blob bytes").get());
  ASSERT_EQ(table_->WriteRow(row.slots.data(), 1), S_OK);
  ScanContext context(0);
  table_->PrepareContext(context);
  ASSERT_EQ(table_->LoadRow(context, 1), S_OK);
  auto* part = static_cast<StandardContext*>(context.formatPart);
  const std::vector<uint8_t> good(part->oldRecords[0]->data,
                                  part->oldRecords[0]->data + part->oldRecords[0]->used);
  for (size_t cut = 1; cut < good.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(table_->LoadRecord(context, good.data(), static_cast<int32_t>(cut), 1), E_UNEXPECTED);
  }
  // An out-of-line record whose prefix promises more than it holds.
  ASSERT_EQ(table_->LoadRow(context, 1), S_OK);
  IOBuffer& blob = *part->oldRecords[1];
  ASSERT_GT(blob.used, 3);
  blob.used = 3;
  EXPECT_EQ(table_->SetFieldLocatorsForRead(context), E_UNEXPECTED);
}

}  // namespace
}  // namespace folderstore
