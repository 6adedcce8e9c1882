// The XML engine's writer and reader: documents written by one read back by the other, and
// malformed or hostile documents refused with their codes.
#include <gtest/gtest.h>

#include <string>

#include <interfaces/xml/xml_constants.h>

#include <xml/xml_document_reader.h>
#include <xml/xml_document_writer.h>

namespace xml {

namespace {

XmlNode Parse(const std::string& text, HRESULT expected = S_OK) {
  XmlNode root;
  EXPECT_EQ(ParseXmlDocument(text.data(), text.size(), &root), expected) << text;
  return root;
}

TEST(XmlDocumentTest, WrittenDocumentReadsBackWithNamesNamespacesAndText) {
  XmlDocumentWriter w;
  const std::wstring ns = L"urn:test:a";
  ASSERT_EQ(w.StartElement(L"Root", ns, {{L"type", c_xml_ns_xsi, L"p:Thing"}}, {{L"p", ns}}, false),
            S_OK);
  ASSERT_EQ(w.StartElement(L"Plain", L"", {}, {}, false), S_OK);
  ASSERT_EQ(w.WriteText(L"a < b & \"c\"\r\n\tend"), S_OK);
  ASSERT_EQ(w.EndElement(), S_OK);
  ASSERT_EQ(w.StartElement(L"Odd", L"", {}, {}, false), S_OK);
  ASSERT_EQ(w.WriteText(std::wstring(L"nul\0and\\back\x1", 14)), S_OK);
  ASSERT_EQ(w.EndElement(), S_OK);
  ASSERT_EQ(w.StartElement(L"Empty", L"urn:test:b", {{L"attr", L"", L"tab\there\r\n"}}, {}, true),
            S_OK);
  ASSERT_EQ(w.Close(), S_OK);
  const std::string text = w.TakeOutput();

  XmlNode root = Parse(text);
  EXPECT_EQ(root.localName, L"Root");
  EXPECT_EQ(root.ns, ns);
  EXPECT_EQ(root.typeNs, ns);
  EXPECT_EQ(root.typeName, L"Thing");
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_EQ(root.children[0].ns, L"");
  EXPECT_EQ(root.children[0].text, L"a < b & \"c\"\r\n\tend");
  EXPECT_EQ(root.children[1].text, std::wstring(L"nul\0and\\back\x1", 14));
  EXPECT_EQ(root.children[2].ns, L"urn:test:b");
  ASSERT_NE(root.children[2].FindAttribute(L"", L"attr"), nullptr);
  EXPECT_EQ(*root.children[2].FindAttribute(L"", L"attr"), L"tab\there\r\n");
  // Text that needs no escaping carries no mark, so other readers see it as it is.
  EXPECT_EQ(text.find("escaped"), text.rfind("escaped"));
}

TEST(XmlDocumentTest, WriterFindsAndDeclaresPrefixesPerScope) {
  XmlDocumentWriter w;
  ASSERT_EQ(w.StartElement(L"A", L"urn:x", {}, {{L"", L"urn:x"}}, false), S_OK);
  std::wstring prefix;
  ASSERT_TRUE(w.LookupPrefix(L"urn:x", &prefix));
  EXPECT_EQ(prefix, L"");
  EXPECT_FALSE(w.LookupPrefix(L"urn:x", &prefix, true));  // attributes need a real prefix
  // An unqualified child inside a default namespace undeclares it.
  ASSERT_EQ(w.StartElement(L"B", L"", {{L"type", c_xml_ns_xsi, L"x"}}, {}, false), S_OK);
  ASSERT_TRUE(w.LookupPrefix(c_xml_ns_xsi, &prefix));
  EXPECT_EQ(prefix, L"xsi");
  ASSERT_EQ(w.EndElement(), S_OK);
  EXPECT_FALSE(w.LookupPrefix(c_xml_ns_xsi, &prefix));
  // A prefix that an inner element rebinds no longer stands for the outer namespace.
  ASSERT_EQ(w.StartElement(L"C", L"", {}, {{L"xsi", L"urn:other"}}, false), S_OK);
  ASSERT_EQ(w.StartElement(L"D", L"", {{L"type", c_xml_ns_xsi, L"y"}}, {}, true), S_OK);
  ASSERT_EQ(w.Close(), S_OK);

  XmlNode root = Parse(w.TakeOutput());
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].ns, L"");
  ASSERT_EQ(root.children[1].children.size(), 1u);
  EXPECT_NE(root.children[1].children[0].FindAttribute(c_xml_ns_xsi, L"type"), nullptr);
}

