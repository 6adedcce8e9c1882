// The XML forms written into a real XML text by the serialisation library and read back from it.
#include <string>

#include <interfaces/objects/array.h>
#include <interfaces/objects/property_set.h>
#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_reader.h>
#include <interfaces/xml/xml_serializer.h>
#include <interfaces/xml/xml_writer.h>
#include <zyqcore/variant.h>

#include "objects_fixture.h"
#include "sample_values.h"

namespace {

class XmlFormTest : public ObjectsTest {
 protected:
  // The document the serializer writes for the object as the element "Root".
  std::string Write(IUnknown* object) {
    ComPtr<IXMLWriter> writer = New<IXMLWriter>(CLSID_XMLWriter);
    ComPtr<IXMLSerializer> serializer = New<IXMLSerializer>(CLSID_XMLSerializer);
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateMemoryStream(stream.put()), S_OK);
    if (!writer || !serializer || !stream) return {};
    EXPECT_EQ(writer->WriteTo(stream.get()), S_OK);
    EXPECT_EQ(serializer->WriteObject(writer.get(), nullptr, nullptr, BString(L"Root"),
                                      BString(kNamespace), object),
              S_OK);
    EXPECT_EQ(writer->Close(), S_OK);
    std::vector<BYTE> bytes = Bytes(stream.get());
    return std::string(bytes.begin(), bytes.end());
  }

  // Reads the object of a document's root element; answers the first failure.
  HRESULT Read(const std::string& text, ComPtr<IUnknown>* object) {
    ComPtr<IXMLReader> reader = New<IXMLReader>(CLSID_XMLReader);
    ComPtr<IXMLSerializer> serializer = New<IXMLSerializer>(CLSID_XMLSerializer);
    ComPtr<IStream> stream;
    HRESULT hr = CreateMemoryStream(stream.put());
    if (FAILED(hr) || !reader || !serializer) return E_FAIL;
    if (!text.empty()) {
      hr = ZyqStreamWrite(stream.get(), text.data(), static_cast<ULONG>(text.size()));
      if (FAILED(hr)) return hr;
    }
    hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr)) hr = reader->ReadFrom(stream.get());
    if (SUCCEEDED(hr)) hr = serializer->ReadObject(reader.get(), nullptr, nullptr, object->put());
    return hr;
  }

  static constexpr const wchar_t* kNamespace = L"http://example.org/objects";
};

// The text with the first occurrence of `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(XmlFormTest, PropertySetWithTypedValuesAndNestedObjects) {
  ComPtr<IPropertySet> set = New<IPropertySet>(CLSID_PropertySet);
  ComPtr<IPropertySet> inner = New<IPropertySet>(CLSID_PropertySet);
  ComPtr<ILongArray> numbers = New<ILongArray>(CLSID_LongArray);
  ASSERT_TRUE(set && inner && numbers);
  ASSERT_EQ(inner->SetProperty(BString(L"depth"), Variant(int32_t{2})), S_OK);
  ASSERT_EQ(numbers->Add(-4), S_OK);
  // The plain values, an absent object, and two objects that are created anew on reading.
  std::vector<Variant> values = EveryPlainValue();
  const size_t plain = values.size();
  values.push_back(Variant(static_cast<IUnknown*>(nullptr)));
  values.push_back(Variant(static_cast<IUnknown*>(inner.get())));
  values.push_back(Variant(static_cast<IUnknown*>(numbers.get())));
  for (size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(set->SetProperty(BString((L"p" + std::to_wstring(i)).c_str()), values[i]), S_OK) << i;
  }

  const std::string text = Write(set.get());
  EXPECT_NE(text.find("PropertySet"), std::string::npos) << text;
  ComPtr<IUnknown> object;
  ASSERT_EQ(Read(text, &object), S_OK) << text;
  ComPtr<IPropertySet> loaded = QueryAs<IPropertySet>(object.get());
  ASSERT_TRUE(loaded);
  VARIANT_BOOL equal = VARIANT_FALSE;
  ASSERT_EQ(set->IsEqual(loaded.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE) << text;
  for (size_t i = 0; i < values.size(); ++i) {
    Variant read;
    ASSERT_EQ(loaded->GetProperty(BString((L"p" + std::to_wstring(i)).c_str()), &read), S_OK) << i;
    if (i < plain) ExpectSameValue(read, values[i], i);
    EXPECT_EQ(read.vt, values[i].vt) << i;
  }
  Variant absent;
  ASSERT_EQ(loaded->GetProperty(BString((L"p" + std::to_wstring(plain)).c_str()), &absent), S_OK);
  EXPECT_EQ(absent.punkVal, nullptr);
}

