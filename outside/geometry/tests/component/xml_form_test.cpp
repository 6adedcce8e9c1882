// The XML forms of spatial references and geometries, written into a real XML text by the
// serialisation library and read back from it.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_constants.h>
#include <interfaces/xml/xml_flags.h>
#include <platform/bstring.h>
#include <test_support/persisted_forms.h>

#include "geometry_library.h"

namespace {

class GeometryXml : public GeometryLibraryTest {
 protected:
  GeometryXml() : libraries_{"ovix_geometry", "ovix_xml"} {}
  void SetUp() override { ASSERT_EQ(libraries_.registered(), S_OK); }

  std::string Write(IUnknown* object) {
    HRESULT hr = E_FAIL;
    std::string text = test_support::WriteXmlText(object, &hr);
    EXPECT_EQ(hr, S_OK);
    return text;
  }

  // The document with the serializer flag that leaves spatial references out.
  std::string WriteWithoutReferences(IUnknown* object) {
    auto writer = Create<IXMLWriter>(CLSID_XMLWriter);
    auto serializer = Create<IXMLSerializer>(CLSID_XMLSerializer);
    auto flags = Create<IXMLFlags>(CLSID_XMLFlags);
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateMemoryStream(stream.put()), S_OK);
    if (!writer || !serializer || !flags || !stream) return {};
    EXPECT_EQ(flags->SetFlag(c_bstr_xml_serialize_NoSpatialReference, VARIANT_TRUE), S_OK);
    EXPECT_EQ(writer->WriteTo(stream.get()), S_OK);
    EXPECT_EQ(serializer->WriteObject(writer.get(), nullptr, flags.get(), nullptr, nullptr, object),
              S_OK);
    EXPECT_EQ(writer->Close(), S_OK);
    return test_support::StreamContents(stream.get());
  }

  template <class I>
  ComPtr<I> Read(const std::string& text) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(test_support::ReadXmlText(text, &object), S_OK) << text;
    return QueryAs<I>(object.get());
  }

  ComPtr<ISpatialReference> Reference(LONG code) {
    auto factory = Create<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
    ComPtr<ISpatialReference> reference;
    EXPECT_EQ(factory->CreateSpatialReference(code, reference.put()), S_OK) << code;
    return reference;
  }

  // A reference whose every precision and tolerance differs from the defaults.
  ComPtr<ISpatialReference> TunedReference(LONG code) {
    ComPtr<ISpatialReference> reference =
        code ? Reference(code) : Create<ISpatialReference>(CLSID_UnknownCoordinateSystem);
    EXPECT_EQ(QueryAs<IControlPrecision2>(reference.get())->put_IsHighPrecision(VARIANT_FALSE),
              S_OK);
    EXPECT_EQ(reference->SetFalseOriginAndUnits(-1234.5, 987.25, 1000.0), S_OK);
    EXPECT_EQ(reference->SetZFalseOriginAndUnits(-50.5, 250.0), S_OK);
    EXPECT_EQ(reference->SetMFalseOriginAndUnits(-7.0, 3.0), S_OK);
    auto tolerance = QueryAs<ISpatialReferenceTolerance>(reference.get());
    EXPECT_EQ(tolerance->put_XYTolerance(0.0123), S_OK);
    EXPECT_EQ(tolerance->put_ZTolerance(0.5), S_OK);
    EXPECT_EQ(tolerance->put_MTolerance(1.0 / 3.0), S_OK);
    return reference;
  }

  test_support::RegisteredLibraries libraries_;
};