TEST(XmlDocumentTest, WriterRefusesMisuse) {
  XmlDocumentWriter w;
  EXPECT_EQ(w.EndElement(), E_UNEXPECTED);
  EXPECT_EQ(w.WriteText(L"x"), E_UNEXPECTED);
  EXPECT_EQ(w.StartElement(L"bad name", L"", {}, {}, false), E_INVALIDARG);
  EXPECT_EQ(w.StartElement(L"p:q", L"", {}, {}, false), E_INVALIDARG);
  EXPECT_EQ(w.StartElement(L"a", L"", {{L"v", L"", std::wstring(L"\0", 1)}}, {}, false),
            E_INVALIDARG);
  struct Case {
    const char* what;
    std::vector<XmlAttribute> attributes;
    std::vector<XmlDocumentWriter::Declaration> declarations;
  } refused[] = {
      {"prefix undeclared", {}, {{L"p", L""}}},
      {"prefix twice", {}, {{L"p", L"urn:a"}, {L"p", L"urn:b"}}},
      {"xml namespace rebound", {}, {{L"x", L"http://www.w3.org/XML/1998/namespace"}}},
      {"attribute twice", {{L"v", L"", L"1"}, {L"v", L"", L"2"}}, {}},
      {"declaration as attribute", {{L"xmlns", L"", L"urn:a"}}, {}},
      {"escaped mark", {{L"escaped", c_xml_ns_serialization, L"true"}}, {}},
  };
  for (const Case& c : refused)
    EXPECT_EQ(w.StartElement(L"a", L"", c.attributes, c.declarations, false), E_INVALIDARG)
        << c.what;
  ASSERT_EQ(w.StartElement(L"a", L"", {{L"lang", L"http://www.w3.org/XML/1998/namespace", L"en"}},
                           {}, false),
            S_OK);
  ASSERT_EQ(w.StartElement(L"b", L"", {}, {}, true), S_OK);
  // The start tag of "a" is closed: text that needs escaping can no longer mark it.
  EXPECT_EQ(w.WriteText(std::wstring(L"\0", 1)), E_UNEXPECTED);
  ASSERT_EQ(w.EndElement(), S_OK);
  EXPECT_EQ(w.StartElement(L"second", L"", {}, {}, false), E_UNEXPECTED);
  XmlNode root = Parse(w.TakeOutput());  // what was written stays well-formed
  EXPECT_NE(root.FindAttribute(L"http://www.w3.org/XML/1998/namespace", L"lang"), nullptr);
}

TEST(XmlDocumentTest, MalformedAndHostileDocumentsAreRefused) {
  std::string deep;
  for (int i = 0; i <= kXmlMaxDepth; ++i) deep += "<a>";
  for (int i = 0; i <= kXmlMaxDepth; ++i) deep += "</a>";
  struct Case {
    std::string text;
    HRESULT expected;
  } cases[] = {
      {"", XML_E_NOTWELLFORMED},
      {"not xml", XML_E_NOTWELLFORMED},
      {"<a><b></a>", XML_E_NOTWELLFORMED},
      {"<a>", XML_E_NOTWELLFORMED},
      {"<a/><b/>", XML_E_NOTWELLFORMED},
      {"<a>&unknown;</a>", XML_E_NOTWELLFORMED},
      {"<p:a/>", XML_E_NOTWELLFORMED},
      {"<a>\xFF\xFE</a>", XML_E_NOTWELLFORMED},
      {"<a>&#0;</a>", XML_E_NOTWELLFORMED},
      {"<a xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:type='q:T'/>",
       XML_E_NOTWELLFORMED},
      {"<a xmlns:s='urn:ovix:xml:serialization' s:escaped='true'>\\12</a>", XML_E_NOTWELLFORMED},
      {"<!DOCTYPE a [<!ENTITY x 'y'>]><a>&x;</a>", XML_E_DOCTYPE},
      {"<!DOCTYPE a SYSTEM 'file:///etc/passwd'><a/>", XML_E_DOCTYPE},
      {"<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/hostname'>]><a>&e;</a>", XML_E_DOCTYPE},
      {deep, XML_E_TOODEEP},
  };
  for (const Case& c : cases) {
    XmlNode root;
    root.localName = L"untouched";
    EXPECT_EQ(ParseXmlDocument(c.text.data(), c.text.size(), &root), c.expected) << c.text;
    EXPECT_EQ(root.localName, L"untouched");
  }
}

TEST(XmlDocumentTest, ReaderResolvesTypesAndNilAndKeepsOtherEncodings) {
  XmlNode root = Parse(
      "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:t='urn:t'>"
      "<a xsi:type='t:Shape' xsi:nil='true'/><b xmlns:t='urn:inner' xsi:type=' t:Other "
      "'>x<!--c-->y</b>"
      "<c xsi:type='Local'><![CDATA[<raw>]]></c></r>");
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_EQ(root.children[0].typeNs, L"urn:t");
  EXPECT_TRUE(root.children[0].nil);
  EXPECT_EQ(root.children[1].typeNs, L"urn:inner");
  EXPECT_EQ(root.children[1].typeName, L"Other");
  EXPECT_EQ(root.children[1].text, L"xy");
  EXPECT_EQ(root.children[2].typeNs, L"");
  EXPECT_EQ(root.children[2].typeName, L"Local");
  EXPECT_EQ(root.children[2].text, L"<raw>");

  const std::string latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>";
  EXPECT_EQ(Parse(latin1).text, L"\xE9");
}

}  // namespace

}  // namespace xml
