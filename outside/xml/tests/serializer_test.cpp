// Objects written to XML text and read back through the library's writer, reader and serializer.
#include <cmath>
#include <cstring>

#include <zyqcore/xml_namespace.h>

#include "xml_fixture.h"

namespace xml {

namespace {

class SerializerTest : public XmlTest {};

TEST_F(SerializerTest, EveryElementKindRoundTripsThroughXmlText) {
  ComPtr<TestValue> value = NewValue();
  value->hasText = value->hasFlag = value->hasCount = value->hasRatio = value->hasChild = true;
  value->text = BString(L"nul\0inside, <markup> & \\ \r\n", 27);
  value->flag = VARIANT_TRUE;
  value->count = INT32_MIN;
  value->ratio = -1.0 / 3.0;
  ComPtr<TestValue> nested = NewValue();
  nested->hasText = true;
  nested->text = BString(L"");
  nested->hasChild = true;  // an absent object
  value->child = ComPtr<IUnknown>(Unk(nested.get()));

  const std::string text = Write(Unk(value.get()));
  EXPECT_NE(text.find("<TestValue"), std::string::npos) << text;  // named by its type
  ComPtr<IUnknown> object;
  ASSERT_EQ(Read(text, &object), S_OK) << text;
  TestValue* back = AsValue(object.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->elementCount, 5);
  ASSERT_TRUE(back->hasText && back->hasFlag && back->hasCount && back->hasRatio && back->hasChild);
  ASSERT_EQ(back->text.length(), value->text.length());
  EXPECT_EQ(
      std::memcmp(back->text.get(), value->text.get(), value->text.length() * sizeof(wchar_t)), 0);
  EXPECT_EQ(back->flag, VARIANT_TRUE);
  EXPECT_EQ(back->count, INT32_MIN);
  EXPECT_EQ(back->ratio, value->ratio);
  TestValue* backNested = AsValue(back->child.get());
  ASSERT_NE(backNested, nullptr);
  ASSERT_NE(backNested->text.get(), nullptr);  // empty, not null
  EXPECT_EQ(backNested->text.length(), 0u);
  EXPECT_TRUE(backNested->hasChild);
  EXPECT_EQ(backNested->child.get(), nullptr);
}

TEST_F(SerializerTest, NullTextAndAbsentObjectReadBackAsNull) {
  ComPtr<TestValue> value = NewValue();
  value->hasText = value->hasChild = true;
  ComPtr<IUnknown> object;
  ASSERT_EQ(Read(Write(Unk(value.get())), &object), S_OK);
  TestValue* back = AsValue(object.get());
  ASSERT_TRUE(back->hasText && back->hasChild);
  EXPECT_EQ(back->text.get(), nullptr);
  EXPECT_EQ(back->child.get(), nullptr);

  // A null object written at the root reads back as none.
  HRESULT hr = E_FAIL;
  std::string text = Write(nullptr, &hr, L"Nothing");
  ASSERT_EQ(hr, S_OK);
  ComPtr<IUnknown> none;
  ASSERT_EQ(Read(text, &none), S_OK);
  EXPECT_EQ(none.get(), nullptr);
}

TEST_F(SerializerTest, EveryVariantTypeRoundTripsWithItsType) {
  ComPtr<TestValue> inner = NewValue(CLSID_OtherValue, L"OtherValue");
  inner->hasCount = true;
  inner->count = 7;
  SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 4);
  std::memcpy(bytes->pvData, "\0\xFF\x10\x80", 4);
  std::vector<Variant> values;
  auto add = [&](VARTYPE vt, auto set) {
    Variant v;
    v.vt = vt;
    set(v);
    values.push_back(v);
  };
  add(VT_EMPTY, [](VARIANT&) {});
  add(VT_NULL, [](VARIANT&) {});
  add(VT_I1, [](VARIANT& v) { v.cVal = -5; });
  add(VT_UI1, [](VARIANT& v) { v.bVal = 200; });
  add(VT_I2, [](VARIANT& v) { v.iVal = -300; });
  add(VT_UI2, [](VARIANT& v) { v.uiVal = 60000; });
  add(VT_I4, [](VARIANT& v) { v.lVal = 123456789; });
  add(VT_UI4, [](VARIANT& v) { v.ulVal = 4000000000u; });
  add(VT_I8, [](VARIANT& v) { v.llVal = -(1LL << 60); });
  add(VT_UI8, [](VARIANT& v) { v.ullVal = 1ULL << 63; });
  add(VT_INT, [](VARIANT& v) { v.intVal = -1; });
  add(VT_UINT, [](VARIANT& v) { v.uintVal = 1; });
  add(VT_R4, [](VARIANT& v) { v.fltVal = 3.25f; });
  add(VT_R8, [](VARIANT& v) { v.dblVal = 1e-300; });
  add(VT_CY, [](VARIANT& v) { v.cyVal.int64 = 987654321; });
  add(VT_DATE, [](VARIANT& v) { v.date = 45000.75; });
  add(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_FALSE; });
  add(VT_ERROR, [](VARIANT& v) { v.scode = DISP_E_OVERFLOW; });
  add(VT_BSTR, [](VARIANT& v) { v.bstrVal = SysAllocStringLen(L"x\0\x1y", 4); });
  add(VT_BSTR, [](VARIANT& v) { v.bstrVal = SysAllocString(L""); });
  add(VT_BSTR, [](VARIANT& v) { v.bstrVal = nullptr; });
  add(VT_ARRAY | VT_UI1, [&](VARIANT& v) { SafeArrayCopy(bytes, &v.parray); });
  add(VT_UNKNOWN, [](VARIANT& v) { v.punkVal = nullptr; });
  add(VT_UNKNOWN, [&](VARIANT& v) {
    v.punkVal = Unk(inner.get());
    v.punkVal->AddRef();
  });
  SafeArrayDestroy(bytes);

