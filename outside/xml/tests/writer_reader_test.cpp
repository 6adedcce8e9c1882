// The streaming writer and the element reader used directly, as a record set's direct writer and
// reader use them, with objects written and read in the middle of a document.
#include "xml_fixture.h"

namespace xml {

namespace {

class WriterReaderTest : public XmlTest {
 protected:
  // Text of the reader's current element.
  static std::wstring TextOf(IXMLReader* reader) {
    BString text;
    EXPECT_EQ(reader->get_Text(&text), S_OK);
    return text.get() ? std::wstring(text.get(), text.length()) : L"(null)";
  }
  static std::wstring NameOf(IXMLReader* reader) {
    BString name;
    EXPECT_EQ(reader->get_LocalName(&name), S_OK);
    return name.get() ? name.get() : L"";
  }
};

TEST_F(WriterReaderTest, TypedValuesAttributesAndNamespacesReadBack) {
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
  ComPtr<IXMLWriter> writer = New<IXMLWriter>(CLSID_XMLWriter);
  ASSERT_EQ(writer->WriteTo(stream.get()), S_OK);

  ComPtr<IXMLNamespaces> declarations = New<IXMLNamespaces>(CLSID_XMLNamespaces);
  ASSERT_EQ(declarations->AddNamespace(c_bstr_xml_nsprefix_xsi, c_bstr_xml_ns_xsi), S_OK);
  ASSERT_EQ(declarations->AddNamespace(BString(L"own"), BString(kTestNs)), S_OK);
  ComPtr<IXMLAttributes> attributes = New<IXMLAttributes>(CLSID_XMLAttributes);
  ASSERT_EQ(
      attributes->AddAttribute(c_bstr_xml_attr_type, c_bstr_xml_ns_xsi, BString(L"own:RecordSet")),
      S_OK);
  ASSERT_EQ(writer->StartElement(BString(L"RecordSet"), BString(kTestNs), attributes.get(),
                                 declarations.get(), VARIANT_FALSE),
            S_OK);
  BString prefix;
  ASSERT_EQ(writer->LookupPrefix(BString(kTestNs), &prefix), S_OK);
  EXPECT_STREQ(prefix.get(), L"own");
  EXPECT_TRUE(FAILED(writer->LookupPrefix(BString(L"urn:undeclared"), &prefix)));

  Variant values[] = {Variant(2.5), Variant(true), Variant()};
  values[2].vt = VT_BSTR;
  values[2].bstrVal = SysAllocStringLen(L"a\0b", 3);
  for (Variant& v : values) {
    ASSERT_EQ(writer->StartElement(BString(L"Value"), nullptr, nullptr, nullptr, VARIANT_FALSE),
              S_OK);
    ASSERT_EQ(writer->WriteText(v), S_OK);
    ASSERT_EQ(writer->EndElement(), S_OK);
  }
  SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 3);
  std::memcpy(bytes->pvData, "Man", 3);
  ASSERT_EQ(writer->StartElement(BString(L"Bytes"), nullptr, nullptr, nullptr, VARIANT_FALSE),
            S_OK);
  ASSERT_EQ(writer->WriteBinary(bytes), S_OK);
  SafeArrayDestroy(bytes);
  ASSERT_EQ(writer->StartElement(BString(L"Leaf"), nullptr, nullptr, nullptr, VARIANT_TRUE), S_OK);
  ASSERT_EQ(writer->Close(), S_OK);  // ends "Bytes" and the root
  EXPECT_EQ(writer->EndElement(), E_UNEXPECTED);

  ComPtr<IXMLReader> reader = New<IXMLReader>(CLSID_XMLReader);
  ASSERT_EQ(reader->ReadFrom(StreamOf(Contents(stream.get())).get()), S_OK);
  EXPECT_EQ(NameOf(reader.get()), L"RecordSet");
  BString ns, type;
  ASSERT_EQ(reader->get_NamespaceURI(&ns), S_OK);
  EXPECT_STREQ(ns.get(), kTestNs);
  ASSERT_EQ(reader->GetAttribute(c_bstr_xml_attr_type, c_bstr_xml_ns_xsi, &type), S_OK);
  EXPECT_STREQ(type.get(), L"own:RecordSet");
  EXPECT_EQ(reader->GetAttribute(BString(L"missing"), nullptr, &type), S_FALSE);
  EXPECT_EQ(type.get(), nullptr);

