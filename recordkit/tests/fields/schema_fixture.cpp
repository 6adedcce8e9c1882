#include "schema_fixture.h"

#include <test_support/persisted_forms.h>

#include <framework/component_table.h>

#include "fields/field.h"

namespace recordkit {

void SchemaTest::SetUp() {
  for (const char* library : {"ovix_xml", "ovix_objects", "ovix_geometry"}) {
    ASSERT_EQ(test_support::CallLibraryEntry(library, "ovixDllRegisterServer"), S_OK) << library;
  }
  classes_ = std::make_unique<test_support::ProcessComponentTable>(g_components);
  ASSERT_EQ(classes_->registered(), S_OK);
}

void SchemaTest::TearDown() {
  classes_.reset();
  CoFreeUnusedLibraries();
}

std::string SchemaTest::Contents(IStream* stream) { return test_support::StreamContents(stream); }

ComPtr<IStream> SchemaTest::StreamOf(const std::string& bytes) {
  return test_support::StreamOf(bytes);
}

std::string SchemaTest::Saved(IUnknown* object) {
  ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(object);
  ComPtr<IStream> stream;
  EXPECT_EQ(CreateMemoryStream(stream.put()), S_OK);
  EXPECT_EQ(persist->Save(stream.get(), TRUE), S_OK);
  return Contents(stream.get());
}

std::string SchemaTest::WriteXml(IUnknown* object, HRESULT* result) {
  return test_support::WriteXmlText(object, result);
}

HRESULT SchemaTest::ReadXml(const std::string& text, ComPtr<IUnknown>* object) {
  return test_support::ReadXmlText(text, object);
}

bool SchemaTest::Equal(IUnknown* a, IUnknown* b) {
  ComPtr<IClone> ca = QueryAs<IClone>(a), cb = QueryAs<IClone>(b);
  if (!ca || !cb) return false;
  VARIANT_BOOL equal = VARIANT_FALSE;
  return SUCCEEDED(ca->IsEqual(cb.get(), &equal)) && equal == VARIANT_TRUE;
}

ComPtr<IFieldEdit> NewField(const wchar_t* name, ovixFieldType type) {
  ComPtr<IFieldEdit> field;
  EXPECT_EQ(framework::HandOutNew(new Field(nullptr), field.put()), S_OK);
  EXPECT_EQ(field->put_Name(BString(name)), S_OK);
  EXPECT_EQ(field->put_Type(type), S_OK);
  return field;
}

}  // namespace recordkit
