#include "filter_test_support.h"

#include <platform/errorinfo.h>
#include <test_support/persisted_forms.h>
#include <zyqcore/memory_stream.h>

#include <framework/component_table.h>

namespace recordkit {

void FilterTest::SetUp() {
  // Whatever error information a test then finds on the thread, its own calls left there.
  SetErrorInfo(0, nullptr);
  libraries_ = std::make_unique<test_support::RegisteredLibraries>(
      std::initializer_list<const char*>{"ovix_xml", "ovix_objects", "ovix_geometry"});
  ASSERT_EQ(libraries_->registered(), S_OK);
  classes_ = std::make_unique<test_support::ProcessComponentTable>(g_components);
  ASSERT_EQ(classes_->registered(), S_OK);
}

void FilterTest::TearDown() {
  // Calls that a test makes fail on purpose leave their error information on the thread; it goes
  // with the test, so that no later test meets it.
  SetErrorInfo(0, nullptr);
  classes_.reset();
  libraries_.reset();
}

ComPtr<IGeometry> FilterTest::NewPoint(double x, double y) {
  ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
  EXPECT_EQ(point->put_X(x), S_OK);
  EXPECT_EQ(point->put_Y(y), S_OK);
  return QueryAs<IGeometry>(point.get());
}

ComPtr<IGeometry> FilterTest::NewMultiPatch() { return New<IGeometry>(CLSID_MultiPatch); }

ComPtr<ISpatialReference> FilterTest::NewSpatialReference(LONG code) {
  ComPtr<ISpatialReferenceFactory> factory =
      New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
  ComPtr<IGeographicCoordinateSystem> system;
  EXPECT_EQ(factory->CreateGeographicCoordinateSystem(code, system.put()), S_OK);
  return QueryAs<ISpatialReference>(system.get());
}

ComPtr<IFIDSet> FilterTest::NewIdSet(std::initializer_list<LONG> ids) {
  ComPtr<IFIDSet> set = New<IFIDSet>(CLSID_FIDSet);
  for (LONG id : ids) EXPECT_EQ(set->Add(id), S_OK);
  return set;
}

ComPtr<IXMLFilterDef> FilterTest::NewXmlFilterDef(const wchar_t* field, const wchar_t* expression) {
  ComPtr<IXMLFilterDef> definition = New<IXMLFilterDef>(CLSID_XMLFilterDef);
  EXPECT_EQ(definition->put_FieldName(BString(field)), S_OK);
  EXPECT_EQ(definition->put_Expression(BString(expression)), S_OK);
  return definition;
}

std::string FilterTest::Saved(IUnknown* object, ovixTarvolaVersion release) {
  ComPtr<IObjectStream> stream;
  EXPECT_EQ(CreateMemoryStream(stream.put()), S_OK);
  EXPECT_EQ(stream->put_DocumentVersion(release), S_OK);
  ComPtr<IStream> bytes = QueryAs<IStream>(stream.get());
  EXPECT_EQ(QueryAs<IPersistStream>(object)->Save(bytes.get(), TRUE), S_OK);
  return test_support::StreamContents(bytes.get());
}

HRESULT FilterTest::LoadInto(IUnknown* object, const std::string& bytes) {
  return QueryAs<IPersistStream>(object)->Load(test_support::StreamOf(bytes).get());
}

std::string FilterTest::WriteXml(IUnknown* object, const wchar_t* ns) {
  HRESULT hr = E_FAIL;
  std::string text = test_support::WriteXmlText(object, &hr, {.elementNs = ns});
  EXPECT_EQ(hr, S_OK);
  return text;
}

HRESULT FilterTest::ReadXml(const std::string& text, ComPtr<IUnknown>* object) {
  return test_support::ReadXmlText(text, object);
}

bool FilterTest::Equal(IUnknown* a, IUnknown* b) {
  ComPtr<IClone> ca = QueryAs<IClone>(a), cb = QueryAs<IClone>(b);
  if (!ca || !cb) return false;
  VARIANT_BOOL equal = VARIANT_FALSE;
  return SUCCEEDED(ca->IsEqual(cb.get(), &equal)) && equal == VARIANT_TRUE;
}

}  // namespace recordkit