  ASSERT_EQ(reader->Descend(), S_OK);
  EXPECT_EQ(TextOf(reader.get()), L"2.5");
  ASSERT_EQ(reader->NextSibling(), S_OK);
  EXPECT_EQ(TextOf(reader.get()), L"true");
  ASSERT_EQ(reader->NextSibling(), S_OK);
  EXPECT_EQ(TextOf(reader.get()), std::wstring(L"a\0b", 3));
  ASSERT_EQ(reader->NextSibling(), S_OK);
  EXPECT_EQ(NameOf(reader.get()), L"Bytes");
  EXPECT_EQ(TextOf(reader.get()), L"TWFu");
  VARIANT_BOOL children = VARIANT_FALSE;
  ASSERT_EQ(reader->HasChildren(&children), S_OK);
  EXPECT_EQ(children, VARIANT_TRUE);
  ASSERT_EQ(reader->Descend(), S_OK);
  EXPECT_EQ(NameOf(reader.get()), L"Leaf");
  EXPECT_EQ(reader->Descend(), S_FALSE);
  EXPECT_EQ(reader->NextSibling(), S_FALSE);
  ASSERT_EQ(reader->Ascend(), S_OK);
  EXPECT_EQ(reader->NextSibling(), S_FALSE);
  ASSERT_EQ(reader->Ascend(), S_OK);
  EXPECT_EQ(reader->Ascend(), S_FALSE);
  EXPECT_EQ(NameOf(reader.get()), L"RecordSet");
}

TEST_F(WriterReaderTest, ObjectsWrittenInsideAnOpenDocumentUseItsPrefixes) {
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
  ComPtr<IXMLWriter> writer = New<IXMLWriter>(CLSID_XMLWriter);
  ComPtr<IXMLSerializer> serializer = New<IXMLSerializer>(CLSID_XMLSerializer);
  ASSERT_EQ(writer->WriteTo(stream.get()), S_OK);
  ComPtr<IXMLNamespaces> declarations = New<IXMLNamespaces>(CLSID_XMLNamespaces);
  ASSERT_EQ(declarations->AddNamespace(BString(L"t"), BString(kTestNs)), S_OK);
  ASSERT_EQ(declarations->AddNamespace(c_bstr_xml_nsprefix_xsi, c_bstr_xml_ns_xsi), S_OK);
  ASSERT_EQ(writer->StartElement(BString(L"Records"), nullptr, nullptr, declarations.get(),
                                 VARIANT_FALSE),
            S_OK);
  for (LONG i = 0; i < 2; ++i) {
    ComPtr<TestValue> value = NewValue();
    value->hasCount = true;
    value->count = i;
    ASSERT_EQ(serializer->WriteObject(writer.get(), nullptr, nullptr, BString(L"Record"), nullptr,
                                      Unk(value.get())),
              S_OK);
  }
  ASSERT_EQ(writer->Close(), S_OK);
  const std::string text = Contents(stream.get());
  // The type prefix and xsi come from the outer element; only the serializer's own namespace is
  // declared by each object.
  EXPECT_NE(text.find("xsi:type=\"t:TestValue\""), std::string::npos) << text;
  EXPECT_EQ(text.find("xmlns:t=", text.find("<Record ")), std::string::npos) << text;

  ComPtr<IXMLReader> reader = New<IXMLReader>(CLSID_XMLReader);
  ASSERT_EQ(reader->ReadFrom(StreamOf(text).get()), S_OK);
  ASSERT_EQ(reader->Descend(), S_OK);
  for (LONG i = 0; i < 2; ++i) {
    ComPtr<IUnknown> object;
    ASSERT_EQ(serializer->ReadObject(reader.get(), nullptr, nullptr, object.put()), S_OK);
    ASSERT_NE(AsValue(object.get()), nullptr);
    EXPECT_EQ(AsValue(object.get())->count, i);
    EXPECT_EQ(reader->NextSibling(), i == 0 ? S_OK : S_FALSE);
  }
}

TEST_F(WriterReaderTest, MisuseIsRefusedWithCodes) {
  ComPtr<IXMLWriter> writer = New<IXMLWriter>(CLSID_XMLWriter);
  ComPtr<IXMLReader> reader = New<IXMLReader>(CLSID_XMLReader);
  ComPtr<IXMLSerializer> serializer = New<IXMLSerializer>(CLSID_XMLSerializer);
  // Nothing to write to or read from yet.
  EXPECT_EQ(writer->StartElement(BString(L"a"), nullptr, nullptr, nullptr, VARIANT_FALSE),
            E_UNEXPECTED);
  BString name;
  EXPECT_EQ(reader->get_LocalName(&name), E_UNEXPECTED);
  ComPtr<IUnknown> object;
  EXPECT_EQ(serializer->ReadObject(reader.get(), nullptr, nullptr, object.put()), E_UNEXPECTED);
  EXPECT_EQ(writer->WriteTo(nullptr), E_POINTER);
  EXPECT_EQ(reader->ReadFrom(nullptr), E_POINTER);
  EXPECT_EQ(serializer->WriteObject(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            E_POINTER);
  EXPECT_EQ(serializer->ReadObject(nullptr, nullptr, nullptr, object.put()), E_POINTER);

  ComPtr<IStream> stream;
  ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
  ASSERT_EQ(writer->WriteTo(stream.get()), S_OK);
  ASSERT_EQ(writer->StartElement(BString(L"a"), nullptr, nullptr, nullptr, VARIANT_FALSE), S_OK);
  EXPECT_EQ(writer->StartElement(BString(L"not a name"), nullptr, nullptr, nullptr, VARIANT_FALSE),
            E_INVALIDARG);
  EXPECT_EQ(writer->WriteText(Variant(static_cast<IUnknown*>(writer.get()))), DISP_E_TYPEMISMATCH);
  SAFEARRAY* numbers = SafeArrayCreateVector(VT_I4, 0, 1);
  EXPECT_EQ(writer->WriteBinary(numbers), DISP_E_BADVARTYPE);
  SafeArrayDestroy(numbers);

  // A failed read leaves the reader without a document.
  ASSERT_EQ(reader->ReadFrom(StreamOf("<a/>").get()), S_OK);
  EXPECT_EQ(reader->ReadFrom(StreamOf("<a>").get()), XML_E_NOTWELLFORMED);
  EXPECT_EQ(reader->get_LocalName(&name), E_UNEXPECTED);

  ComPtr<IXMLAttributes> attributes = New<IXMLAttributes>(CLSID_XMLAttributes);
  BString local, ns, value;
  EXPECT_EQ(attributes->GetAttribute(0, &local, &ns, &value), E_INVALIDARG);
  EXPECT_EQ(attributes->AddAttribute(nullptr, nullptr, nullptr), E_INVALIDARG);
}

}  // namespace

}  // namespace xml