  for (const Variant& v : values) {
    ComPtr<TestValue> value = NewValue();
    value->hasValue = true;
    value->value = v;
    ComPtr<IUnknown> object;
    ASSERT_EQ(Read(Write(Unk(value.get())), &object), S_OK) << v.vt;
    TestValue* back = AsValue(object.get());
    ASSERT_EQ(back->value.vt, v.vt);
    if (v.vt == VT_UNKNOWN && v.punkVal) {
      TestValue* nested = AsValue(back->value.punkVal);
      ASSERT_NE(nested, nullptr);
      EXPECT_EQ(nested->clsid_, CLSID_OtherValue);
      EXPECT_EQ(nested->count, 7);
    } else if (v.vt == VT_BSTR && !v.bstrVal) {
      EXPECT_EQ(back->value.bstrVal, nullptr);
    } else {
      EXPECT_TRUE(back->value == v) << v.vt;
    }
  }
}

TEST_F(SerializerTest, NestedObjectsAreCreatedFromTheRecordedClass) {
  ComPtr<TestValue> value = NewValue();
  ComPtr<TestValue> other = NewValue(CLSID_OtherValue, L"OtherValue");
  other->hasCount = true;
  other->count = 42;
  value->hasChild = true;
  value->child = ComPtr<IUnknown>(Unk(other.get()));
  const std::string text = Write(Unk(value.get()));
  EXPECT_NE(text.find("{7D1C0002-1111-4A4A-9000-000000000002}"), std::string::npos) << text;

  // The reader asks for "TestValue" but gets the class the writer recorded.
  ComPtr<IUnknown> object;
  ASSERT_EQ(Read(text, &object), S_OK);
  TestValue* child = AsValue(AsValue(object.get())->child.get());
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->clsid_, CLSID_OtherValue);
  EXPECT_EQ(child->count, 42);
}

