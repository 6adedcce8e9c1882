// The XML library registered by its own ovixDllRegisterServer into a fresh temporary registry,
// small value classes of the tests registered in the process, and helpers that write an object to
// XML text and read one back through the library's writer, reader and serializer.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <interfaces/xml/xml_constants.h>
#include <interfaces/xml/xml_serialize.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <interfaces/xml/xml_serializer.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/windows.h>
#include <test_support/build_paths.h>
#include <test_support/double_unknown.h>
#include <test_support/persisted_forms.h>
#include <test_support/registered_libraries.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/variant.h>
#include <zyqcore/xml_namespace.h>

namespace xml {

// Class identifiers of the test classes.
inline constexpr CLSID CLSID_TestValue = {0x7d1c0001u, 0x1111, 0x4a4a, {0x90, 0, 0, 0, 0, 0, 0, 1}};
inline constexpr CLSID CLSID_OtherValue = {
    0x7d1c0002u, 0x1111, 0x4a4a, {0x90, 0, 0, 0, 0, 0, 0, 2}};
inline constexpr CLSID CLSID_AnonymousValue = {
    0x7d1c0003u, 0x1111, 0x4a4a, {0x90, 0, 0, 0, 0, 0, 0, 3}};
inline constexpr const wchar_t* kTestNs = L"urn:test:values";

// Objects of the test classes alive; every test ends with none.
inline std::atomic<int> g_liveTestObjects{0};

// A value object with one member of each kind the serialize-data object writes. Its Serialize
// writes the members that are set; Deserialize reads back the elements it finds.
class TestValue : public test_support::DoubleUnknown<IXMLSerialize, IPersist> {
 public:
  explicit TestValue(const CLSID& clsid, const wchar_t* typeName)
      : clsid_(clsid), typeName_(typeName) {
    ++g_liveTestObjects;
  }
  ~TestValue() override { --g_liveTestObjects; }

  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = clsid_;
    return S_OK;
  }

  HRESULT Serialize(IXMLSerializeData* data) override {
    if (!data) return E_POINTER;
    HRESULT hr = data->put_TypeName(BString(typeName_));
    if (SUCCEEDED(hr)) hr = data->put_TypeNamespace(BString(kTestNs));
    if (SUCCEEDED(hr) && setFlagOnWrite) hr = data->SetFlag(BString(L"SeenByLater"), VARIANT_TRUE);
    if (SUCCEEDED(hr) && hasText) hr = data->AddString(BString(L"Text"), text.get());
    if (SUCCEEDED(hr) && hasFlag) hr = data->AddBoolean(BString(L"Flag"), flag);
    if (SUCCEEDED(hr) && hasCount) hr = data->AddInteger(BString(L"Count"), count);
    if (SUCCEEDED(hr) && hasRatio) hr = data->AddDouble(BString(L"Ratio"), ratio);
    if (SUCCEEDED(hr) && hasValue) hr = data->AddVariant(BString(L"Value"), value);
    if (SUCCEEDED(hr) && hasChild) hr = data->AddObject(BString(L"Child"), child.get());
    if (SUCCEEDED(hr)) data->GetFlag(BString(L"SeenByLater"), &flagSeen);
    if (SUCCEEDED(hr)) data->get_Properties(propertiesSeen.put());
    if (SUCCEEDED(hr) && onSerialize) hr = onSerialize(data);
    if (SUCCEEDED(hr)) {
      BString ns;
      XmlNamespaceUtil::GetDocumentNamespace(data, &ns);
      documentNs = ns.get() ? ns.get() : L"";
    }
    return hr;
  }

  HRESULT Deserialize(IXMLSerializeData* data) override {
    if (!data) return E_POINTER;
    LONG i = -1;
    HRESULT hr = S_OK;
    if ((hasText = data->Find(BString(L"Text"), &i) == S_OK)) hr = data->GetString(i, &text);
    if (SUCCEEDED(hr) && (hasFlag = data->Find(BString(L"Flag"), &i) == S_OK))
      hr = data->GetBoolean(i, &flag);
    if (SUCCEEDED(hr) && (hasCount = data->Find(BString(L"Count"), &i) == S_OK))
      hr = data->GetInteger(i, &count);
    if (SUCCEEDED(hr) && (hasRatio = data->Find(BString(L"Ratio"), &i) == S_OK))
      hr = data->GetDouble(i, &ratio);
    if (SUCCEEDED(hr) && (hasValue = data->Find(BString(L"Value"), &i) == S_OK)) {
      value.Clear();
      hr = data->GetVariant(i, &value);
    }
    if (SUCCEEDED(hr) && (hasChild = data->Find(BString(L"Child"), &i) == S_OK)) {
      // Asks for this class's own type: the object made is the one the writer recorded.
      hr = data->GetObject(i, BString(kTestNs), BString(L"TestValue"), child.put());
    }
    if (SUCCEEDED(hr)) data->get_ElementCount(&elementCount);
    if (SUCCEEDED(hr) && onDeserialize) hr = onDeserialize(data);
    return hr;
  }

