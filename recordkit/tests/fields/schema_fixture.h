// The fixture of the schema tests: a temporary registry with the XML, value and geometry libraries
// registered by their own entry points, recordkit's schema classes registered in the process, and
// helpers that persist an object to a stream or to XML text and read it back.
#pragma once
#include <gtest/gtest.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_serializer.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <test_support/registry_values.h>
#include <test_support/component_registration.h>
#include <test_support/temp_registry.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

#include <memory>
#include <string>
#include <vector>

#include <framework/class_factory.h>

namespace recordkit {

// The interface I of an object, or null.
template <class I>
ComPtr<I> QueryAs(IUnknown* object) {
  ComPtr<I> out;
  if (object) object->QueryInterface(IidOf<I>(), out.put_void());
  return out;
}

class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  template <class I>
  static ComPtr<I> New(REFCLSID clsid) {
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), object.put_void()),
              S_OK);
    return object;
  }

  // Everything the stream holds, from its start.
  static std::string Contents(IStream* stream);
  static ComPtr<IStream> StreamOf(const std::string& bytes);
  // The object's stream form through IPersistStream::Save.
  static std::string Saved(IUnknown* object);
  // A new object of the class loaded from bytes; `result` receives Load's answer.
  template <class I>
  static ComPtr<I> Loaded(REFCLSID clsid, const std::string& bytes, HRESULT* result) {
    ComPtr<IPersistStream> persist = New<IPersistStream>(clsid);
    *result = persist->Load(StreamOf(bytes).get());
    return QueryAs<I>(persist.get());
  }

  // The object as an XML document; `result` receives WriteObject's answer.
  std::string WriteXml(IUnknown* object, HRESULT* result);
  // The object of a document's root element; answers the first failure.
  HRESULT ReadXml(const std::string& text, ComPtr<IUnknown>* object);

  // True when both objects answer IClone and the first one finds the second equal.
  static bool Equal(IUnknown* a, IUnknown* b);

 private:
  test_support::TempRegistry registry_;
  std::unique_ptr<test_support::ProcessComponentTable> classes_;
};

// A new field with a name and a type.
ComPtr<IFieldEdit> NewField(const wchar_t* name, ovixFieldType type);

}  // namespace recordkit
