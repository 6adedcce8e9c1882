// Index, IndexSet and the two data types: generated names, equality, copies, searches by field,
// and the stream and XML forms with damaged input.
#include <interfaces/geodatabase/gp_value.h>
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/objects/array.h>
#include <interfaces/objects/gp_coded_values.h>
#include <test_support/process_class.h>
#include <zyqcore/variant.h>

#include "schema_fixture.h"

namespace recordkit {

namespace {

class IndexTest : public SchemaTest {
 protected:
  ComPtr<IFields> FieldsOf(std::initializer_list<const wchar_t*> names) {
    ComPtr<IFieldsEdit> fields = New<IFieldsEdit>(CLSID_Fields);
    for (const wchar_t* name : names) fields->AddField(NewField(name, ovixFieldTypeInteger).get());
    return QueryAs<IFields>(fields.get());
  }
  ComPtr<IIndexEdit> NewIndex(const wchar_t* name, std::initializer_list<const wchar_t*> fields) {
    ComPtr<IIndexEdit> index = New<IIndexEdit>(CLSID_Index);
    if (name) index->put_Name(BString(name));
    if (fields.size() != 0) index->putref_Fields(FieldsOf(fields).get());
    return index;
  }
  static std::wstring NameOf(IIndex* index, HRESULT expected = S_OK) {
    BString name;
    EXPECT_EQ(index->get_Name(&name), expected);
    return name.get() ? name.get() : L"<null>";
  }
  ComPtr<IIndexesEdit> NewSet(std::initializer_list<ComPtr<IIndexEdit>> indexes) {
    ComPtr<IIndexesEdit> set = New<IIndexesEdit>(CLSID_Indexes);
    for (const auto& index : indexes) EXPECT_EQ(set->AddIndex(index.get()), S_OK);
    return set;
  }
};

TEST_F(IndexTest, NamesAreGivenOrGenerated) {
  ComPtr<IIndexEdit> index = New<IIndexEdit>(CLSID_Index);
  EXPECT_EQ(NameOf(index.get(), E_FAIL), L"<null>");
  VARIANT_BOOL flag = VARIANT_FALSE;
  QueryAs<IGPValue>(index.get())->IsEmpty(&flag);
  EXPECT_EQ(flag, VARIANT_TRUE);
  index->get_IsAscending(&flag);
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(QueryAs<IPersistStream>(index.get())->IsDirty(), S_FALSE);

  index->putref_Fields(FieldsOf({L"A", L"B"}).get());
  EXPECT_EQ(NameOf(index.get()), L"FDO_A_B");
  BString text;
  QueryAs<IGPValue>(index.get())->GetAsText(&text);
  EXPECT_STREQ(text.get(), L"FDO_A_B");
  Variant described;
  QueryAs<IGPDescribe>(index.get())->Describe(BString(L"Name"), &described);
  EXPECT_TRUE(described == Variant(L""));
  EXPECT_EQ(NameOf(NewIndex(nullptr, {}).get(), E_FAIL), L"<null>");
  index->putref_Fields(New<IFields>(CLSID_Fields).get());
  EXPECT_EQ(NameOf(index.get()), L"FDO_");

  // An empty given name is a name: the generated one no longer shows, and a clone has none.
  ComPtr<IIndexEdit> blank = NewIndex(L"", {L"A", L"B"});
  EXPECT_EQ(NameOf(blank.get()), L"");
  ComPtr<IClone> clone;
  ASSERT_EQ(QueryAs<IClone>(blank.get())->Clone(clone.put()), S_OK);
  EXPECT_EQ(NameOf(QueryAs<IIndex>(clone.get()).get()), L"FDO_A_B");

  index->put_IsUnique(1);
  index->get_IsUnique(&flag);
  EXPECT_EQ(flag, VARIANT_FALSE);
}

TEST_F(IndexTest, Equality) {
  struct Case {
    const char* what;
    ComPtr<IIndexEdit> a, b;
    bool equal;
  };
  ComPtr<IIndexEdit> unique = NewIndex(nullptr, {L"A"});
  unique->put_IsUnique(VARIANT_TRUE);
  const Case cases[] = {
      {"two new indexes have no names", NewIndex(nullptr, {}), NewIndex(nullptr, {}), false},
      {"unnamed over equal fields", NewIndex(nullptr, {L"A", L"B"}),
       NewIndex(nullptr, {L"a", L"b"}), true},
      {"names differing in case", NewIndex(L"a", {L"A"}), NewIndex(L"A", {L"A"}), true},
      {"generated and given name alike", NewIndex(nullptr, {L"A"}), NewIndex(L"FDO_A", {L"A"}),
       true},
      {"different fields", NewIndex(L"i", {L"A"}), NewIndex(L"i", {L"B"}), false},
      {"one without fields", NewIndex(L"i", {L"A"}), NewIndex(L"i", {}), false},
      {"unique differs", NewIndex(nullptr, {L"A"}), unique, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Equal(c.a.get(), c.b.get()), c.equal) << c.what;
  EXPECT_FALSE(Equal(NewIndex(L"i", {L"A"}).get(), New<IIndexes>(CLSID_Indexes).get()));
}

TEST_F(IndexTest, StreamAndXmlReadBackEqual) {
  ComPtr<IIndexEdit> index = NewIndex(L"ByOwner", {L"Owner", L"Parcel"});
  index->put_IsUnique(VARIANT_TRUE);
  index->put_IsAscending(VARIANT_FALSE);
  std::string bytes = Saved(index.get());
  HRESULT hr = E_FAIL;
  ComPtr<IIndex> loaded = Loaded<IIndex>(CLSID_Index, bytes, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(Equal(index.get(), loaded.get()));
  EXPECT_EQ(QueryAs<IPersistStream>(loaded.get())->IsDirty(), S_FALSE);
  std::string version2 = bytes;
  version2[0] = 2;
  Loaded<IIndex>(CLSID_Index, version2, &hr);
  EXPECT_EQ(hr, E_FAIL);
  for (size_t length = 0; length < bytes.size(); ++length) {
    Loaded<IIndex>(CLSID_Index, bytes.substr(0, length), &hr);
    EXPECT_TRUE(FAILED(hr)) << length;
  }

  for (ComPtr<IIndexEdit> written : {index, NewIndex(nullptr, {L"A"})}) {
    std::string text = WriteXml(written.get(), &hr);
    ASSERT_EQ(hr, S_OK);
    ComPtr<IUnknown> read;
    ASSERT_EQ(ReadXml(text, &read), S_OK) << text;
    EXPECT_TRUE(Equal(written.get(), read.get())) << text;
  }
}

TEST_F(IndexTest, DescribeFieldsGivesAnArray) {
  for (auto [index, count] :
       {std::pair{NewIndex(L"i", {L"A", L"B"}), 2}, std::pair{NewIndex(L"i", {}), 0}}) {
    Variant value;
    ASSERT_EQ(QueryAs<IGPDescribe>(index.get())->Describe(BString(L"fields"), &value), S_OK);
    ASSERT_EQ(value.vt, VT_UNKNOWN);
    LONG entries = -1;
    QueryAs<IArray>(value.punkVal)->get_Count(&entries);
    EXPECT_EQ(entries, count);
  }
}

TEST_F(IndexTest, SetSearchesByNameAndField) {
  ComPtr<IIndexEdit> i0 = NewIndex(L"I0", {L"F"}), i1 = NewIndex(L"I1", {L"G", L"F"}),
                     i2 = NewIndex(L"I2", {L"F"});
  ComPtr<IIndexesEdit> set = NewSet({i0, i1, NewIndex(nullptr, {L"A"}), i2});
  LONG position = -2;
  EXPECT_EQ(set->FindIndex(BString(L"fdo_a"), &position), S_OK);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(set->FindIndex(BString(L"X"), &position), S_OK);
  EXPECT_EQ(position, -1);

  ComPtr<IEnumIndex> found;
  ASSERT_EQ(set->FindIndexesByFieldName(BString(L"f"), found.put()), S_OK);
  for (IIndexEdit* expected : {i2.get(), i1.get(), i0.get()}) {
    ComPtr<IIndex> next;
    ASSERT_EQ(found->Next(next.put()), S_OK);
    EXPECT_EQ(next.get(), static_cast<IIndex*>(expected));
  }
  ComPtr<IIndex> end;
  EXPECT_EQ(found->Next(end.put()), S_FALSE);
  EXPECT_FALSE(end);

  // An index without fields stops the search.
  set->AddIndex(NewIndex(L"bare", {}).get());
  EXPECT_EQ(set->FindIndexesByFieldName(BString(L"F"), found.put()), E_FAIL);
  EXPECT_FALSE(found);
}

TEST_F(IndexTest, SetSlotsAndDeletion) {
  ComPtr<IIndexesEdit> set = New<IIndexesEdit>(CLSID_Indexes);
  ComPtr<IIndex> index;
  EXPECT_EQ(set->get_Index(0, index.put()), E_INVALIDARG);
  EXPECT_EQ(set->DeleteIndex(NewIndex(L"x", {}).get()), E_FAIL);
  EXPECT_EQ(set->DeleteIndex(nullptr), E_POINTER);
  EXPECT_EQ(QueryAs<IPersistStream>(set.get())->IsDirty(), S_FALSE);

  ComPtr<IIndexEdit> a = NewIndex(L"A", {L"A"}), b = NewIndex(L"B", {L"B"});
  set->AddIndex(a.get());
  EXPECT_EQ(QueryAs<IPersistStream>(set.get())->IsDirty(), S_OK);
  set->AddIndex(b.get());
  set->AddIndex(a.get());
  EXPECT_EQ(set->DeleteIndex(a.get()), S_OK);  // the first of the two
  set->get_Index(0, index.put());
  EXPECT_EQ(index.get(), static_cast<IIndex*>(b.get()));
  EXPECT_EQ(set->DeleteIndex(NewIndex(L"a", {L"A"}).get()), S_OK);  // an equal index
  LONG count = 0;
  set->get_IndexCount(&count);
  EXPECT_EQ(count, 1);

  EXPECT_EQ(set->put_IndexCount(3), S_OK);
  EXPECT_EQ(set->get_Index(1, index.put()), E_FAIL);
  HRESULT hr = E_FAIL;
  ComPtr<IIndexes> loaded = Loaded<IIndexes>(CLSID_Indexes, Saved(set.get()), &hr);
  ASSERT_EQ(hr, S_OK);
  loaded->get_IndexCount(&count);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(Equal(set.get(), loaded.get()));
}

TEST_F(IndexTest, SetCopiesAreDeepAndOrdered) {
  ComPtr<IIndexEdit> a = NewIndex(L"A", {L"A"}), b = NewIndex(L"B", {L"B"});
  ComPtr<IIndexesEdit> set = NewSet({a, b});
  EXPECT_FALSE(Equal(set.get(), NewSet({b, a}).get()));
  EXPECT_TRUE(Equal(New<IIndexes>(CLSID_Indexes).get(), New<IIndexes>(CLSID_Indexes).get()));
  ComPtr<IClone> clone;
  ASSERT_EQ(QueryAs<IClone>(set.get())->Clone(clone.put()), S_OK);
  EXPECT_TRUE(Equal(set.get(), clone.get()));
  ComPtr<IIndex> copied;
  QueryAs<IIndexes>(clone.get())->get_Index(0, copied.put());
  QueryAs<IIndexEdit>(copied.get())->put_IsUnique(VARIANT_TRUE);
  VARIANT_BOOL unique = VARIANT_TRUE;
  a->get_IsUnique(&unique);
  EXPECT_EQ(unique, VARIANT_FALSE);
  EXPECT_FALSE(Equal(set.get(), clone.get()));
}

TEST_F(IndexTest, SetPersistsToStreamAndXml) {
  ComPtr<IIndexesEdit> set = NewSet({NewIndex(L"A", {L"A", L"B"}), NewIndex(nullptr, {L"C"})});
  std::string bytes = Saved(set.get());
  HRESULT hr = E_FAIL;
  ComPtr<IIndexes> loaded = Loaded<IIndexes>(CLSID_Indexes, bytes, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(Equal(set.get(), loaded.get()));
  std::string huge = bytes;
  const LONG count = 0x40000000;
  huge.replace(2, sizeof count, reinterpret_cast<const char*>(&count), sizeof count);
  Loaded<IIndexes>(CLSID_Indexes, huge, &hr);
  EXPECT_EQ(hr, E_FAIL);
  for (size_t length = 0; length < bytes.size(); ++length) {
    Loaded<IIndexes>(CLSID_Indexes, bytes.substr(0, length), &hr);
    EXPECT_TRUE(FAILED(hr)) << length;
  }

  // An empty slot travels as a null entry.
  set->AddIndex(NewIndex(L"Last", {L"D"}).get());
  ComPtr<IIndexesEdit> gapped = New<IIndexesEdit>(CLSID_Indexes);
  gapped->put_IndexCount(2);
  gapped->putref_Index(1, NewIndex(L"Second", {L"E"}).get());
  for (ComPtr<IIndexesEdit> written : {set, gapped}) {
    std::string text = WriteXml(written.get(), &hr);
    ASSERT_EQ(hr, S_OK);
    ComPtr<IUnknown> read;
    ASSERT_EQ(ReadXml(text, &read), S_OK) << text;
    EXPECT_TRUE(Equal(written.get(), read.get())) << text;
  }
}

TEST_F(IndexTest, DataTypesNameTheirValues) {
  struct Case {
    const CLSID* type;
    const CLSID* value;
    const wchar_t* name;
  };
  for (const Case& c : {Case{&CLSID_FieldType, &CLSID_Field, L"Field"},
                        Case{&CLSID_IndexType, &CLSID_Index, L"Index"}}) {
    ComPtr<IGPDataType> type = New<IGPDataType>(*c.type);
    BString name;
    type->get_Name(&name);
    EXPECT_STREQ(name.get(), c.name);
    ComPtr<IGPValue> value;
    ASSERT_EQ(type->CreateValue(BString(L"Height"), value.put()), S_OK);
    CLSID clsid{};
    QueryAs<IPersist>(value.get())->GetClassID(&clsid);
    EXPECT_EQ(clsid, *c.value);
    EXPECT_EQ(type->ValidateValue(value.get(), nullptr), S_OK);
    ComPtr<IGPDataType> ownType;
    ASSERT_EQ(value->get_DataType(ownType.put()), S_OK);
    EXPECT_EQ(type->ValidateDataType(ownType.get(), nullptr), S_OK);

    ComPtr<IClone> self = QueryAs<IClone>(type.get()), other = New<IClone>(*c.type);
    VARIANT_BOOL identical = VARIANT_FALSE;
    EXPECT_EQ(self->IsIdentical(QueryAs<IClone>(QueryAs<IGPDataType>(self.get()).get()).get(),
                                &identical),
              S_OK);
    EXPECT_EQ(identical, VARIANT_TRUE);
    EXPECT_EQ(self->IsIdentical(other.get(), &identical), S_OK);
    EXPECT_EQ(identical, VARIANT_FALSE);
    EXPECT_EQ(self->IsIdentical(nullptr, &identical), E_POINTER);
    EXPECT_TRUE(Equal(self.get(), other.get()));
  }
  EXPECT_EQ(New<IGPDataType>(CLSID_FieldType)
                ->ValidateDataType(New<IGPDataType>(CLSID_IndexType).get(), nullptr),
            E_FAIL);
  EXPECT_EQ(New<IGPChoiceList>(CLSID_FieldType)->MakeChoiceList(nullptr, nullptr, nullptr),
            E_POINTER);
}

TEST_F(IndexTest, FieldTypeHandsChoiceListsToTheOutsideBuilder) {
  ComPtr<IGPChoiceList> fieldType = New<IGPChoiceList>(CLSID_FieldType);
  ComPtr<IArray> values = New<IArray>(CLSID_Array);
  values->Add(NewField(L"Road", ovixFieldTypeString).get());
  values->Add(NewField(L"Lane", ovixFieldTypeString).get());
  ComPtr<IGPCodedValueDomain> choices;
  ASSERT_EQ(fieldType->MakeChoiceList(values.get(), nullptr, choices.put()), S_OK);
  ComPtr<IGPCodedValues> codes = QueryAs<IGPCodedValues>(choices.get());
  ASSERT_TRUE(codes);
  std::vector<std::wstring> names;
  LONG count = 0;
  codes->get_CodeCount(&count);
  for (LONG i = 0; i < count; ++i) {
    BString name;
    codes->get_CodeName(i, &name);
    names.emplace_back(name.get() ? name.get() : L"");
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Road", L"Lane"}));

  // A builder that cannot be created fails the request.
  CLSID builderClass{};
  ASSERT_EQ(CLSIDFromString(L"{3e103003-9a7a-4cef-9e86-2f76fc3e58fa}", &builderClass), S_OK);
  test_support::FailingFactory failing(E_OUTOFMEMORY);
  test_support::ProcessClass refused(builderClass, &failing);
  EXPECT_EQ(fieldType->MakeChoiceList(values.get(), nullptr, choices.put()), E_FAIL);
}

}  // namespace

}  // namespace recordkit