  bool hasText = false, hasFlag = false, hasCount = false, hasRatio = false, hasValue = false,
       hasChild = false;
  BString text;
  VARIANT_BOOL flag = VARIANT_FALSE;
  LONG count = 0;
  double ratio = 0;
  Variant value;
  ComPtr<IUnknown> child;
  bool setFlagOnWrite = false;
  // Extra steps run at the end of Serialize and Deserialize; their failure is the answer. Objects
  // read are made by the factory, so the reading step is one for every object of the class.
  std::function<HRESULT(IXMLSerializeData*)> onSerialize;
  static inline std::function<HRESULT(IXMLSerializeData*)> onDeserialize;
  VARIANT_BOOL flagSeen = VARIANT_FALSE;
  std::wstring documentNs;
  ComPtr<IPropertySet> propertiesSeen;
  LONG elementCount = -1;
  const CLSID clsid_;

 private:
  void* Offered(REFIID riid) override {
    // The anonymous class tells no class identifier.
    if (riid == IID_IPersist && clsid_ == CLSID_AnonymousValue) return nullptr;
    return test_support::InterfaceOf<IXMLSerialize, IPersist>(this, riid);
  }

  const wchar_t* typeName_;
};

// The class factory of one test class, registered in the process for the life of the fixture.
class TestValueFactory final : public IClassFactory {
 public:
  TestValueFactory(const CLSID& clsid, const wchar_t* typeName)
      : clsid_(clsid), typeName_(typeName) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }  // lives in the fixture
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* created = new TestValue(clsid_, typeName_);
    HRESULT hr = created->QueryInterface(riid, object);
    created->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  CLSID clsid_;
  const wchar_t* typeName_;
};

class XmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(libraries_.registered(), S_OK);
    for (auto* factory : {&testFactory_, &otherFactory_, &anonymousFactory_}) {
      CLSID clsid = factory == &testFactory_    ? CLSID_TestValue
                    : factory == &otherFactory_ ? CLSID_OtherValue
                                                : CLSID_AnonymousValue;
      DWORD cookie = 0;
      ASSERT_EQ(
          CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
          S_OK);
      cookies_.push_back(cookie);
    }
  }
  void TearDown() override {
    TestValue::onDeserialize = nullptr;
    for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
    CoFreeUnusedLibraries();
    EXPECT_EQ(g_liveTestObjects.load(), 0);
  }

  template <class I>
  static ComPtr<I> New(REFCLSID clsid) {
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), object.put_void()),
              S_OK);
    return object;
  }

  static ComPtr<TestValue> NewValue(const CLSID& clsid = CLSID_TestValue,
                                    const wchar_t* typeName = L"TestValue") {
    return ComPtr<TestValue>::Adopt(new TestValue(clsid, typeName));
  }

  // Everything the stream holds, from its start.
  static std::string Contents(IStream* stream) { return test_support::StreamContents(stream); }

  static ComPtr<IStream> StreamOf(const std::string& text) { return test_support::StreamOf(text); }

  // The object as an XML document; `result` receives WriteObject's answer.
  std::string Write(IUnknown* object, HRESULT* result = nullptr,
                    const wchar_t* elementName = nullptr, const wchar_t* elementNs = nullptr,
                    IXMLFlags* flags = nullptr, IPropertySet* properties = nullptr) {
    HRESULT hr = E_FAIL;
    std::string text =
        test_support::WriteXmlText(object, &hr, {elementName, elementNs, flags, properties});
    if (result) {
      *result = hr;
    } else {
      EXPECT_EQ(hr, S_OK);
    }
    return text;
  }

  // Reads the object of a document's root element; answers the first failure.
  HRESULT Read(const std::string& text, ComPtr<IUnknown>* object) {
    // A class that cannot be made is reported as such, not only as a failed read.
    New<IXMLReader>(CLSID_XMLReader);
    New<IXMLSerializer>(CLSID_XMLSerializer);
    return test_support::ReadXmlText(text, object);
  }

  // A test object as the IUnknown of its serialisation face.
  static IUnknown* Unk(TestValue* value) { return static_cast<IXMLSerialize*>(value); }

  // The test object behind an interface pointer read back.
  static TestValue* AsValue(IUnknown* object) {
    ComPtr<IXMLSerialize> serialize = QueryAs<IXMLSerialize>(object);
    return static_cast<TestValue*>(serialize.get());
  }

 private:
  // The XML library, and the outside value classes for property sets.
  test_support::RegisteredLibraries libraries_{"ovix_xml", "ovix_objects"};
  TestValueFactory testFactory_{CLSID_TestValue, L"TestValue"};
  TestValueFactory otherFactory_{CLSID_OtherValue, L"OtherValue"};
  TestValueFactory anonymousFactory_{CLSID_AnonymousValue, L"AnonymousValue"};
  std::vector<DWORD> cookies_;
};

}  // namespace xml