TEST_F(SerializerTest, ObjectWithoutRecordedClassIsFoundByItsRegisteredType) {
  ComPtr<TestValue> anonymous = NewValue(CLSID_AnonymousValue, L"AnonymousValue");
  anonymous->hasCount = true;
  anonymous->count = 3;
  const std::string text = Write(Unk(anonymous.get()));
  EXPECT_EQ(text.find("clsid"), std::string::npos) << text;
  ComPtr<IUnknown> object;
  EXPECT_EQ(Read(text, &object), XML_E_UNKNOWNTYPE);
  EXPECT_EQ(object.get(), nullptr);

  HKEY key = nullptr;
  std::wstring path = std::wstring(L"XMLTypes\\") + kTestNs + L"\\AnonymousValue";
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const wchar_t clsid[] = L"{7D1C0003-1111-4A4A-9000-000000000003}";
  ASSERT_EQ(
      RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid), sizeof(clsid)),
      ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(Read(text, &object), S_OK);
  ASSERT_NE(AsValue(object.get()), nullptr);
  EXPECT_EQ(AsValue(object.get())->count, 3);
}

TEST_F(SerializerTest, FlagsPropertiesAndDocumentNamespaceReachEveryObjectOfThePass) {
  ComPtr<TestValue> first = NewValue();
  first->setFlagOnWrite = true;
  ComPtr<TestValue> later = NewValue();
  first->hasChild = true;
  first->child = ComPtr<IUnknown>(Unk(later.get()));
  ComPtr<IXMLFlags> flags = New<IXMLFlags>(CLSID_XMLFlags);
  ComPtr<IPropertySet> properties = New<IPropertySet>(CLSID_PropertySet);
  Write(Unk(first.get()), nullptr, L"Root", L"urn:test:document", flags.get(), properties.get());
  EXPECT_EQ(later->flagSeen, VARIANT_TRUE);
  EXPECT_EQ(later->documentNs, L"urn:test:document");
  EXPECT_EQ(later->propertiesSeen, properties);
  // Without a namespace the document is in the newest geodatabase namespace.
  Write(Unk(first.get()), nullptr, L"Root");
  EXPECT_EQ(later->documentNs, c_xml_ns_ovix);
  EXPECT_EQ(later->propertiesSeen.get(), nullptr);
  VARIANT_BOOL set = VARIANT_FALSE;
  EXPECT_EQ(flags->GetFlag(BString(L"SeenByLater"), &set), S_OK);  // the caller's flags keep it
  EXPECT_EQ(set, VARIANT_TRUE);
  EXPECT_EQ(flags->GetFlag(BString(L"NeverSet"), &set), S_FALSE);
  EXPECT_EQ(set, VARIANT_FALSE);
}