// Both references name the same system with the same precision, tolerances and registry number.
void ExpectSameReference(ISpatialReference* expected, ISpatialReference* actual) {
  ASSERT_TRUE(expected && actual);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(QueryAs<IClone>(expected)->IsEqual(QueryAs<IClone>(actual).get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  equal = VARIANT_FALSE;
  EXPECT_EQ(expected->IsPrecisionEqual(actual, &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  CLSID a = GUID_NULL;
  CLSID b = GUID_NULL;
  QueryAs<IPersist>(expected)->GetClassID(&a);
  QueryAs<IPersist>(actual)->GetClassID(&b);
  EXPECT_EQ(a, b);
  LONG codeA = -1;
  LONG codeB = -2;
  expected->get_FactoryCode(&codeA);
  actual->get_FactoryCode(&codeB);
  EXPECT_EQ(codeA, codeB);
  auto ta = QueryAs<ISpatialReferenceTolerance>(expected);
  auto tb = QueryAs<ISpatialReferenceTolerance>(actual);
  double x = 0;
  double y = 1;
  ta->get_XYTolerance(&x);
  tb->get_XYTolerance(&y);
  EXPECT_EQ(x, y);
  ta->get_ZTolerance(&x);
  tb->get_ZTolerance(&y);
  EXPECT_EQ(x, y);
  ta->get_MTolerance(&x);
  tb->get_MTolerance(&y);
  EXPECT_EQ(x, y);
}

void ExpectEqualClones(IUnknown* expected, IUnknown* actual) {
  ASSERT_TRUE(expected && actual);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(QueryAs<IClone>(expected)->IsEqual(QueryAs<IClone>(actual).get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
}

// The text with the first occurrence of `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from << " in " << text;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The text of the first element of that name, between its tags.
std::string ElementText(const std::string& text, const std::string& name) {
  size_t open = text.find("<" + name);
  size_t start = text.find('>', open);
  size_t end = text.find("</" + name + ">", start);
  EXPECT_NE(open, std::string::npos) << name;
  if (open == std::string::npos || end == std::string::npos) return {};
  return text.substr(start + 1, end - start - 1);
}

TEST_F(GeometryXml, SpatialReferencesOfEveryKindRoundTrip) {
  struct Case {
    const char* what;
    LONG code;
    bool tuned;
    const GUID* kindInterface;
  };
  const Case cases[] = {
      {"unknown, defaults", 0, false, &IID_IUnknownCoordinateSystem},
      {"unknown, tuned", 0, true, &IID_IUnknownCoordinateSystem},
      {"geographic", 4326, false, &IID_IGeographicCoordinateSystem},
      {"geographic, tuned", 4326, true, &IID_IGeographicCoordinateSystem},
      {"projected, tuned", 32633, true, &IID_IProjectedCoordinateSystem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<ISpatialReference> original =
        c.tuned ? TunedReference(c.code)
                : (c.code ? Reference(c.code)
                          : Create<ISpatialReference>(CLSID_UnknownCoordinateSystem));
    const std::string text = Write(original.get());
    ComPtr<ISpatialReference> read = Read<ISpatialReference>(text);
    ExpectSameReference(original.get(), read.get());
    ComPtr<IUnknown> kind;
    EXPECT_EQ(read->QueryInterface(*c.kindInterface, kind.put_void()), S_OK);
    VARIANT_BOOL high = VARIANT_TRUE;
    QueryAs<IControlPrecision2>(read.get())->get_IsHighPrecision(&high);
    EXPECT_EQ(high, c.tuned ? VARIANT_FALSE : VARIANT_TRUE);
  }
}

TEST_F(GeometryXml, MissingSpatialReferenceElementsKeepTheNewObjectsValues) {
  ComPtr<ISpatialReference> original = TunedReference(4326);
  std::string text = Write(original.get());
  // Without the Z precision and the XY tolerance the read object keeps its own defaults for them.
  for (const char* name : {"ZOrigin", "ZScale", "XYTolerance"}) {
    std::string element = "<" + std::string(name);
    size_t open = text.find(element);
    size_t close = text.find("</" + std::string(name) + ">", open);
    ASSERT_NE(close, std::string::npos) << name;
    text.erase(open, close + std::string(name).size() + 3 - open);
  }
  ComPtr<ISpatialReference> read = Read<ISpatialReference>(text);
  // The reader makes the object by its class identifier, which starts as an unknown system.
  auto fresh = Create<ISpatialReference>(CLSID_GeographicCoordinateSystem);
  ASSERT_TRUE(read && fresh);
  double originRead = 0, unitsRead = 0, originFresh = 1, unitsFresh = 1;
  read->GetZFalseOriginAndUnits(&originRead, &unitsRead);
  fresh->GetZFalseOriginAndUnits(&originFresh, &unitsFresh);
  EXPECT_EQ(originRead, originFresh);
  EXPECT_EQ(unitsRead, unitsFresh);
  double tRead = 0, tFresh = 1;
  QueryAs<ISpatialReferenceTolerance>(read.get())->get_XYTolerance(&tRead);
  QueryAs<ISpatialReferenceTolerance>(fresh.get())->get_XYTolerance(&tFresh);
  EXPECT_EQ(tRead, tFresh);
  // What was present was read.
  double falseX = 0, falseY = 0, xyUnits = 0;
  ASSERT_EQ(read->GetFalseOriginAndUnits(&falseX, &falseY, &xyUnits), S_OK);
  EXPECT_EQ(falseX, -1234.5);
  EXPECT_EQ(falseY, 987.25);
  EXPECT_EQ(xyUnits, 1000.0);
}

TEST_F(GeometryXml, DamagedSpatialReferencesAreRefused) {
  const std::string text = Write(TunedReference(32633).get());
  const std::string scale = ElementText(text, "XYScale");
  const std::string wkt = ElementText(text, "WKT");
  struct Case {
    const char* what;
    std::string from;
    std::string to;
  };
  const Case cases[] = {
      {"units of zero", ">" + scale + "<", ">0<"},
      {"negative units", ">" + scale + "<", ">-5<"},
      {"units that are no number", ">" + scale + "<", ">many<"},
      {"an infinite tolerance", ">" + ElementText(text, "ZTolerance") + "<", ">INF<"},
      {"text that names no system", ">" + wkt + "<", ">not a coordinate system<"},
  };
  for (const Case& c : cases) {
    ComPtr<IUnknown> object;
    EXPECT_LT(test_support::ReadXmlText(Replaced(text, c.from, c.to), &object), 0) << c.what;
    EXPECT_FALSE(object) << c.what;
  }
}

TEST_F(GeometryXml, GeometriesOfEveryKindRoundTripWithTheirReference) {
  ComPtr<ISpatialReference> reference = TunedReference(32633);
  auto withZ = [&](ComPtr<IGeometry> g) {
    EXPECT_EQ(QueryAs<IZAware>(g.get())->put_ZAware(VARIANT_TRUE), S_OK);
    EXPECT_EQ(QueryAs<IZ>(g.get())->SetConstantZ(12.5), S_OK);
    return g;
  };
  auto path = [&](REFCLSID clsid, std::vector<std::vector<WKSPoint>> parts) {
    auto g = Create<IGeometryCollection>(clsid);
    for (auto& part : parts) {
      auto piece = Create<IPointCollection>(clsid);
      EXPECT_EQ(piece->AddWKSPoints(static_cast<LONG>(part.size()), part.data()), S_OK);
      EXPECT_EQ(g->AddGeometry(QueryAs<IGeometry>(piece.get()).get()), S_OK);
    }
    return QueryAs<IGeometry>(g.get());
  };
  const std::vector<WKSPoint> square{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  const std::vector<WKSPoint> hole{{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};

  struct Case {
    const char* what;
    std::function<ComPtr<IGeometry>()> make;
  };
  const std::vector<Case> cases = {
      {"point with z, m and ID",
       [&] {
         auto p = Create<IPoint>(CLSID_Point);
         p->PutCoords(1.0 / 3.0, -2e-9);
         QueryAs<IZAware>(p.get())->put_ZAware(VARIANT_TRUE);
         QueryAs<IMAware>(p.get())->put_MAware(VARIANT_TRUE);
         QueryAs<IPointIDAware>(p.get())->put_PointIDAware(VARIANT_TRUE);
         p->put_Z(4.25);
         p->put_M(NAN);
         p->put_ID(77);
         return QueryAs<IGeometry>(p.get());
       }},
      {"empty point", [&] { return Create<IGeometry>(CLSID_Point); }},
      {"multipoint",
       [&] {
         auto m = Create<IPointCollection>(CLSID_Multipoint);
         WKSPoint points[] = {{1, 2}, {3, 4}, {1e15, -1e-15}};
         m->AddWKSPoints(3, points);
         return QueryAs<IGeometry>(m.get());
       }},
      {"polyline of two parts",
       [&] {
         return path(CLSID_Polyline, {{{0, 0}, {5, 5}}, {{6, 6}, {7, 8}, {9, 9}}});
       }},
      {"polygon with a hole, z-aware",
       [&] {
         return withZ(path(CLSID_Polygon, {square, hole}));
       }},
      {"envelope",
       [&] {
         auto e = Create<IEnvelope>(CLSID_Envelope);
         e->PutCoords(-1.5, -2.5, 3.5, 4.5);
         return QueryAs<IGeometry>(e.get());
       }},
      {"empty envelope", [&] { return Create<IGeometry>(CLSID_Envelope); }},
      {"multipatch", [&] { return withZ(path(CLSID_MultiPatch, {square})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometry> original = c.make();
    ASSERT_TRUE(original);
    ASSERT_EQ(original->putref_SpatialReference(reference.get()), S_OK);
    ComPtr<IGeometry> read = Read<IGeometry>(Write(original.get()));
    ExpectEqualClones(original.get(), read.get());
    ComPtr<ISpatialReference> readReference;
    ASSERT_EQ(read->get_SpatialReference(readReference.put()), S_OK);
    ExpectSameReference(reference.get(), readReference.get());
  }
}

TEST_F(GeometryXml, GeometryBagKeepsItsMembersAndReferences) {
  ComPtr<ISpatialReference> bagReference = Reference(4326);
  ComPtr<ISpatialReference> memberReference = TunedReference(32633);
  auto bag = Create<IGeometryCollection>(CLSID_GeometryBag);
  auto point = Create<IPoint>(CLSID_Point);
  point->PutCoords(3, 4);
  point->putref_SpatialReference(memberReference.get());
  auto envelope = Create<IEnvelope>(CLSID_Envelope);
  envelope->PutCoords(0, 0, 1, 1);
  ASSERT_EQ(bag->AddGeometry(QueryAs<IGeometry>(point.get()).get()), S_OK);
  ASSERT_EQ(bag->AddGeometry(QueryAs<IGeometry>(envelope.get()).get()), S_OK);
  ASSERT_EQ(QueryAs<IGeometry>(bag.get())->putref_SpatialReference(bagReference.get()), S_OK);

  ComPtr<IGeometryCollection> read = Read<IGeometryCollection>(Write(bag.get()));
  ASSERT_TRUE(read);
  LONG count = 0;
  ASSERT_EQ(read->get_GeometryCount(&count), S_OK);
  ASSERT_EQ(count, 2);
  ComPtr<IGeometry> first;
  ComPtr<IGeometry> second;
  ASSERT_EQ(read->get_Geometry(0, first.put()), S_OK);
  ASSERT_EQ(read->get_Geometry(1, second.put()), S_OK);
  ExpectEqualClones(point.get(), first.get());
  ExpectEqualClones(envelope.get(), second.get());
  ComPtr<ISpatialReference> readReference;
  ASSERT_EQ(QueryAs<IGeometry>(read.get())->get_SpatialReference(readReference.put()), S_OK);
  ExpectSameReference(bagReference.get(), readReference.get());

  // An empty bag stays empty.
  ComPtr<IGeometryCollection> empty =
      Read<IGeometryCollection>(Write(Create<IGeometry>(CLSID_GeometryBag).get()));
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty->get_GeometryCount(&count), S_OK);
  EXPECT_EQ(count, 0);
}

TEST_F(GeometryXml, NoSpatialReferenceFlagLeavesReferencesOut) {
  auto point = Create<IPoint>(CLSID_Point);
  point->PutCoords(1, 2);
  point->putref_SpatialReference(Reference(4326).get());
  const std::string text = WriteWithoutReferences(point.get());
  EXPECT_EQ(text.find("SpatialReference"), std::string::npos) << text;
  ComPtr<IGeometry> read = Read<IGeometry>(text);
  ASSERT_TRUE(read);
  ComPtr<ISpatialReference> reference;
  EXPECT_EQ(read->get_SpatialReference(reference.put()), S_OK);
  EXPECT_FALSE(reference);
  double x = 0, y = 0;
  ASSERT_EQ(QueryAs<IPoint>(read.get())->QueryCoords(&x, &y), S_OK);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
}

TEST_F(GeometryXml, DamagedGeometriesAreRefused) {
  auto polygon = Create<IPointCollection>(CLSID_Polygon);
  WKSPoint ring[] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}};
  polygon->AddWKSPoints(4, ring);
  QueryAs<IGeometry>(polygon.get())->putref_SpatialReference(Reference(4326).get());
  const std::string text = Write(polygon.get());
  const std::string bytes = ElementText(text, "Bytes");
  // The class identifier recorded on the first element of a document.
  auto clsidOf = [](const std::string& document) {
    size_t at = document.find("ovs:clsid=\"");
    return at == std::string::npos ? std::string()
                                   : document.substr(at, document.find('}', at) - at);
  };
  const std::string reference = text.substr(text.find("<SpatialReference"));
  auto point = Create<IPoint>(CLSID_Point);
  point->PutCoords(1, 2);
  const std::string pointBytes = ElementText(Write(point.get()), "Bytes");

  auto bag = Create<IGeometryCollection>(CLSID_GeometryBag);
  bag->AddGeometry(QueryAs<IGeometry>(point.get()).get());
  const std::string bagText = Write(bag.get());

  struct Case {
    const char* what;
    std::string document;
  };
  const Case cases[] = {
      {"bytes that are no base64", Replaced(text, bytes, "%%%")},
      {"bytes cut short", Replaced(text, bytes, bytes.substr(0, bytes.size() / 2 / 4 * 4))},
      {"a point's bytes in a polygon", Replaced(text, bytes, pointBytes)},
      {"a spatial reference that is a geometry", Replaced(text, clsidOf(reference), clsidOf(text))},
      {"a bag counting more members than it holds",
       Replaced(bagText, ">1</GeometryCount>", ">2</GeometryCount>")},
      {"a bag with a negative count",
       Replaced(bagText, ">1</GeometryCount>", ">-1</GeometryCount>")},
  };
  for (const Case& c : cases) {
    ComPtr<IUnknown> object;
    EXPECT_LT(test_support::ReadXmlText(c.document, &object), 0) << c.what << "\n" << c.document;
    EXPECT_FALSE(object) << c.what;
  }
}

}  // namespace
