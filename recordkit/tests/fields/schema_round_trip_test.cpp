// A field set and an index set made by class identifier from the registered libraries, persisted
// to a stream and to XML text, and read back equal, with the shape field's geometry definition
// keeping its grid and spatial reference.
#include <gtest/gtest.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/geometry/operators.h>
#include <interfaces/geometry/shape.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <test_support/persisted_forms.h>
#include <test_support/registered_libraries.h>

#include <string>

namespace recordkit {

namespace {

using test_support::CreateObject;

class SchemaRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(libraries_.registered(), S_OK);
    BuildSchema();
  }

  void BuildSchema() {
    auto factory = CreateObject<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
    ASSERT_TRUE(factory);
    ASSERT_EQ(factory->CreateSpatialReference(32633, reference_.put()), S_OK);
    ASSERT_EQ(reference_->SetFalseOriginAndUnits(-5e5, -1e7, 2000.0), S_OK);

    auto definition = CreateObject<IGeometryDefEdit>(CLSID_GeometryDef);
    ASSERT_TRUE(definition);
    ASSERT_EQ(definition->put_GeometryType(ovixGeometryPolygon), S_OK);
    ASSERT_EQ(definition->put_AvgNumPoints(12), S_OK);
    ASSERT_EQ(definition->put_HasZ(VARIANT_TRUE), S_OK);
    ASSERT_EQ(definition->put_GridCount(2), S_OK);
    ASSERT_EQ(definition->put_GridSize(0, 250.0), S_OK);
    ASSERT_EQ(definition->put_GridSize(1, 4000.0), S_OK);
    ASSERT_EQ(definition->putref_SpatialReference(reference_.get()), S_OK);

    auto oid = Field(L"OBJECTID", ovixFieldTypeOID);
    auto shape = Field(L"SHAPE", ovixFieldTypeGeometry);
    ASSERT_TRUE(oid && shape);
    ASSERT_EQ(shape->putref_GeometryDef(QueryAs<IGeometryDef>(definition.get()).get()), S_OK);
    fields_ = CreateObject<IFieldsEdit>(CLSID_Fields);
    ASSERT_TRUE(fields_);
    ASSERT_EQ(fields_->AddField(QueryAs<IField>(oid.get()).get()), S_OK);
    ASSERT_EQ(fields_->AddField(QueryAs<IField>(shape.get()).get()), S_OK);

    // One index on each field: a unique one on the identifier and the spatial one on the shape.
    indexes_ = CreateObject<IIndexesEdit>(CLSID_Indexes);
    ASSERT_TRUE(indexes_);
    struct IndexCase {
      const wchar_t* name;
      IFieldEdit* field;
      bool unique;
    };
    for (IndexCase c : {IndexCase{L"FDO_OBJECTID", oid.get(), true},
                        IndexCase{L"FDO_SHAPE", shape.get(), false}}) {
      auto indexFields = CreateObject<IFieldsEdit>(CLSID_Fields);
      auto index = CreateObject<IIndexEdit>(CLSID_Index);
      ASSERT_TRUE(indexFields && index);
      ASSERT_EQ(indexFields->AddField(QueryAs<IField>(c.field).get()), S_OK);
      ASSERT_EQ(index->put_Name(BString(c.name)), S_OK);
      ASSERT_EQ(index->put_IsUnique(c.unique ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
      ASSERT_EQ(index->putref_Fields(QueryAs<IFields>(indexFields.get()).get()), S_OK);
      ASSERT_EQ(indexes_->AddIndex(QueryAs<IIndex>(index.get()).get()), S_OK);
    }
  }

  static ComPtr<IFieldEdit> Field(const wchar_t* name, ovixFieldType type) {
    auto field = CreateObject<IFieldEdit>(CLSID_Field);
    if (!field) return field;
    EXPECT_EQ(field->put_Name(BString(name)), S_OK);
    EXPECT_EQ(field->put_Type(type), S_OK);
    return field;
  }

  // The object written with SaveObject and read back with LoadObject.
  static ComPtr<IUnknown> ThroughStream(IUnknown* object) {
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateMemoryStream(stream.put()), S_OK);
    EXPECT_EQ(SaveObject(object, stream.get(), TRUE), S_OK);
    ComPtr<IStream> copy = test_support::StreamOf(test_support::StreamContents(stream.get()));
    ComPtr<IUnknown> read;
    EXPECT_EQ(LoadObject(read.put(), IID_IUnknown, copy.get()), S_OK);
    return read;
  }

  // The object written as an XML document and read back from its text.
  static ComPtr<IUnknown> ThroughXml(IUnknown* object) {
    HRESULT hr = E_FAIL;
    const std::string text = test_support::WriteXmlText(object, &hr);
    EXPECT_EQ(hr, S_OK);
    ComPtr<IUnknown> read;
    EXPECT_EQ(test_support::ReadXmlText(text, &read), S_OK) << text;
    return read;
  }

  static bool Equal(IUnknown* a, IUnknown* b) {
    auto ca = QueryAs<IClone>(a);
    auto cb = QueryAs<IClone>(b);
    VARIANT_BOOL equal = VARIANT_FALSE;
    return ca && cb && ca->IsEqual(cb.get(), &equal) == S_OK && equal == VARIANT_TRUE;
  }

  // The shape field's definition was read with its grid and its reference's precision.
  void ExpectShapeDefinition(IFields* fields) {
    ASSERT_TRUE(fields);
    LONG at = -1;
    ASSERT_EQ(fields->FindField(BString(L"SHAPE"), &at), S_OK);
    ComPtr<IField> shape;
    ASSERT_EQ(fields->get_Field(at, shape.put()), S_OK);
    ComPtr<IGeometryDef> definition;
    ASSERT_EQ(shape->get_GeometryDef(definition.put()), S_OK);
    ASSERT_TRUE(definition);
    LONG grids = 0;
    ASSERT_EQ(definition->get_GridCount(&grids), S_OK);
    ASSERT_EQ(grids, 2);
    double size = 0;
    EXPECT_EQ(definition->get_GridSize(1, &size), S_OK);
    EXPECT_EQ(size, 4000.0);
    ComPtr<ISpatialReference> reference;
    ASSERT_EQ(definition->get_SpatialReference(reference.put()), S_OK);
    ASSERT_TRUE(reference);
    VARIANT_BOOL same = VARIANT_FALSE;
    EXPECT_EQ(reference->IsPrecisionEqual(reference_.get(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    LONG code = 0;
    reference->get_FactoryCode(&code);
    EXPECT_EQ(code, 32633);
  }

  test_support::RegisteredLibraries libraries_{"ovix_strataform", "ovix_objects", "ovix_xml",
                                               "ovix_geometry", "ovix_recordkit"};
  ComPtr<ISpatialReference> reference_;
  ComPtr<IFieldsEdit> fields_;
  ComPtr<IIndexesEdit> indexes_;
};

TEST_F(SchemaRoundTrip, FieldSetComesBackEqualThroughStreamAndXml) {
  using Persist = ComPtr<IUnknown> (*)(IUnknown*);
  for (Persist persist : {&SchemaRoundTrip::ThroughStream, &SchemaRoundTrip::ThroughXml}) {
    ComPtr<IUnknown> read = persist(fields_.get());
    ASSERT_TRUE(read);
    EXPECT_TRUE(Equal(fields_.get(), read.get()));
    ExpectShapeDefinition(QueryAs<IFields>(read.get()).get());
  }
}

TEST_F(SchemaRoundTrip, IndexSetComesBackEqualThroughStreamAndXml) {
  using Persist = ComPtr<IUnknown> (*)(IUnknown*);
  for (Persist persist : {&SchemaRoundTrip::ThroughStream, &SchemaRoundTrip::ThroughXml}) {
    ComPtr<IUnknown> read = persist(indexes_.get());
    ASSERT_TRUE(read);
    EXPECT_TRUE(Equal(indexes_.get(), read.get()));
    auto indexes = QueryAs<IIndexes>(read.get());
    ASSERT_TRUE(indexes);
    LONG at = -1;
    ASSERT_EQ(indexes->FindIndex(BString(L"FDO_SHAPE"), &at), S_OK);
    ComPtr<IIndex> index;
    ASSERT_EQ(indexes->get_Index(at, index.put()), S_OK);
    ComPtr<IFields> indexFields;
    ASSERT_EQ(index->get_Fields(indexFields.put()), S_OK);
    ExpectShapeDefinition(indexFields.get());
  }
}

}  // namespace

}  // namespace recordkit
