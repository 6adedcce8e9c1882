#include "schema_fixture.h"

#include <test_support/persisted_forms.h>

#include "collections/recordkit_collections.h"
#include "fields/class_descriptions.h"
#include "fields/data_types.h"
#include "fields/field.h"
#include "fields/field_set.h"
#include "fields/geometry_def.h"
#include "gridsize/geometry_server.h"
#include "gridsize/grid_size_calculator.h"
#include "indexes/index.h"
#include "indexes/index_set.h"
#include "names/field_checker.h"
#include "names/sql_check.h"
#include "names/sql_dictionary.h"

namespace recordkit {

namespace {

template <class T>
IUnknown* NewFactory() {
  return new ClassFactory<T>();
}

}  // namespace

void SchemaTest::SetUp() {
  for (const char* library : {"ovix_xml", "ovix_objects", "ovix_geometry"}) {
    ASSERT_EQ(test_support::CallLibraryEntry(library, "ovixDllRegisterServer"), S_OK) << library;
  }
  struct Entry {
    const CLSID* clsid;
    IUnknown* factory;
  };
  for (Entry entry : {Entry{&CLSID_Field, NewFactory<Field>()}, Entry{&CLSID_Fields, NewFactory<FieldSet>()},
                      Entry{&CLSID_GeometryDef, NewFactory<GeometryDef>()},
                      Entry{&CLSID_FieldArray, NewFactory<FieldArray>()},
                      Entry{&CLSID_FieldType, NewFactory<FieldType>()}, Entry{&CLSID_Index, NewFactory<Index>()},
                      Entry{&CLSID_IndexType, NewFactory<IndexType>()},
                      Entry{&CLSID_Indexes, NewFactory<IndexSet>()},
                      Entry{&CLSID_SQLCheck, NewFactory<SQLCheck>()},
                      Entry{&CLSID_SQLDictionary, NewFactory<SQLDictionary>()},
                      Entry{&CLSID_FieldChecker, NewFactory<FieldChecker>()},
                      Entry{&CLSID_ObjectClassDescription, NewFactory<ObjectClassDescription>()},
                      Entry{&CLSID_FeatureClassDescription, NewFactory<FeatureClassDescription>()},
                      Entry{&CLSID_GeometryServer, NewFactory<GeometryServer>()},
                      Entry{&CLSID_GridSizeCalculator, NewFactory<GridSizeCalculator>()}}) {
    ComPtr<IUnknown> factory = ComPtr<IUnknown>::Adopt(entry.factory);
    classes_.push_back(std::make_unique<test_support::ProcessClass>(*entry.clsid, factory.get()));
  }
}

void SchemaTest::TearDown() {
  classes_.clear();
  CoFreeUnusedLibraries();
}

std::string SchemaTest::Contents(IStream* stream) { return test_support::StreamContents(stream); }

ComPtr<IStream> SchemaTest::StreamOf(const std::string& bytes) { return test_support::StreamOf(bytes); }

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
  EXPECT_EQ(HandOutNew(new Field(nullptr), field.put()), S_OK);
  EXPECT_EQ(field->put_Name(BString(name)), S_OK);
  EXPECT_EQ(field->put_Type(type), S_OK);
  return field;
}

}  // namespace recordkit
