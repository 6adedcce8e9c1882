// XML filter definition: its two texts, the dirty flag, copies and comparisons, and both
// persistent forms.
#include <interfaces/geodatabase/version_support.h>
#include <interfaces/xml/xml_serialize.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/xml_namespace.h>

#include <cstring>

#include "filter_test_support.h"

namespace recordkit {

namespace {

std::wstring FieldName(IUnknown* definition) {
  BString text;
  EXPECT_EQ(QueryAs<IXMLFilterDef>(definition)->get_FieldName(&text), S_OK);
  return FilterTest::Text(text);
}

std::wstring Expression(IUnknown* definition) {
  BString text;
  EXPECT_EQ(QueryAs<IXMLFilterDef>(definition)->get_Expression(&text), S_OK);
  return FilterTest::Text(text);
}

using XmlFilterDefTest = FilterTest;

TEST_F(XmlFilterDefTest, DirtyFlagFollowsChangesAndSaves) {
  ComPtr<IXMLFilterDef> definition = New<IXMLFilterDef>(CLSID_XMLFilterDef);
  ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(definition.get());
  EXPECT_EQ(FieldName(definition.get()), L"<null>");
  EXPECT_EQ(Expression(definition.get()), L"<null>");
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  ULARGE_INTEGER size{};
  EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, 10u);

  ASSERT_EQ(definition->put_FieldName(BString(L"Doc")), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_OK);
  EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, 10u + 3 * sizeof(wchar_t));
  // Save clears the flag even when the caller does not ask for it; Load leaves it as it is.
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
  EXPECT_EQ(persist->Save(nullptr, FALSE), E_POINTER);
  EXPECT_EQ(persist->IsDirty(), S_OK);
  ASSERT_EQ(persist->Save(stream.get(), FALSE), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  std::string bytes = Saved(definition.get());
  ASSERT_EQ(LoadInto(definition.get(), bytes), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  EXPECT_EQ(FieldName(definition.get()), L"Doc");
  EXPECT_EQ(Expression(definition.get()), L"<null>");
}

TEST_F(XmlFilterDefTest, ClonesAreDirtyAndEqual) {
  ComPtr<IXMLFilterDef> source = NewXmlFilterDef(L"Doc", L"/a[@b='c']");
  ComPtr<IClone> clone;
  ASSERT_EQ(QueryAs<IClone>(source.get())->Clone(clone.put()), S_OK);
  EXPECT_EQ(QueryAs<IPersistStream>(clone.get())->IsDirty(), S_OK);
  EXPECT_TRUE(Equal(clone.get(), source.get()));
  EXPECT_EQ(Expression(clone.get()), L"/a[@b='c']");

  struct Case {
    const wchar_t* field;
    const wchar_t* expression;
    bool equal;
  };
  for (const Case& c : {Case{L"Doc", L"/a[@b='c']", true}, Case{L"Doc", L"/A[@b='c']", false},
                        Case{L"doc", L"/a[@b='c']", false}, Case{L"Doc", nullptr, false}}) {
    EXPECT_EQ(Equal(source.get(), NewXmlFilterDef(c.field, c.expression).get()), c.equal);
  }
  // Any object with the definition's interface can be assigned; a query filter cannot.
  ComPtr<IClone> target = QueryAs<IClone>(New<IXMLFilterDef>(CLSID_XMLFilterDef).get());
  EXPECT_EQ(target->Assign(QueryAs<IClone>(NewQueryFilter().get()).get()), E_POINTER);
  EXPECT_EQ(target->Assign(nullptr), E_POINTER);
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_EQ(target->IsEqual(QueryAs<IClone>(NewQueryFilter().get()).get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
}

TEST_F(XmlFilterDefTest, ReleasesBeforeTheSecondCannotHoldIt) {
  ComPtr<IDocumentVersionSupport> versions =
      QueryAs<IDocumentVersionSupport>(NewXmlFilterDef(L"F", L"E").get());
  for (ovixTarvolaVersion release : {ovixTarvolaVersion0, ovixTarvolaVersion1, ovixTarvolaVersion2,
                                     ovixTarvolaVersion3, ovixTarvolaVersion4}) {
    VARIANT_BOOL supported = VARIANT_FALSE;
    EXPECT_EQ(versions->IsSupportedAtVersion(release, &supported), S_OK);
    EXPECT_EQ(supported, release >= ovixTarvolaVersion2 ? VARIANT_TRUE : VARIANT_FALSE) << release;
  }
  ComPtr<IUnknown> substitute;
  EXPECT_EQ(versions->ConvertToSupportedObject(ovixTarvolaVersion1, substitute.put()), S_OK);
  EXPECT_FALSE(substitute);
  BString ns;
  EXPECT_EQ(QueryAs<IXMLVersionSupport>(versions.get())->get_MinNamespaceSupported(&ns), S_OK);
  EXPECT_EQ(Text(ns), c_xml_ns_ovix_92);
}

TEST_F(XmlFilterDefTest, StreamVersionsOtherThanOneAreRefused) {
  ComPtr<IXMLFilterDef> definition = NewXmlFilterDef(L"Doc", L"/a");
  std::string bytes = Saved(definition.get());
  for (SHORT version : {0, 2}) {
    std::string damaged = bytes;
    std::memcpy(damaged.data(), &version, sizeof version);
    ComPtr<IXMLFilterDef> reader = NewXmlFilterDef(L"Keep", L"/k");
    EXPECT_EQ(LoadInto(reader.get(), damaged), E_FAIL);
    EXPECT_EQ(FieldName(reader.get()), L"Keep");
  }
  for (size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_TRUE(
        FAILED(LoadInto(New<IXMLFilterDef>(CLSID_XMLFilterDef).get(), bytes.substr(0, length))))
        << length;
  }
}

TEST_F(XmlFilterDefTest, XmlFormReadsBackAndAbsentElementsChangeNothing) {
  ComPtr<IXMLFilterDef> source = NewXmlFilterDef(L"Doc", L"/a < 3 & \"b\"");
  std::string text = WriteXml(source.get(), c_xml_ns_ovix_92);
  ComPtr<IUnknown> read;
  ASSERT_EQ(ReadXml(text, &read), S_OK);
  EXPECT_TRUE(Equal(read.get(), source.get()));

  // Without "FieldName" the new definition keeps its null field name.
  size_t open = text.find("<FieldName");
  size_t close = text.find("<Expression");
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  ASSERT_EQ(ReadXml(text.substr(0, open) + text.substr(close), &read), S_OK);
  EXPECT_EQ(FieldName(read.get()), L"<null>");
  EXPECT_EQ(Expression(read.get()), L"/a < 3 & \"b\"");
  EXPECT_EQ(QueryAs<IXMLSerialize>(read.get())->Serialize(nullptr), E_POINTER);
}

}  // namespace

}  // namespace recordkit
