// FieldSet: slots, searches, the object-ID rule, the field map, comparisons and copies, and the
// stream and XML forms with damaged input.
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/sql_syntax.h>
#include <interfaces/system/object_stream.h>

#include <cwchar>

#include "fields/schema_support.h"
#include "schema_fixture.h"

namespace recordkit {

namespace {

// A SQL syntax that splits names at '.' as the in-memory workspace does: one part is the column,
// two the table and the column, three or more give no parts at all.
class DotSyntax final : public ISQLSyntax {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = (riid == IID_IUnknown || riid == IID_ISQLSyntax) ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT ParseColumnName(BSTR full, BSTR* database, BSTR* owner, BSTR* table,
                          BSTR* column) override {
    if (!database || !owner || !table || !column) return E_POINTER;
    *database = *owner = *table = *column = nullptr;
    std::wstring name = full ? full : L"";
    size_t dot = name.find(L'.');
    if (dot == std::wstring::npos) {
      *column = SysAllocString(name.c_str());
    } else if (name.find(L'.', dot + 1) == std::wstring::npos) {
      *table = SysAllocString(name.substr(0, dot).c_str());
      *column = SysAllocString(name.substr(dot + 1).c_str());
    }
    return S_OK;
  }
  HRESULT GetKeywords(IEnumBSTR**) override { return E_NOTIMPL; }
  HRESULT GetInvalidCharacters(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetInvalidStartingCharacters(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetFunctionName(LONG, BSTR* name) override {
    if (name) *name = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetSpecialCharacter(LONG, BSTR* text) override {
    if (text) *text = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetStringComparisonCase(VARIANT_BOOL*) override { return E_NOTIMPL; }
};

class FieldSetTest : public SchemaTest {
 protected:
  ComPtr<IFieldsEdit> NewSet(std::initializer_list<ComPtr<IFieldEdit>> fields) {
    ComPtr<IFieldsEdit> set = New<IFieldsEdit>(CLSID_Fields);
    for (const auto& field : fields) EXPECT_EQ(set->AddField(field.get()), S_OK);
    return set;
  }
  // A table's fields: object ID, a shape with grids and a spatial reference, and a text.
  ComPtr<IFieldsEdit> TableFields(bool withReference) {
    ComPtr<IGeometryDefEdit> def = New<IGeometryDefEdit>(CLSID_GeometryDef);
    def->put_GeometryType(ovixGeometryPolygon);
    def->put_GridCount(2);
    def->put_GridSize(0, 250);
    def->put_GridSize(1, 1000);
    if (withReference)
      def->putref_SpatialReference(New<ISpatialReference>(CLSID_UnknownCoordinateSystem).get());
    ComPtr<IFieldEdit> shape = NewField(L"Shape", ovixFieldTypeGeometry);
    shape->putref_GeometryDef(def.get());
    ComPtr<IFieldEdit> name = NewField(L"Name", ovixFieldTypeString);
    name->put_Length(40);
    name->put_AliasName(BString(L"Parcel name"));
    return NewSet({NewField(L"OBJECTID", ovixFieldTypeOID), shape, name});
  }
  static std::vector<LONG> Map(IUnknown* set) {
    LONG* entries = nullptr;
    LONG count = 0;
    QueryAs<IFieldsInfo>(set)->get_FieldMap(&entries);
    QueryAs<IFields>(set)->get_FieldCount(&count);
    return entries ? std::vector<LONG>(entries, entries + count) : std::vector<LONG>{};
  }
  static std::vector<ULONG> Types(IUnknown* set) {
    ULONG* entries = nullptr;
    LONG count = 0;
    QueryAs<IFieldsInfo>(set)->get_FieldTypes(&entries);
    QueryAs<IFields>(set)->get_FieldCount(&count);
    return entries ? std::vector<ULONG>(entries, entries + count) : std::vector<ULONG>{};
  }
  static LONG Find(IFields* set, const wchar_t* name) {
    LONG index = -2;
    EXPECT_EQ(set->FindField(BString(name), &index), S_OK);
    return index;
  }
};

TEST_F(FieldSetTest, SlotsSearchesAndTheFieldMap) {
  ComPtr<IFieldsEdit> set = TableFields(false);
  EXPECT_EQ(Map(set.get()), (std::vector<LONG>{0, 1, 2}));
  EXPECT_EQ(Types(set.get()), (std::vector<ULONG>{VT_I4, VT_UNKNOWN, VT_BSTR}));
  EXPECT_EQ(Find(set.get(), L"shape"), 1);
  EXPECT_EQ(Find(set.get(), L"Missing"), -1);
  LONG index = -2;
  EXPECT_EQ(set->FindFieldByAliasName(BString(L"PARCEL NAME"), &index), S_OK);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(set->FindFieldByAliasName(BString(L"objectid"), &index), S_OK);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(set->FindField(nullptr, &index), E_POINTER);

  ComPtr<IField> field;
  EXPECT_EQ(set->get_Field(3, field.put()), E_INVALIDARG);
  EXPECT_EQ(set->get_Field(-1, field.put()), E_INVALIDARG);

  EXPECT_EQ(set->put_FieldCount(-1), E_INVALIDARG);
  EXPECT_EQ(set->put_FieldCount(2), S_OK);
  EXPECT_EQ(set->get_Field(1, field.put()), E_FAIL);
  EXPECT_EQ(Map(set.get()), (std::vector<LONG>{-1, -1}));
  EXPECT_EQ(set->putref_Field(1, NewField(L"D", ovixFieldTypeDouble).get()), S_OK);
  EXPECT_EQ(Types(set.get()), (std::vector<ULONG>{0, VT_R8}));
  EXPECT_EQ(Map(set.get()), (std::vector<LONG>{-1, -1}));
  EXPECT_EQ(QueryAs<IFieldsInfo>(set.get())->ResetFieldMap(), S_OK);
  EXPECT_EQ(Map(set.get()), (std::vector<LONG>{0, 1}));
}

TEST_F(FieldSetTest, OnlyOneObjectIdField) {
  ComPtr<IFieldsEdit> set = TableFields(false);
  ComPtr<IFieldEdit> second = NewField(L"OID2", ovixFieldTypeOID);
  EXPECT_EQ(set->AddField(second.get()), GDB_E_SECOND_OBJECT_ID_FIELD);
  EXPECT_EQ(set->putref_Field(2, second.get()), GDB_E_SECOND_OBJECT_ID_FIELD);
  LONG count = 0;
  set->get_FieldCount(&count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Find(set.get(), L"Name"), 2);
  EXPECT_EQ(set->putref_Field(0, second.get()), S_OK);  // replacing the object-ID field in place
  EXPECT_EQ(Find(set.get(), L"OID2"), 0);
}

TEST_F(FieldSetTest, ChangesMarkTheSetDirty) {
  using Change = HRESULT (*)(IFieldsEdit*, IField*);
  const Change changes[] = {
      [](IFieldsEdit* set, IField*) {
        return set->AddField(NewField(L"X", ovixFieldTypeDouble).get());
      },
      [](IFieldsEdit* set, IField* first) { return set->DeleteField(first); },
      [](IFieldsEdit* set, IField*) { return set->DeleteAllFields(); },
      [](IFieldsEdit* set, IField*) { return set->put_FieldCount(1); },
  };
  for (Change change : changes) {
    ComPtr<IFieldEdit> first = NewField(L"A", ovixFieldTypeString);
    ComPtr<IFieldsEdit> set = NewSet({first});
    Saved(set.get());
    ASSERT_EQ(QueryAs<IPersistStream>(set.get())->IsDirty(), S_FALSE);
    EXPECT_EQ(change(set.get(), first.get()), S_OK);
    EXPECT_EQ(QueryAs<IPersistStream>(set.get())->IsDirty(), S_OK);
  }
}

TEST_F(FieldSetTest, DeleteFieldGoesByPointer) {
  ComPtr<IFieldEdit> a = NewField(L"A", ovixFieldTypeString),
                     b = NewField(L"B", ovixFieldTypeString);
  ComPtr<IFieldsEdit> set = NewSet({a, b});
  EXPECT_EQ(set->DeleteField(NewField(L"A", ovixFieldTypeString).get()),
            E_FAIL);  // equal, not the same
  EXPECT_EQ(set->DeleteField(nullptr), E_POINTER);
  EXPECT_EQ(set->DeleteField(a.get()), S_OK);
  EXPECT_EQ(Find(set.get(), L"B"), 0);
  EXPECT_EQ(Map(set.get()), std::vector<LONG>{0});
  EXPECT_EQ(set->DeleteField(b.get()), S_OK);
  EXPECT_TRUE(Map(set.get()).empty());
  EXPECT_EQ(set->DeleteField(b.get()), E_FAIL);
}

TEST_F(FieldSetTest, FindIgnoringQualification) {
  ComPtr<IFields2> set = QueryAs<IFields2>(NewSet({NewField(L"Parcels.Area", ovixFieldTypeDouble),
                                                   NewField(L"Name", ovixFieldTypeString)})
                                               .get());
  DotSyntax syntax;
  struct Case {
    const wchar_t* name;
    LONG index;
  };
  const Case cases[] = {
      {L"area", 0}, {L"Owners.AREA", 0}, {L"Name", 1}, {L"db.Parcels.Area", -1}, {L"Other", -1}};
  for (const Case& c : cases) {
    LONG index = -2;
    EXPECT_EQ(set->FindFieldIgnoreQualification(&syntax, BString(c.name), &index), S_OK);
    EXPECT_EQ(index, c.index) << c.name;
  }
  LONG index = -2;
  EXPECT_EQ(set->FindFieldIgnoreQualification(nullptr, BString(L"name"), &index), S_OK);
  EXPECT_EQ(index, 1);
}

TEST_F(FieldSetTest, EqualityAndCopies) {
  ComPtr<IFieldsEdit> set = TableFields(true);
  ComPtr<IClone> clone;
  ASSERT_EQ(QueryAs<IClone>(set.get())->Clone(clone.put()), S_OK);
  EXPECT_TRUE(Equal(set.get(), clone.get()));
  // The copy holds copies of the fields.
  ComPtr<IField> original, copied;
  set->get_Field(2, original.put());
  QueryAs<IFields>(clone.get())->get_Field(2, copied.put());
  EXPECT_NE(original.get(), copied.get());
  QueryAs<IFieldEdit>(copied.get())->put_Length(41);
  EXPECT_FALSE(Equal(set.get(), clone.get()));

  ComPtr<IFieldsEdit> target = New<IFieldsEdit>(CLSID_Fields);
  EXPECT_EQ(QueryAs<IClone>(target.get())->Assign(QueryAs<IClone>(set.get()).get()), S_OK);
  EXPECT_TRUE(Equal(target.get(), set.get()));
  EXPECT_EQ(QueryAs<IClone>(target.get())->Assign(QueryAs<IClone>(original.get()).get()), E_FAIL);
  EXPECT_FALSE(Equal(target.get(), original.get()));
  EXPECT_TRUE(Equal(New<IFields>(CLSID_Fields).get(), New<IFields>(CLSID_Fields).get()));

  // Same fields, another order: not equal.
  ComPtr<IFieldEdit> a = NewField(L"A", ovixFieldTypeString),
                     b = NewField(L"B", ovixFieldTypeString);
  EXPECT_FALSE(Equal(NewSet({a, b}).get(), NewSet({b, a}).get()));
}

TEST_F(FieldSetTest, StreamFormReadsBackEqual) {
  ComPtr<IFieldsEdit> set = TableFields(true);
  std::string bytes = Saved(set.get());
  HRESULT hr = E_FAIL;
  ComPtr<IFields> loaded = Loaded<IFields>(CLSID_Fields, bytes, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(Equal(set.get(), loaded.get()));

  // Version 1 carries no field map; such a set still compares and copies.
  std::string version1 = bytes.substr(0, bytes.size() - 3 * sizeof(LONG));
  version1[0] = 1;
  ComPtr<IFields> old = Loaded<IFields>(CLSID_Fields, version1, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(Map(old.get()).empty());
  EXPECT_TRUE(Equal(old.get(), set.get()));
  ComPtr<IClone> clone;
  ASSERT_EQ(QueryAs<IClone>(old.get())->Clone(clone.put()), S_OK);
  EXPECT_TRUE(Equal(clone.get(), set.get()));

  std::string version3 = bytes;
  version3[0] = 3;
  Loaded<IFields>(CLSID_Fields, version3, &hr);
  EXPECT_EQ(hr, E_FAIL);
  std::string huge = bytes;
  const LONG count = 0x10000000;
  huge.replace(2, sizeof count, reinterpret_cast<const char*>(&count), sizeof count);
  Loaded<IFields>(CLSID_Fields, huge, &hr);
  EXPECT_EQ(hr, E_FAIL);
  for (size_t length = 0; length < bytes.size(); ++length) {
    Loaded<IFields>(CLSID_Fields, bytes.substr(0, length), &hr);
    EXPECT_TRUE(FAILED(hr)) << length;
  }
}

TEST_F(FieldSetTest, EmptySlotsSurviveTheStream) {
  ComPtr<IFieldsEdit> set = New<IFieldsEdit>(CLSID_Fields);
  set->put_FieldCount(2);
  set->putref_Field(1, NewField(L"B", ovixFieldTypeDate).get());
  HRESULT hr = E_FAIL;
  ComPtr<IFields> loaded = Loaded<IFields>(CLSID_Fields, Saved(set.get()), &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(Equal(set.get(), loaded.get()));
  // The XML form has no place for an empty slot: writing fails instead of dropping it.
  WriteXml(set.get(), &hr);
  EXPECT_TRUE(FAILED(hr));
}

TEST_F(FieldSetTest, ReleaseZeroDocumentsGetNothing) {
  ComPtr<IObjectStream> stream;
  ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
  stream->put_DocumentVersion(ovixTarvolaVersion0);
  ComPtr<IStream> bytes = QueryAs<IStream>(stream.get());
  EXPECT_EQ(QueryAs<IPersistStream>(TableFields(false).get())->Save(bytes.get(), TRUE), S_OK);
  EXPECT_EQ(Contents(bytes.get()), "");
}

TEST_F(FieldSetTest, XmlFormReadsBackEqual) {
  ComPtr<IFieldsEdit> set = TableFields(false);
  HRESULT hr = E_FAIL;
  std::string text = WriteXml(set.get(), &hr);
  ASSERT_EQ(hr, S_OK);
  ComPtr<IUnknown> read;
  ASSERT_EQ(ReadXml(text, &read), S_OK) << text;
  EXPECT_TRUE(Equal(set.get(), read.get())) << text;

  // A document cut short is refused.
  EXPECT_TRUE(FAILED(ReadXml(text.substr(0, text.size() / 2), &read)));
}

}  // namespace

}  // namespace recordkit
