// The fixture of the filter tests: a temporary registry with the XML, value and geometry libraries
// registered by their own entry points, recordkit's component table registered in the process (the
// filter classes, the classes they embed and the error manager, so that chained errors reach the
// thread), and helpers that build shapes, references and ID sets and persist objects.
#pragma once
#include <gtest/gtest.h>
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/xml_filter_def.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/geometry/spatial_reference.h>
#include <interfaces/system/clone.h>
#include <interfaces/system/tarvola_version.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <test_support/component_registration.h>
#include <test_support/registered_libraries.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace recordkit {

class FilterTest : public ::testing::Test {
 public:
  template <class I>
  static ComPtr<I> New(REFCLSID clsid) {
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), object.put_void()),
              S_OK);
    return object;
  }
  static ComPtr<IQueryFilter> NewQueryFilter() { return New<IQueryFilter>(CLSID_QueryFilter); }
  static ComPtr<ISpatialFilter> NewSpatialFilter() {
    return New<ISpatialFilter>(CLSID_SpatialFilter);
  }

  // A point at (x, y); a multipatch, which offers no relational operator.
  static ComPtr<IGeometry> NewPoint(double x, double y);
  static ComPtr<IGeometry> NewMultiPatch();
  // The geographic coordinate system of a code (4326, 4269 ...).
  static ComPtr<ISpatialReference> NewSpatialReference(LONG code);
  static ComPtr<IFIDSet> NewIdSet(std::initializer_list<LONG> ids);
  static ComPtr<IXMLFilterDef> NewXmlFilterDef(const wchar_t* field, const wchar_t* expression);

  // The object's stream form written for a document release.
  static std::string Saved(IUnknown* object,
                           ovixTarvolaVersion release = ovixTarvolaVersionCurrent);
  // Loads bytes into the object; Load's answer.
  static HRESULT LoadInto(IUnknown* object, const std::string& bytes);
  // The object as an XML document in a namespace (the newest one for null).
  static std::string WriteXml(IUnknown* object, const wchar_t* ns = nullptr);
  // The object of a document's root element; the first failure.
  static HRESULT ReadXml(const std::string& text, ComPtr<IUnknown>* object);

  // The answer of IClone::IsEqual between two objects.
  static bool Equal(IUnknown* a, IUnknown* b);
  static std::wstring Text(BSTR text) {
    return text ? std::wstring(text, SysStringLen(text)) : L"<null>";
  }

 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  std::unique_ptr<test_support::RegisteredLibraries> libraries_;
  std::unique_ptr<test_support::ProcessComponentTable> classes_;
};

}  // namespace recordkit
