// The default class descriptions: names, row classes, required fields.
#include <ids/geodatabase/rows.h>
#include <ids/strataform/type_library.h>
#include <interfaces/geodatabase/class_descriptions.h>
#include <zyqcore/variant.h>

#include "schema_fixture.h"

namespace recordkit {

namespace {

class ClassDescriptionTest : public SchemaTest {
 protected:
  static std::wstring Text(IUID* uid) {
    Variant value;
    EXPECT_EQ(uid->get_Value(&value), S_OK);
    return value.vt == VT_BSTR ? value.bstrVal : L"";
  }
  static std::wstring Braced(REFGUID guid) {
    wchar_t text[64] = {};
    StringFromGUID2(guid, text, 64);
    return text;
  }
};

TEST_F(ClassDescriptionTest, DescriptionsNameTheirRowClasses) {
  struct Case {
    const CLSID* clsid;
    const CLSID* instance;
    bool feature;
  };
  for (const Case& c : {Case{&CLSID_ObjectClassDescription, &CLSID_Object, false},
                        Case{&CLSID_FeatureClassDescription, &CLSID_Feature, true}}) {
    ComPtr<IObjectClassDescription> description = New<IObjectClassDescription>(*c.clsid);
    ComPtr<IUID> uid;
    ASSERT_EQ(description->get_InstanceCLSID(uid.put()), S_OK);
    EXPECT_EQ(Text(uid.get()), Braced(*c.instance));
    EXPECT_EQ(description->get_ClassExtensionCLSID(uid.put()), S_OK);
    EXPECT_FALSE(uid);
    BString text;
    EXPECT_EQ(description->get_AliasName(&text), S_OK);
    EXPECT_STREQ(text.get(), L"");
    EXPECT_EQ(description->get_ModelName(&text), S_OK);
    EXPECT_STREQ(text.get(), L"");
    VARIANT_BOOL unique = VARIANT_TRUE;
    EXPECT_EQ(description->get_ModelNameUnique(&unique), S_OK);
    EXPECT_EQ(unique, VARIANT_FALSE);
    EXPECT_TRUE(QueryAs<IOVIXDefaultObjectClassDescription>(description.get()));
    EXPECT_EQ(static_cast<bool>(QueryAs<IFeatureClassDescription>(description.get())), c.feature);
    EXPECT_EQ(description->get_Name(nullptr), E_POINTER);
  }
  ComPtr<IFeatureClassDescription> feature =
      New<IFeatureClassDescription>(CLSID_FeatureClassDescription);
  ovixFeatureType type = static_cast<ovixFeatureType>(0);
  EXPECT_EQ(feature->get_FeatureType(&type), S_OK);
  EXPECT_EQ(type, ovixFeatureTypeSimple);
  BString shapeName;
  EXPECT_EQ(feature->get_ShapeFieldName(&shapeName), S_OK);
  EXPECT_STREQ(shapeName.get(), L"SHAPE");
}

TEST_F(ClassDescriptionTest, RequiredFields) {
  ComPtr<IObjectClassDescription> table =
      New<IObjectClassDescription>(CLSID_ObjectClassDescription);
  ComPtr<IFields> first, second;
  ASSERT_EQ(table->get_RequiredFields(first.put()), S_OK);
  ASSERT_EQ(table->get_RequiredFields(second.put()), S_OK);
  EXPECT_NE(first.get(), second.get());
  LONG count = 0;
  first->get_FieldCount(&count);
  ASSERT_EQ(count, 1);
  ComPtr<IField> field;
  first->get_Field(0, field.put());
  BString name;
  field->get_Name(&name);
  EXPECT_STREQ(name.get(), L"OBJECTID");
  ovixFieldType type = ovixFieldTypeInteger;
  VARIANT_BOOL nullable = VARIANT_TRUE, required = VARIANT_FALSE, fixed = VARIANT_FALSE,
               editable = VARIANT_TRUE;
  field->get_Type(&type);
  field->get_IsNullable(&nullable);
  field->get_Required(&required);
  field->get_DomainFixed(&fixed);
  field->get_Editable(&editable);
  EXPECT_EQ(type, ovixFieldTypeOID);
  EXPECT_EQ(nullable, VARIANT_FALSE);
  EXPECT_EQ(required, VARIANT_TRUE);
  EXPECT_EQ(fixed, VARIANT_TRUE);
  EXPECT_EQ(editable, VARIANT_FALSE);

  ComPtr<IFields> featureFields;
  ASSERT_EQ(New<IObjectClassDescription>(CLSID_FeatureClassDescription)
                ->get_RequiredFields(featureFields.put()),
            S_OK);
  LONG shape = -1;
  featureFields->FindField(BString(L"SHAPE"), &shape);
  ASSERT_GE(shape, 0);
  featureFields->get_Field(shape, field.put());
  ComPtr<IGeometryDef> definition;
  field->get_GeometryDef(definition.put());
  ASSERT_TRUE(definition);
  ovixGeometryType geometryType = ovixGeometryNull;
  definition->get_GeometryType(&geometryType);
  EXPECT_EQ(geometryType, ovixGeometryPolygon);
  LONG objectId = -1;
  featureFields->FindField(BString(L"OBJECTID"), &objectId);
  EXPECT_GE(objectId, 0);
}

}  // namespace

}  // namespace recordkit