TEST_F(XmlFormTest, ObjectArrayNamesItselfByItsElementTypeAndKeepsNullEntries) {
  ComPtr<IArray> array = New<IArray>(CLSID_Array);
  ComPtr<IStringArray> texts = New<IStringArray>(CLSID_StringArray);
  ASSERT_TRUE(array && texts);
  ASSERT_EQ(texts->Add(BString(L"x")), S_OK);
  ASSERT_EQ(array->Add(texts.get()), S_OK);
  ASSERT_EQ(array->Add(nullptr), S_OK);
  ComPtr<IXMLArray> xml = QueryAs<IXMLArray>(array.get());
  ASSERT_EQ(xml->put_ElementTypeName(BString(L"Index")), S_OK);
  ASSERT_EQ(xml->put_ElementNamespace(BString(kNamespace)), S_OK);

  const std::string text = Write(array.get());
  EXPECT_NE(text.find("ArrayOfIndex"), std::string::npos) << text;
  ComPtr<IUnknown> object;
  ASSERT_EQ(Read(text, &object), S_OK) << text;
  ComPtr<IArray> loaded = QueryAs<IArray>(object.get());
  ASSERT_TRUE(loaded);
  LONG count = 0;
  ASSERT_EQ(loaded->get_Count(&count), S_OK);
  ASSERT_EQ(count, 2);
  ComPtr<IUnknown> entry;
  ASSERT_EQ(loaded->get_Element(1, entry.put()), S_OK);
  EXPECT_EQ(entry.get(), nullptr);
  ASSERT_EQ(loaded->get_Element(0, entry.put()), S_OK);
  ComPtr<IStringArray> loadedTexts = QueryAs<IStringArray>(entry.get());
  ASSERT_TRUE(loadedTexts);
  BString first;
  ASSERT_EQ(loadedTexts->get_Element(0, &first), S_OK);
  EXPECT_STREQ(first.get(), L"x");
}

TEST_F(XmlFormTest, IntegerAndTextArrays) {
  ComPtr<ILongArray> numbers = New<ILongArray>(CLSID_LongArray);
  ComPtr<IStringArray> texts = New<IStringArray>(CLSID_StringArray);
  ASSERT_TRUE(numbers && texts);
  for (LONG v : {0, -2147483647 - 1, 2147483647}) ASSERT_EQ(numbers->Add(v), S_OK);
  ASSERT_EQ(texts->Add(nullptr), S_OK);
  ASSERT_EQ(texts->Add(BString(L"")), S_OK);
  ASSERT_EQ(texts->Add(BString(L" spaced <&> ")), S_OK);

  const std::string numbersText = Write(numbers.get());
  EXPECT_NE(numbersText.find("ArrayOfInt"), std::string::npos) << numbersText;
  ComPtr<IUnknown> object;
  ASSERT_EQ(Read(numbersText, &object), S_OK) << numbersText;
  VARIANT_BOOL equal = VARIANT_FALSE;
  ASSERT_EQ(QueryAs<IClone>(numbers.get())->IsEqual(QueryAs<IClone>(object.get()).get(), &equal),
            S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE) << numbersText;

  const std::string textsText = Write(texts.get());
  EXPECT_NE(textsText.find("ArrayOfString"), std::string::npos) << textsText;
  ASSERT_EQ(Read(textsText, &object), S_OK) << textsText;
  ComPtr<IStringArray> loaded = QueryAs<IStringArray>(object.get());
  ASSERT_TRUE(loaded);
  BString text;
  ASSERT_EQ(loaded->get_Element(0, &text), S_OK);
  EXPECT_EQ(text.get(), nullptr);
  ASSERT_EQ(loaded->get_Element(1, &text), S_OK);
  ASSERT_NE(text.get(), nullptr);
  EXPECT_EQ(text.length(), 0u);
  ASSERT_EQ(loaded->get_Element(2, &text), S_OK);
  EXPECT_STREQ(text.get(), L" spaced <&> ");
}

TEST_F(XmlFormTest, MalformedDocumentsGiveErrors) {
  ComPtr<IPropertySet> set = New<IPropertySet>(CLSID_PropertySet);
  ComPtr<ILongArray> numbers = New<ILongArray>(CLSID_LongArray);
  ASSERT_TRUE(set && numbers);
  ASSERT_EQ(set->SetProperty(BString(L"a"), Variant(int32_t{1})), S_OK);
  ASSERT_EQ(set->SetProperty(BString(L"b"), Variant(int32_t{2})), S_OK);
  ASSERT_EQ(numbers->Add(12345), S_OK);
  const std::string setText = Write(set.get());
  const std::string numbersText = Write(numbers.get());
  // The key of the second property, then the whole of its value element, found in the text.
  const size_t secondKey = setText.find(">b<");
  ASSERT_NE(secondKey, std::string::npos) << setText;
  const size_t valueStart = setText.rfind('<', setText.find("Value", secondKey));
  const size_t valueEnd = setText.find("Value>", setText.find("Value", secondKey) + 5) + 6;
  ASSERT_LT(valueStart, valueEnd) << setText;

  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty document", ""},
      {"cut short", setText.substr(0, setText.size() / 2)},
      {"key without a value", setText.substr(0, valueStart) + setText.substr(valueEnd)},
      {"key written twice", Replaced(setText, ">b<", ">A<")},
      {"empty key", Replaced(setText, ">b<", "><")},
      {"integer that is no number", Replaced(numbersText, "12345", "12x45")},
      {"integer out of range", Replaced(numbersText, "12345", "99999999999")},
  };
  for (const auto& [what, text] : cases) {
    ComPtr<IUnknown> object;
    EXPECT_TRUE(FAILED(Read(text, &object))) << what << "\n" << text;
  }
}

}  // namespace