TEST_F(SerializerTest, ElementsRefuseMisuseWithCodes) {
  ComPtr<TestValue> value = NewValue();
  value->hasText = value->hasCount = true;
  value->text = BString(L"t");
  value->onSerialize = [](IXMLSerializeData* data) {
    LONG index = 0;
    EXPECT_EQ(data->AddString(BString(L"bad name"), nullptr), E_INVALIDARG);
    EXPECT_EQ(data->AddString(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(data->put_TypeName(BString(L"a:b")), E_INVALIDARG);
    EXPECT_EQ(data->Find(BString(L"Text"), &index),
              E_UNEXPECTED);  // a writing element reads nothing
    EXPECT_EQ(data->get_ElementCount(&index), E_UNEXPECTED);
    Variant decimal;
    decimal.vt = VT_DECIMAL;
    EXPECT_EQ(data->AddVariant(BString(L"Decimal"), decimal), DISP_E_BADVARTYPE);
    return S_OK;
  };
  bool readChecked = false;
  TestValue::onDeserialize = [&readChecked](IXMLSerializeData* data) {
    readChecked = true;
    LONG index = 5;
    EXPECT_EQ(data->Find(BString(L"Missing"), &index), S_FALSE);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(data->Find(BString(L"text"), &index), S_FALSE);  // names match exactly
    BString text;
    EXPECT_EQ(data->GetString(2, &text), E_INVALIDARG);
    EXPECT_EQ(data->GetString(-1, &text), E_INVALIDARG);
    EXPECT_EQ(data->GetString(0, nullptr), E_POINTER);
    LONG number = 0;
    EXPECT_EQ(data->GetInteger(0, &number), DISP_E_TYPEMISMATCH);  // "t" is no number
    EXPECT_EQ(data->AddString(BString(L"Late"), nullptr),
              E_UNEXPECTED);  // a reading element writes nothing
    ComPtr<IUnknown> object;
    EXPECT_EQ(data->GetObject(1, nullptr, nullptr, object.put()),
              XML_E_UNKNOWNTYPE);  // an int is no object
    return S_OK;
  };
  ComPtr<IUnknown> object;
  ASSERT_EQ(Read(Write(Unk(value.get())), &object), S_OK);
  EXPECT_TRUE(readChecked);
  // Only the two good elements were written.
  EXPECT_EQ(AsValue(object.get())->elementCount, 2);
}

// An object that holds itself: writing it would never end.
TEST_F(SerializerTest, CyclesAndObjectsThatCannotSerialiseAreRefused) {
  ComPtr<TestValue> loop = NewValue();
  loop->hasChild = true;
  loop->child = ComPtr<IUnknown>(Unk(loop.get()));
  HRESULT hr = S_OK;
  Write(Unk(loop.get()), &hr);
  EXPECT_EQ(hr, XML_E_TOODEEP);
  loop->child = nullptr;  // breaks the cycle so the object goes

  ComPtr<IXMLFlags> plain = New<IXMLFlags>(CLSID_XMLFlags);  // answers no IXMLSerialize
  Write(plain.get(), &hr, L"Flags");
  EXPECT_EQ(hr, E_NOINTERFACE);
  ComPtr<TestValue> holder = NewValue();
  holder->hasChild = true;
  holder->child = ComPtr<IUnknown>(plain.get());
  Write(Unk(holder.get()), &hr);
  EXPECT_EQ(hr, E_NOINTERFACE);
  // Neither a name nor a type to name the root element by.
  Write(nullptr, &hr);
  EXPECT_EQ(hr, E_INVALIDARG);
}

TEST_F(SerializerTest, TruncatedDocumentsFailAtEveryLength) {
  ComPtr<TestValue> value = NewValue();
  value->hasText = value->hasCount = value->hasChild = true;
  value->text = BString(L"abc");
  value->count = 5;
  ComPtr<TestValue> nested = NewValue();
  nested->hasRatio = true;
  nested->ratio = 0.5;
  value->child = ComPtr<IUnknown>(Unk(nested.get()));
  const std::string text = Write(Unk(value.get()));
  for (size_t length = 0; length < text.size(); ++length) {
    ComPtr<IUnknown> object;
    HRESULT hr = Read(text.substr(0, length), &object);
    EXPECT_EQ(hr, XML_E_NOTWELLFORMED) << length;
    EXPECT_EQ(object.get(), nullptr);
  }
}

// Bytes of a real document changed at random (a fixed seed): every read either succeeds with an
// object or fails with a code and no object; the sanitizers watch for anything worse.
TEST_F(SerializerTest, RandomlyCorruptedDocumentsNeverGiveAPartialObject) {
  ComPtr<TestValue> value = NewValue();
  value->hasText = value->hasValue = value->hasChild = true;
  value->text = BString(L"a\0b", 3);
  value->value = Variant(2.5);
  ComPtr<TestValue> nested = NewValue(CLSID_OtherValue, L"OtherValue");
  nested->hasCount = true;
  value->child = ComPtr<IUnknown>(Unk(nested.get()));
  const std::string text = Write(Unk(value.get()));
  const char replacements[] = {'<',  '>',  '/', '&', '\'',   '"',    '=', ':',
                               '\\', '\0', 'x', '9', '\xC3', '\xFF', ' '};
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  int failures = 0;
  for (int round = 0; round < 400; ++round) {
    std::string corrupted = text;
    for (int k = 0, n = 1 + static_cast<int>(next() % 3); k < n; ++k) {
      corrupted[next() % corrupted.size()] = replacements[next() % sizeof(replacements)];
    }
    ComPtr<IUnknown> object;
    HRESULT hr = Read(corrupted, &object);
    if (FAILED(hr)) {
      ++failures;
      EXPECT_EQ(object.get(), nullptr) << corrupted;
    } else {
      EXPECT_NE(object.get(), nullptr) << corrupted;
    }
  }
  EXPECT_GT(failures, 200)
      << failures;  // most changes break the document; the rest may hit text only
}

TEST_F(SerializerTest, CorruptedDocumentsGiveFailureCodes) {
  const std::string head =
      "<TestValue xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
      "xmlns:ovs='urn:ovix:xml:serialization' "
      "xmlns:t='urn:test:values' xmlns:xs='http://www.w3.org/2001/XMLSchema' "
      "xsi:type='t:TestValue' "
      "ovs:clsid='{7D1C0001-1111-4A4A-9000-000000000001}'>";
  std::string deep = head;
  for (int i = 0; i < 300; ++i)
    deep += "<Child ovs:clsid='{7D1C0001-1111-4A4A-9000-000000000001}'>";
  for (int i = 0; i < 300; ++i) deep += "</Child>";
  deep += "</TestValue>";
  struct Case {
    const char* what;
    std::string text;
    HRESULT expected;
  } cases[] = {
      {"integer text", head + "<Count>five</Count></TestValue>", DISP_E_TYPEMISMATCH},
      {"integer range", head + "<Count>2147483648</Count></TestValue>", DISP_E_OVERFLOW},
      {"boolean text", head + "<Flag>maybe</Flag></TestValue>", DISP_E_TYPEMISMATCH},
      {"nil integer", head + "<Count xsi:nil='true'/></TestValue>", DISP_E_TYPEMISMATCH},
      {"typed value", head + "<Value xsi:type='xs:short'>40000</Value></TestValue>",
       DISP_E_OVERFLOW},
      {"base64", head + "<Value xsi:type='xs:base64Binary'>A===</Value></TestValue>",
       DISP_E_TYPEMISMATCH},
      {"text of elements", head + "<Text><x/></Text></TestValue>", DISP_E_TYPEMISMATCH},
      {"class text", head + "<Child ovs:clsid='{not-a-guid}'/></TestValue>", CO_E_CLASSSTRING},
      {"unknown class",
       head + "<Child ovs:clsid='{00000000-0000-0000-0000-00000000ABCD}'/></TestValue>",
       REGDB_E_CLASSNOTREG},
      {"unknown type", head + "<Child xsi:type='t:Nothing'/></TestValue>", XML_E_UNKNOWNTYPE},
      {"escaped text", head + "<Text ovs:escaped='true'>\\zz</Text></TestValue>",
       XML_E_NOTWELLFORMED},
      {"doctype", "<!DOCTYPE TestValue [<!ENTITY a 'b'>]>" + head + "</TestValue>", XML_E_DOCTYPE},
      {"nesting", deep, XML_E_TOODEEP},
  };
  for (const Case& c : cases) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(Read(c.text, &object), c.expected) << c.what;
    EXPECT_EQ(object.get(), nullptr) << c.what;
  }
  ComPtr<IUnknown> object;
  EXPECT_EQ(Read(head + "<Count> 12 </Count></TestValue>", &object), S_OK);  // the control case
  EXPECT_EQ(AsValue(object.get())->count, 12);
}

}  // namespace

}  // namespace xml
