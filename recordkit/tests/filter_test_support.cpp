#include "filter_test_support.h"

#include <platform/errorinfo.h>
#include <test_support/persisted_forms.h>
#include <zyqcore/memory_stream.h>

#include <framework/class_factory.h>

#include "collections/recordkit_collections.h"
#include "errors/fdo_error_manager.h"
#include "errors/geodatabase_error.h"
#include "filters/geometry_result_options.h"
#include "filters/query_filter.h"
#include "filters/spatial_filter.h"
#include "filters/xml_filter_def.h"
#include "idsets/fid_set.h"

namespace recordkit {

namespace {

template <class T>
IUnknown* NewFactory() {
  return new ClassFactory<T>();
}

}  // namespace

void FilterTest::SetUp() {
  // Whatever error information a test then finds on the thread, its own calls left there.
  SetErrorInfo(0, nullptr);
  libraries_ = std::make_unique<test_support::RegisteredLibraries>(
      std::initializer_list<const char*>{"ovix_xml", "ovix_objects", "ovix_geometry"});
  ASSERT_EQ(libraries_->registered(), S_OK);
  struct Entry {
    const CLSID* clsid;
    IUnknown* factory;
  };
  for (Entry entry : {Entry{&CLSID_QueryFilter, NewFactory<QueryFilter>()},
                      Entry{&CLSID_SpatialFilter, NewFactory<SpatialFilter>()},
                      Entry{&CLSID_XMLFilterDef, NewFactory<XMLFilterDef>()},
                      Entry{&CLSID_FilterDefs, NewFactory<FilterDefs>()}, Entry{&CLSID_FIDSet, NewFactory<FIDSet>()},
                      Entry{&CLSID_GeometryResultOptions, NewFactory<GeometryResultOptions>()},
                      Entry{&CLSID_FdoErrorManager, NewFactory<FdoErrorManager>()},
                      Entry{&CLSID_GeoDatabaseError, NewFactory<GeoDatabaseError>()}}) {
    ComPtr<IUnknown> factory = ComPtr<IUnknown>::Adopt(entry.factory);
    classes_.push_back(std::make_unique<test_support::ProcessClass>(*entry.clsid, factory.get()));
  }
}

void FilterTest::TearDown() {
  // Calls that a test makes fail on purpose leave their error information on the thread; it goes
  // with the test, so that no later test meets it.
  SetErrorInfo(0, nullptr);
  classes_.clear();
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
  ComPtr<ISpatialReferenceFactory> factory = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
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
