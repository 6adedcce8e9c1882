// Field: defaults, the type rules, value checks, equality, copies, and the stream and XML forms
// with damaged input.
#include <interfaces/geodatabase/gp_value.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/system/object_stream.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/com_ptr.h>
#include <zyqcore/variant.h>

#include "fields/field.h"
#include "fields/schema_support.h"
#include "schema_fixture.h"

namespace recordkit {

namespace {

class FieldTest : public SchemaTest {};

ComPtr<IFieldImpl> Impl(IUnknown* field) { return QueryAs<IFieldImpl>(field); }

std::wstring Text(HRESULT (IField::*get)(BSTR*), IField* field) {
  BString text;
  EXPECT_EQ((field->*get)(&text), S_OK);
  return text.get() ? text.get() : L"";
}

struct Flags {
  VARIANT_BOOL nullable, required, editable;
  LONG length, scale;
  ovixFieldType type;
};

Flags FlagsOf(IField* field) {
  Flags flags{};
  field->get_IsNullable(&flags.nullable);
  field->get_Required(&flags.required);
  field->get_Editable(&flags.editable);
  field->get_Length(&flags.length);
  field->get_Scale(&flags.scale);
  field->get_Type(&flags.type);
  return flags;
}

TEST_F(FieldTest, NewFieldHasItsDefaults) {
  ComPtr<IFieldEdit> field = New<IFieldEdit>(CLSID_Field);
  Flags flags = FlagsOf(field.get());
  EXPECT_EQ(flags.type, ovixFieldTypeInteger);
  EXPECT_EQ(flags.length, 0);
  EXPECT_EQ(flags.nullable, VARIANT_TRUE);
  EXPECT_EQ(flags.editable, VARIANT_TRUE);
  EXPECT_EQ(flags.required, VARIANT_FALSE);
  Variant value;
  EXPECT_EQ(field->get_DefaultValue(&value), S_FALSE);
  EXPECT_EQ(value.vt, VT_NULL);
  ComPtr<IDomain> domain;
  EXPECT_EQ(field->get_Domain(domain.put()), S_FALSE);
  EXPECT_FALSE(domain);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(QueryAs<IGPValue>(field.get())->IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
  EXPECT_EQ(QueryAs<IPersistStream>(field.get())->IsDirty(), S_FALSE);
}

TEST_F(FieldTest, TypeChangesFollowTheTypeRules) {
  struct Case {
    const char* what;
    VARIANT_BOOL nullableBefore;  // 0 or -1 put explicitly first; 1 leaves nullability unset
    ovixFieldType type;
    HRESULT result;
    Flags after;
  };
  const Case cases[] = {
      {"object ID on a new field", 1, ovixFieldTypeOID, S_OK, {0, -1, 0, 4, 0, ovixFieldTypeOID}},
      {"global ID on a new field",
       1,
       ovixFieldTypeGlobalID,
       S_OK,
       {0, -1, 0, 38, 0, ovixFieldTypeGlobalID}},
      {"object ID on an explicitly not-nullable field",
       0,
       ovixFieldTypeOID,
       S_OK,
       {0, -1, 0, 4, 0, ovixFieldTypeOID}},
      // An explicitly nullable field refuses the type and stays as it was, type included.
      {"object ID on a nullable field",
       -1,
       ovixFieldTypeOID,
       GDB_E_FIELD_NOT_NULLABLE,
       {-1, 0, -1, 9, 2, ovixFieldTypeDouble}},
      {"global ID on a nullable field",
       -1,
       ovixFieldTypeGlobalID,
       GDB_E_FIELD_NOT_NULLABLE,
       {-1, 0, -1, 9, 2, ovixFieldTypeDouble}},
      {"GUID keeps nullability",
       -1,
       ovixFieldTypeGUID,
       S_OK,
       {-1, 0, -1, 38, 0, ovixFieldTypeGUID}},
      {"string drops the scale",
       1,
       ovixFieldTypeString,
       S_OK,
       {-1, 0, -1, 9, 0, ovixFieldTypeString}},
      {"single keeps the scale",
       1,
       ovixFieldTypeSingle,
       S_OK,
       {-1, 0, -1, 9, 2, ovixFieldTypeSingle}},
      {"a value outside the enumeration is refused",
       1,
       static_cast<ovixFieldType>(13),
       E_INVALIDARG,
       {-1, 0, -1, 9, 2, ovixFieldTypeDouble}},
      {"a negative value is refused",
       1,
       static_cast<ovixFieldType>(-1),
       E_INVALIDARG,
       {-1, 0, -1, 9, 2, ovixFieldTypeDouble}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IFieldEdit> field = NewField(L"F", ovixFieldTypeDouble);
    field->put_Length(9);
    field->put_Scale(2);
    if (c.nullableBefore != 1) {
      ASSERT_EQ(field->put_IsNullable(c.nullableBefore), S_OK);
    }
    EXPECT_EQ(field->put_Type(c.type), c.result);
    Flags flags = FlagsOf(field.get());
    EXPECT_EQ(flags.type, c.after.type);
    EXPECT_EQ(flags.nullable, c.after.nullable);
    EXPECT_EQ(flags.required, c.after.required);
    EXPECT_EQ(flags.editable, c.after.editable);
    EXPECT_EQ(flags.length, c.after.length);
    EXPECT_EQ(flags.scale, c.after.scale);
  }
}

TEST_F(FieldTest, NullabilityAndEditabilityRules) {
  ComPtr<IFieldEdit> id = NewField(L"OID", ovixFieldTypeOID);
  EXPECT_EQ(id->put_IsNullable(VARIANT_TRUE), GDB_E_FIELD_NOT_NULLABLE);
  EXPECT_EQ(id->put_IsNullable(1), GDB_E_FIELD_NOT_NULLABLE);
  EXPECT_EQ(id->put_IsNullable(VARIANT_FALSE), S_OK);
  EXPECT_EQ(FlagsOf(id.get()).nullable, VARIANT_FALSE);

  // Clearing the explicit nullability lets a nullable field become a global ID.
  ComPtr<IFieldEdit> global = NewField(L"G", ovixFieldTypeInteger);
  global->put_IsNullable(VARIANT_TRUE);
  EXPECT_EQ(Impl(global.get())->put_IsNullableSet(VARIANT_FALSE), S_OK);
  EXPECT_EQ(global->put_Type(ovixFieldTypeGlobalID), S_OK);
  EXPECT_EQ(FlagsOf(global.get()).length, 38);

  ComPtr<IFieldEdit> field = NewField(L"A", ovixFieldTypeString);
  EXPECT_EQ(field->put_IsNullable(1), S_OK);  // only -1 is true
  EXPECT_EQ(FlagsOf(field.get()).nullable, VARIANT_FALSE);
  EXPECT_EQ(field->put_Editable(VARIANT_FALSE), S_OK);
  EXPECT_EQ(field->put_Editable(VARIANT_TRUE), S_FALSE);
  EXPECT_EQ(FlagsOf(field.get()).editable, VARIANT_FALSE);
  EXPECT_EQ(Impl(field.get())->SetEditable(VARIANT_TRUE), S_OK);
  EXPECT_EQ(FlagsOf(field.get()).editable, VARIANT_TRUE);

  ComPtr<IFieldEdit> shape = NewField(L"Shape", ovixFieldTypeGeometry);
  EXPECT_EQ(shape->put_DomainFixed(VARIANT_FALSE), E_FAIL);
  EXPECT_EQ(field->putref_GeometryDef(nullptr), E_FAIL);
  EXPECT_EQ(QueryAs<IFieldEdit2>(field.get())->putref_RasterDef(nullptr), E_FAIL);
  EXPECT_EQ(field->put_Name(nullptr), E_INVALIDARG);
}

TEST_F(FieldTest, NamesFallBackToTheName) {
  ComPtr<IFieldEdit> field = NewField(L"Road", ovixFieldTypeString);
  ComPtr<IFieldImpl> impl = Impl(field.get());
  ComPtr<IModelInfo> model = QueryAs<IModelInfo>(field.get());
  VARIANT_BOOL set = VARIANT_FALSE;

  field->put_AliasName(BString(L"Street"));
  EXPECT_EQ(Text(&IField::get_AliasName, field.get()), L"Street");
  field->put_AliasName(BString(L""));
  EXPECT_EQ(Text(&IField::get_AliasName, field.get()), L"Road");
  impl->get_AliasNameSet(&set);
  EXPECT_EQ(set, VARIANT_FALSE);

  EXPECT_EQ(model->put_ModelName(BString(L"")), S_OK);
  impl->get_ModelNameSet(&set);
  EXPECT_EQ(set, VARIANT_TRUE);
  BString text;
  model->get_ModelName(&text);
  EXPECT_STREQ(text.get(), L"Road");

  impl->put_QueryName(BString(L"T.Road"));
  impl->get_QueryName(&text);
  EXPECT_STREQ(text.get(), L"T.Road");
  field->put_Name(BString(L"Lane"));
  impl->get_QueryName(&text);
  EXPECT_STREQ(text.get(), L"Lane");
}

TEST_F(FieldTest, CheckValueLimitsSmallIntegersAndTextLength) {
  struct Case {
    ovixFieldType type;
    LONG length;
    Variant value;
    VARIANT_BOOL valid;
  };
  Variant shortValue;
  shortValue.vt = VT_I2;
  shortValue.iVal = -32768;
  const Case cases[] = {
      {ovixFieldTypeSmallInteger, 0, Variant(int32_t{32767}), VARIANT_TRUE},
      {ovixFieldTypeSmallInteger, 0, Variant(int32_t{-32768}), VARIANT_TRUE},
      {ovixFieldTypeSmallInteger, 0, Variant(int32_t{32768}), VARIANT_FALSE},
      {ovixFieldTypeSmallInteger, 0, Variant(int32_t{-32769}), VARIANT_FALSE},
      {ovixFieldTypeSmallInteger, 0, shortValue, VARIANT_TRUE},
      {ovixFieldTypeSmallInteger, 0, Variant(1e9), VARIANT_TRUE},
      {ovixFieldTypeInteger, 0, Variant(int32_t{40000}), VARIANT_TRUE},
      {ovixFieldTypeString, 3, Variant(L"abc"), VARIANT_TRUE},
      {ovixFieldTypeString, 3, Variant(L"abcd"), VARIANT_FALSE},
      {ovixFieldTypeDouble, 3, Variant(L"abcd"), VARIANT_FALSE},
  };
  for (const Case& c : cases) {
    ComPtr<IFieldEdit> field = NewField(L"F", c.type);
    field->put_Length(c.length);
    VARIANT_BOOL valid = 0;
    EXPECT_EQ(field->CheckValue(c.value, &valid), c.valid ? S_OK : S_FALSE);
    EXPECT_EQ(valid, c.valid) << c.type << " " << c.value.vt;
  }
}

TEST_F(FieldTest, EqualityIgnoresCaseAndTheFlagsOutsideTheDefinition) {
  using Change = void (*)(IFieldEdit*);
  struct Case {
    const char* what;
    Change change;
    bool equal;
  };
  const Case cases[] = {
      {"name case", [](IFieldEdit* f) { f->put_Name(BString(L"ROAD")); }, true},
      {"required", [](IFieldEdit* f) { f->put_Required(VARIANT_TRUE); }, true},
      {"editable", [](IFieldEdit* f) { f->put_Editable(VARIANT_FALSE); }, true},
      {"domain fixed", [](IFieldEdit* f) { f->put_DomainFixed(VARIANT_TRUE); }, true},
      {"name", [](IFieldEdit* f) { f->put_Name(BString(L"Lane")); }, false},
      {"alias", [](IFieldEdit* f) { f->put_AliasName(BString(L"Street")); }, false},
      {"length", [](IFieldEdit* f) { f->put_Length(11); }, false},
      {"nullable", [](IFieldEdit* f) { f->put_IsNullable(VARIANT_FALSE); }, false},
      {"default of another variant type",
       [](IFieldEdit* f) {
         Variant value;
         value.vt = VT_I2;
         value.iVal = 1;
         f->put_DefaultValue(value);
       },
       false},
  };
  for (const Case& c : cases) {
    ComPtr<IFieldEdit> a = NewField(L"Road", ovixFieldTypeString);
    ComPtr<IFieldEdit> b = NewField(L"Road", ovixFieldTypeString);
    a->put_Length(10);
    b->put_Length(10);
    a->put_DefaultValue(Variant(int32_t{1}));
    b->put_DefaultValue(Variant(int32_t{1}));
    c.change(b.get());
    EXPECT_EQ(Equal(a.get(), b.get()), c.equal) << c.what;
  }
}

TEST_F(FieldTest, DefaultValuesOfUncomparableTypesAreReported) {
  ComPtr<IFieldEdit> a = NewField(L"A", ovixFieldTypeString),
                     b = NewField(L"A", ovixFieldTypeString);
  Variant value;
  value.vt = VT_I8;
  value.llVal = 5;
  a->put_DefaultValue(value);
  b->put_DefaultValue(value);
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_EQ(Impl(a.get())->IsEqualField(b.get(), &equal), E_INVALIDARG);
  EXPECT_EQ(equal, VARIANT_FALSE);
}

TEST_F(FieldTest, CloneCopiesTheGeometryDefinition) {
  ComPtr<IFieldEdit> shape = NewField(L"Shape", ovixFieldTypeGeometry);
  ComPtr<IGeometryDefEdit> definition = New<IGeometryDefEdit>(CLSID_GeometryDef);
  definition->put_GeometryType(ovixGeometryPolygon);
  ASSERT_EQ(shape->putref_GeometryDef(definition.get()), S_OK);

  ComPtr<IClone> copy;
  ASSERT_EQ(QueryAs<IClone>(shape.get())->Clone(copy.put()), S_OK);
  EXPECT_TRUE(Equal(shape.get(), copy.get()));
  ComPtr<IGeometryDef> copied;
  QueryAs<IField>(copy.get())->get_GeometryDef(copied.put());
  ASSERT_TRUE(copied);
  EXPECT_NE(copied.get(), static_cast<IGeometryDef*>(definition.get()));

  definition->put_HasZ(VARIANT_TRUE);
  EXPECT_FALSE(Equal(shape.get(), copy.get()));
  EXPECT_EQ(QueryAs<IClone>(copy.get())->Assign(QueryAs<IClone>(definition.get()).get()), E_FAIL);
  EXPECT_EQ(QueryAs<IClone>(copy.get())->Assign(QueryAs<IClone>(shape.get()).get()), S_OK);
  EXPECT_TRUE(Equal(shape.get(), copy.get()));
}

ComPtr<IFieldEdit> FullField() {
  ComPtr<IFieldEdit> field = NewField(L"Height", ovixFieldTypeDouble);
  field->put_AliasName(BString(L"Height above ground"));
  QueryAs<IModelInfo>(field.get())->put_ModelName(BString(L"HEIGHT"));
  field->put_Precision(12);
  field->put_Scale(3);
  field->put_IsNullable(VARIANT_FALSE);
  field->put_Required(VARIANT_TRUE);
  field->put_Editable(VARIANT_FALSE);
  field->put_DefaultValue(Variant(2.5));
  return field;
}

TEST_F(FieldTest, StreamFormReadsBackEqualAndClean) {
  ComPtr<IFieldEdit> field = FullField();
  std::string bytes = Saved(field.get());
  EXPECT_EQ(QueryAs<IPersistStream>(field.get())->IsDirty(), S_FALSE);
  HRESULT hr = E_FAIL;
  ComPtr<IField> loaded = Loaded<IField>(CLSID_Field, bytes, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(Equal(field.get(), loaded.get()));
  EXPECT_EQ(QueryAs<IPersistStream>(loaded.get())->IsDirty(), S_FALSE);
  EXPECT_EQ(FlagsOf(loaded.get()).editable, VARIANT_FALSE);

  // A version above the current one is refused before anything is read.
  std::string newer = bytes;
  newer[0] = 3;
  ComPtr<IField> refused = Loaded<IField>(CLSID_Field, newer, &hr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(Text(&IField::get_Name, refused.get()), L"");

  // Every shorter stream fails, with no read past the end.
  for (size_t length = 0; length < bytes.size(); ++length) {
    Loaded<IField>(CLSID_Field, bytes.substr(0, length), &hr);
    EXPECT_TRUE(FAILED(hr)) << length;
  }
}

TEST_F(FieldTest, ReleaseZeroDocumentsGetNothing) {
  ComPtr<IObjectStream> stream;
  ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
  ASSERT_EQ(stream->put_DocumentVersion(ovixTarvolaVersion0), S_OK);
  ComPtr<IStream> bytes = QueryAs<IStream>(stream.get());
  EXPECT_EQ(QueryAs<IPersistStream>(FullField().get())->Save(bytes.get(), TRUE), S_OK);
  EXPECT_EQ(Contents(bytes.get()), "");
  VARIANT_BOOL supported = VARIANT_TRUE;
  ComPtr<IDocumentVersionSupport> versions = QueryAs<IDocumentVersionSupport>(FullField().get());
  EXPECT_EQ(versions->IsSupportedAtVersion(ovixTarvolaVersion0, &supported), S_OK);
  EXPECT_EQ(supported, VARIANT_FALSE);
  EXPECT_EQ(versions->IsSupportedAtVersion(ovixTarvolaVersion1, &supported), S_OK);
  EXPECT_EQ(supported, VARIANT_TRUE);
}

TEST_F(FieldTest, XmlFormReadsBackEqual) {
  for (ComPtr<IFieldEdit> field :
       {FullField(), NewField(L"ID", ovixFieldTypeOID), NewField(L"Doc", ovixFieldTypeXML),
        New<IFieldEdit>(CLSID_Field)}) {
    HRESULT hr = E_FAIL;
    std::string text = WriteXml(field.get(), &hr);
    ASSERT_EQ(hr, S_OK);
    ComPtr<IUnknown> read;
    ASSERT_EQ(ReadXml(text, &read), S_OK) << text;
    EXPECT_TRUE(Equal(field.get(), read.get())) << text;
  }
}

TEST_F(FieldTest, XmlRefusesUnknownTypeTexts) {
  HRESULT hr = E_FAIL;
  std::string text = WriteXml(NewField(L"Name", ovixFieldTypeString).get(), &hr);
  ASSERT_EQ(hr, S_OK);
  size_t at = text.find("ovixFieldTypeString");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 19, "ovixfieldtypestring");
  ComPtr<IUnknown> read;
  EXPECT_EQ(ReadXml(text, &read), GDB_E_UNKNOWN_ENUMERATION_TEXT);
}

TEST_F(FieldTest, DateDefaultThatIsNoDateFailsTheDocument) {
  ComPtr<IFieldEdit> field = NewField(L"When", ovixFieldTypeDate);
  field->put_DefaultValue(Variant(L"not a date"));
  HRESULT hr = S_OK;
  WriteXml(field.get(), &hr);
  EXPECT_TRUE(FAILED(hr));
}

TEST_F(FieldTest, DerivedValueWritesOnlyItsFlags) {
  ComPtr<IFieldEdit> field = FullField();
  IFieldEdit* raw = field.get();
  static_cast<Field*>(static_cast<IFieldEdit2*>(raw))->SetDerived(true);
  HRESULT hr = E_FAIL;
  std::string text = WriteXml(field.get(), &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(text.find("Height"), std::string::npos) << text;
  ComPtr<IUnknown> read;
  ASSERT_EQ(ReadXml(text, &read), S_OK);
  EXPECT_EQ(Text(&IField::get_Name, QueryAs<IField>(read.get()).get()), L"");
}

TEST_F(FieldTest, DescribeAnswersPropertiesInAnyCase) {
  ComPtr<IFieldEdit> field = NewField(L"Road", ovixFieldTypeString);
  field->put_Length(20);
  ComPtr<IGPDescribe> describe = QueryAs<IGPDescribe>(field.get());
  struct Case {
    const wchar_t* property;
    Variant expected;
  };
  const Case cases[] = {{L"ALIASNAME", Variant(L"Road")}, {L"name", Variant(L"Road")},
                        {L"Domain", Variant(L"")},        {L"Length", Variant(int32_t{20})},
                        {L"IsNullable", Variant(true)},   {L"IsEmpty", Variant(false)}};
  for (const Case& c : cases) {
    Variant value;
    EXPECT_EQ(describe->Describe(BString(c.property), &value), S_OK);
    EXPECT_TRUE(value == c.expected) << c.property;
  }
  Variant value;
  EXPECT_EQ(describe->Describe(BString(L"NoSuchProperty"), &value), E_INVALIDARG);
  EXPECT_EQ(describe->Describe(BString(L"Name"), nullptr), E_POINTER);
}

TEST_F(FieldTest, SetAsTextNamesTheFieldAndHandsOutAMessage) {
  ComPtr<IGPValue> value = QueryAs<IGPValue>(New<IField>(CLSID_Field).get());
  ComPtr<IGPMessage> message;
  EXPECT_EQ(value->SetAsText(BString(L"Depth"), message.put()), S_OK);
  EXPECT_TRUE(message);
  BString text;
  value->GetAsText(&text);
  EXPECT_STREQ(text.get(), L"Depth");
  EXPECT_EQ(value->SetAsText(nullptr, message.put()), E_INVALIDARG);
  ASSERT_TRUE(message);
  LONG code = 0;
  message->get_ErrorCode(&code);
  EXPECT_EQ(code, E_INVALIDARG);
}

}  // namespace

}  // namespace recordkit
