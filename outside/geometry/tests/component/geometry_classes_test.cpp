#include <cmath>
#include <vector>

#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

#include "geometry_library.h"

namespace {

class GeometryClasses : public GeometryLibraryTest {
 protected:
  ComPtr<IGeometry> Polyline(std::vector<WKSPoint> points) {
    auto line = Create<IPointCollection>(CLSID_Polyline);
    EXPECT_EQ(line->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    return QueryAs<IGeometry>(line.get());
  }
  ComPtr<IGeometry> Polygon(std::vector<WKSPoint> ring) {
    auto polygon = Create<IPointCollection>(CLSID_Polygon);
    EXPECT_EQ(polygon->AddWKSPoints(static_cast<LONG>(ring.size()), ring.data()), S_OK);
    return QueryAs<IGeometry>(polygon.get());
  }
  ComPtr<IPoint> Point(double x, double y) {
    auto p = Create<IPoint>(CLSID_Point);
    EXPECT_EQ(p->PutCoords(x, y), S_OK);
    return p;
  }
};

TEST_F(GeometryClasses, EachClassHasItsTypeAndInterfaces) {
  struct Case {
    const GUID* clsid;
    ovixGeometryType type;
    const GUID* answers;
    const GUID* refuses;
  };
  const Case cases[] = {
      {&CLSID_Point, ovixGeometryPoint, &IID_IPoint, &IID_IPointCollection},
      {&CLSID_Multipoint, ovixGeometryMultipoint, &IID_IPointCollection, &IID_ICurve},
      {&CLSID_Polyline, ovixGeometryPolyline, &IID_IPolyline6, &IID_IArea},
      {&CLSID_Polygon, ovixGeometryPolygon, &IID_IArea, &IID_IPolyline},
      {&CLSID_Envelope, ovixGeometryEnvelope, &IID_IEnvelope2, &IID_ITopologicalOperator},
      {&CLSID_Line, ovixGeometryLine, &IID_ILine, &IID_IOVIXShape},
      {&CLSID_MultiPatch, ovixGeometryMultiPatch, &IID_IMultiPatch, &IID_IRelationalOperator},
  };
  for (const Case& c : cases) {
    auto g = Create<IGeometry>(*c.clsid);
    ASSERT_TRUE(g);
    ovixGeometryType type = ovixGeometryNull;
    EXPECT_EQ(g->get_GeometryType(&type), S_OK);
    EXPECT_EQ(type, c.type);
    VARIANT_BOOL empty = VARIANT_FALSE;
    EXPECT_EQ(g->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, VARIANT_TRUE);
    ComPtr<IUnknown> yes;
    EXPECT_EQ(g->QueryInterface(*c.answers, yes.put_void()), S_OK) << static_cast<int>(c.type);
    ComPtr<IUnknown> no;
    EXPECT_EQ(g->QueryInterface(*c.refuses, no.put_void()), E_NOINTERFACE)
        << static_cast<int>(c.type);
  }
}

TEST_F(GeometryClasses, ShapeBufferRoundTripAndBadBuffers) {
  ComPtr<IGeometry> line = Polyline({{0, 0}, {10, 0}, {10, 10}});
  auto shape = QueryAs<IOVIXShape2>(line.get());
  LONG size = 0;
  ASSERT_EQ(shape->get_ShapeSizeEx(0x408, &size), S_OK);
  EXPECT_EQ(size, 4 + 32 + 8 + 4 + 3 * 16);
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  LONG small = size - 1;
  EXPECT_EQ(shape->ExportShapeEx(0x408, &small, bytes.data()),
            E_INVALIDARG);  // too small: nothing written
  ASSERT_EQ(shape->ExportShapeEx(0x408, &size, bytes.data()), S_OK);

  auto copy = Create<IOVIXShape2>(CLSID_Polyline);
  LONG length = size;
  ASSERT_EQ(copy->ImportShapeEx(0, &length, bytes.data()), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  ASSERT_EQ(QueryAs<IClone>(line.get())->IsEqual(QueryAs<IClone>(copy.get()).get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);

  LONG truncated = size - 8;
  EXPECT_LT(copy->ImportShapeEx(0, &truncated, bytes.data()), 0);
  LONG count = 0;
  QueryAs<IPointCollection>(copy.get())->get_PointCount(&count);
  EXPECT_EQ(count, 3);  // a failed import leaves the geometry as it was
  auto polygon = Create<IOVIXShape>(CLSID_Polygon);
  LONG whole = size;
  EXPECT_EQ(polygon->ImportShape(&whole, bytes.data()), E_INVALIDARG);  // a polyline is no polygon

  auto factory = Create<IGeometryFactory>(CLSID_GeometryEnvironment);
  ComPtr<IGeometry> made;
  whole = size;
  ASSERT_EQ(factory->CreateGeometryFromShape(&whole, bytes.data(), made.put()), S_OK);
  double length2 = 0;
  QueryAs<ICurve>(made.get())->get_Length(&length2);
  EXPECT_DOUBLE_EQ(length2, 20);
}

TEST_F(GeometryClasses, RelationsTopologyAndTransforms) {
  ComPtr<IGeometry> square = Polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
  auto relation = QueryAs<IRelationalOperator>(square.get());
  ComPtr<IPoint> inside = Point(5, 5);
  ComPtr<IPoint> edge = Point(10, 5);
  VARIANT_BOOL result = VARIANT_FALSE;
  EXPECT_EQ(relation->Contains(QueryAs<IGeometry>(inside.get()).get(), &result), S_OK);
  EXPECT_EQ(result, VARIANT_TRUE);
  EXPECT_EQ(relation->Touches(QueryAs<IGeometry>(edge.get()).get(), &result), S_OK);
  EXPECT_EQ(result, VARIANT_TRUE);
  BString pattern(L"T*****FF*");
  EXPECT_EQ(relation->Relation(QueryAs<IGeometry>(inside.get()).get(), pattern, &result), S_OK);
  EXPECT_EQ(result, VARIANT_TRUE);
  EXPECT_EQ(relation->Contains(nullptr, &result), E_INVALIDARG);

  auto topology = QueryAs<ITopologicalOperator4>(square.get());
  ComPtr<IGeometryCollection> pieces;
  ASSERT_EQ(topology->Cut2(Polyline({{4, -1}, {4, 11}}).get(), pieces.put()), S_OK);
  LONG count = 0;
  pieces->get_GeometryCount(&count);
  ASSERT_EQ(count, 2);
  double total = 0;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IGeometry> piece;
    ASSERT_EQ(pieces->get_Geometry(i, piece.put()), S_OK);
    double area = 0;
    QueryAs<IArea>(piece.get())->get_Area(&area);
    total += area;
  }
  EXPECT_DOUBLE_EQ(total, 100);

  ovixNonSimpleReasonEnum reason = ovixNonSimpleOK;
  VARIANT_BOOL simple = VARIANT_FALSE;
  ComPtr<IGeometry> inside_out = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
  auto check = QueryAs<ITopologicalOperator3>(inside_out.get());
  ASSERT_EQ(check->get_IsSimpleEx(&reason, &simple), S_OK);
  EXPECT_EQ(simple, VARIANT_FALSE);
  EXPECT_EQ(reason, ovixNonSimpleRingOrientation);
  ASSERT_EQ(check->Simplify(), S_OK);
  ASSERT_EQ(check->get_IsSimpleEx(&reason, &simple), S_OK);
  EXPECT_EQ(simple, VARIANT_TRUE);

  auto move = QueryAs<ITransform2D>(square.get());
  auto vector = Create<ILine>(CLSID_Line);
  ASSERT_EQ(vector->PutCoords(Point(0, 0).get(), Point(3, 4).get()), S_OK);
  ASSERT_EQ(move->MoveVector(vector.get()), S_OK);
  ASSERT_EQ(move->Rotate(Point(3, 4).get(), M_PI), S_OK);
  WKSEnvelope box{};
  QueryAs<IGeometry3>(square.get())->QueryWKSEnvelope(&box);
  EXPECT_NEAR(box.XMin, -7, 1e-9);
  EXPECT_NEAR(box.YMax, 4, 1e-9);
  VARIANT_BOOL changed = VARIANT_FALSE;
  auto marker = QueryAs<IGeometry4>(square.get());
  marker->get_GeometryChanged(&changed);
  EXPECT_EQ(changed, VARIANT_TRUE);
  marker->put_GeometryChanged(VARIANT_FALSE);
  marker->get_GeometryChanged(&changed);
  EXPECT_EQ(changed, VARIANT_FALSE);
}

TEST_F(GeometryClasses, PolylineSplitsAtAPoint) {
  ComPtr<IGeometry> line = Polyline({{0, 0}, {10, 0}});
  auto polyline = QueryAs<IPolyline>(line.get());
  VARIANT_BOOL split = VARIANT_FALSE;
  LONG part = -1;
  LONG segment = -1;
  ASSERT_EQ(polyline->SplitAtPoint(Point(4, 0).get(), VARIANT_FALSE, VARIANT_TRUE, &split, &part,
                                   &segment),
            S_OK);
  EXPECT_EQ(split, VARIANT_TRUE);
  EXPECT_EQ(part, 1);
  LONG parts = 0;
  QueryAs<IGeometryCollection>(line.get())->get_GeometryCount(&parts);
  EXPECT_EQ(parts, 2);
  // Off the line and not projected onto it: nothing happens.
  ASSERT_EQ(polyline->SplitAtPoint(Point(2, 3).get(), VARIANT_FALSE, VARIANT_TRUE, &split, &part,
                                   &segment),
            S_OK);
  EXPECT_EQ(split, VARIANT_FALSE);
  auto curve = QueryAs<ICurve>(line.get());
  auto at = Create<IPoint>(CLSID_Point);
  ASSERT_EQ(curve->QueryPointAlong(VARIANT_FALSE, 0.25, VARIANT_TRUE, at.get()), S_OK);
  double x = 0;
  at->get_X(&x);
  EXPECT_DOUBLE_EQ(x, 2.5);
}

TEST_F(GeometryClasses, AProjectedSystemAnswersTheRectangleItsCoordinatesCanReach) {
  auto factory = Create<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
  struct Case {
    LONG code;
    double limit;  // the horizon spans -limit to +limit in both axes
  } cases[] = {{3857, 1e8}, {32633, 1e8}, {2227, 1e8 / 0.3048006096012192}};
  for (const Case& c : cases) {
    ComPtr<IProjectedCoordinateSystem> projected;
    ASSERT_EQ(factory->CreateProjectedCoordinateSystem(c.code, projected.put()), S_OK) << c.code;
    auto horizon = QueryAs<IProjectedCoordinateSystem5>(projected.get());
    ASSERT_TRUE(horizon) << c.code;
    WKSEnvelope box{};
    ASSERT_EQ(horizon->GetHorizon(&box.XMin, &box.YMin, &box.XMax, &box.YMax), S_OK);
    EXPECT_NEAR(box.XMin, -c.limit, c.limit * 1e-12) << c.code;
    EXPECT_NEAR(box.YMin, -c.limit, c.limit * 1e-12) << c.code;
    EXPECT_NEAR(box.XMax, c.limit, c.limit * 1e-12) << c.code;
    EXPECT_NEAR(box.YMax, c.limit, c.limit * 1e-12) << c.code;
    EXPECT_EQ(horizon->GetHorizon(nullptr, &box.YMin, &box.XMax, &box.YMax), E_POINTER);
  }
  ComPtr<IGeographicCoordinateSystem> geographic;
  ASSERT_EQ(factory->CreateGeographicCoordinateSystem(4326, geographic.put()), S_OK);
  EXPECT_FALSE(QueryAs<IProjectedCoordinateSystem5>(geographic.get()));
}

TEST_F(GeometryClasses, SpatialReferencesProjectAndPersist) {
  auto factory = Create<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
  ComPtr<IGeographicCoordinateSystem> geographic;
  ASSERT_EQ(factory->CreateGeographicCoordinateSystem(4326, geographic.put()), S_OK);
  ComPtr<IProjectedCoordinateSystem> utm;
  ASSERT_EQ(factory->CreateProjectedCoordinateSystem(32633, utm.put()), S_OK);
  ComPtr<IProjectedCoordinateSystem> none;
  EXPECT_LT(factory->CreateProjectedCoordinateSystem(4326, none.put()), 0);
  EXPECT_FALSE(none);

  // Text forms round-trip through the factory.
  BString text;
  ASSERT_EQ(utm->ExportToText(&text), S_OK);
  ComPtr<ISpatialReference> again;
  LONG read = 0;
  ASSERT_EQ(factory->CreateSpatialReferenceFromText(text, again.put(), &read), S_OK);
  EXPECT_EQ(read, static_cast<LONG>(text.length()));
  VARIANT_BOOL equal = VARIANT_FALSE;
  ASSERT_EQ(QueryAs<IClone>(utm.get())->IsEqual(QueryAs<IClone>(again.get()).get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  BString gibberish(L"PROJCS[nonsense");
  ComPtr<ISpatialReference> unknown;
  ASSERT_EQ(factory->CreateSpatialReferenceFromText(gibberish, unknown.put(), nullptr), S_OK);
  EXPECT_TRUE(QueryAs<IUnknownCoordinateSystem>(unknown.get()));

  // Defaults: a domain, resolution and tolerance ready to use, high precision.
  VARIANT_BOOL has = VARIANT_FALSE;
  geographic->HasXYPrecision(&has);
  EXPECT_EQ(has, VARIANT_TRUE);
  double tolerance = 0;
  QueryAs<ISpatialReferenceTolerance>(geographic.get())->get_XYTolerance(&tolerance);
  EXPECT_NEAR(tolerance, 8.983e-9, 1e-11);

  ComPtr<IPoint> point = Point(15, 52);
  auto geometry = QueryAs<IGeometry>(point.get());
  ASSERT_EQ(geometry->putref_SpatialReference(geographic.get()), S_OK);
  ASSERT_EQ(geometry->Project(utm.get()), S_OK);
  double x = 0;
  point->get_X(&x);
  EXPECT_NEAR(x, 500000, 1e-3);
  ASSERT_EQ(geometry->Project(geographic.get()), S_OK);
  point->get_X(&x);
  EXPECT_NEAR(x, 15, 1e-9);
  EXPECT_LT(geometry->Project(unknown.get()), 0);

  // Persistence: the point and its spatial reference come back equal.
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
  ASSERT_EQ(QueryAs<IPersistStream>(point.get())->Save(stream.get(), TRUE), S_OK);
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
  auto loaded = Create<IPersistStream>(CLSID_Point);
  ASSERT_EQ(loaded->Load(stream.get()), S_OK);
  ASSERT_EQ(QueryAs<IClone>(point.get())->IsEqual(QueryAs<IClone>(loaded.get()).get(), &equal),
            S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);

  // Saved as an object with its class identifier, a projected reference is created again by it.
  ComPtr<IStream> objects;
  ASSERT_EQ(CreateMemoryStream(objects.put()), S_OK);
  ASSERT_EQ(SaveObject(utm.get(), objects.get(), FALSE), S_OK);
  ASSERT_EQ(objects->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
  ComPtr<IProjectedCoordinateSystem> reloaded;
  ASSERT_EQ(LoadObject(reloaded.put(), IID_IProjectedCoordinateSystem, objects.get()), S_OK);
  LONG code = 0;
  reloaded->get_FactoryCode(&code);
  EXPECT_EQ(code, 32633);

  // A high-precision form keeps the system and refines the grid by the doublings asked for.
  auto control = QueryAs<IControlPrecision2>(utm.get());
  control->put_IsHighPrecision(VARIANT_FALSE);
  ComPtr<ISpatialReference> high;
  ASSERT_EQ(factory->ConstructHighPrecisionSpatialReference(
                QueryAs<ISpatialReference>(utm.get()).get(), 2, -1, -1, high.put()),
            S_OK);
  VARIANT_BOOL isHigh = VARIANT_FALSE;
  QueryAs<IControlPrecision2>(high.get())->get_IsHighPrecision(&isHigh);
  EXPECT_EQ(isHigh, VARIANT_TRUE);
  double fx = 0, fy = 0, units = 0, highUnits = 0;
  utm->GetFalseOriginAndUnits(&fx, &fy, &units);
  high->GetFalseOriginAndUnits(&fx, &fy, &highUnits);
  EXPECT_DOUBLE_EQ(highUnits, units * 4);
  ASSERT_EQ(QueryAs<IClone>(utm.get())->IsEqual(QueryAs<IClone>(high.get()).get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  ASSERT_EQ(utm->IsPrecisionEqual(high.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
  auto compare = QueryAs<ICompareCoordinateSystems>(high.get());
  ASSERT_EQ(compare->CompareCoordinateSystems(QueryAs<ISpatialReference>(utm.get()).get(),
                                              VARIANT_FALSE, &equal),
            S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  ASSERT_EQ(compare->CompareCoordinateSystems(QueryAs<ISpatialReference>(geographic.get()).get(),
                                              VARIANT_FALSE, &equal),
            S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
}

TEST_F(GeometryClasses, AwarenessCopiesAndMeasuresSnap) {
  ComPtr<IGeometry> line = Polyline({{0.123, 0}, {10.456, 0}});
  auto aware = QueryAs<IAttributeAwareness>(line.get());
  ASSERT_EQ(QueryAs<IMAware>(line.get())->put_MAware(VARIANT_TRUE), S_OK);
  LONG mask = 0;
  ASSERT_EQ(aware->get_AttributeAwareness(&mask), S_OK);
  EXPECT_EQ(mask, ovixAttributeM);
  auto other = Create<IAttributeAwareness>(CLSID_Polyline);
  ASSERT_EQ(other->put_AttributeAwareness(mask | ovixAttributeZ), S_OK);
  VARIANT_BOOL z = VARIANT_FALSE;
  QueryAs<IZAware>(other.get())->get_ZAware(&z);
  EXPECT_EQ(z, VARIANT_TRUE);
  EXPECT_EQ(other->put_AttributeAwareness(64), E_INVALIDARG);

  // Made Z-aware without Zs, a shape's Zs are not simple until they are calculated.
  auto zaware = QueryAs<IZAware>(line.get());
  ASSERT_EQ(zaware->put_ZAware(VARIANT_TRUE), S_OK);
  VARIANT_BOOL simple = VARIANT_TRUE;
  zaware->get_ZSimple(&simple);
  EXPECT_EQ(simple, VARIANT_FALSE);
  ASSERT_EQ(QueryAs<IZ>(line.get())->CalculateNonSimpleZs(), S_OK);
  zaware->get_ZSimple(&simple);
  EXPECT_EQ(simple, VARIANT_TRUE);
  VARIANT_BOOL vertical = VARIANT_TRUE;
  ASSERT_EQ(QueryAs<IZ>(line.get())->get_HasVerticalSegments(&vertical), S_OK);
  EXPECT_EQ(vertical, VARIANT_FALSE);
  ComPtr<IPoint> top = Point(10.456, 0);
  QueryAs<IZAware>(top.get())->put_ZAware(VARIANT_TRUE);
  top->put_Z(50);
  ASSERT_EQ(QueryAs<IPointCollection>(line.get())->AddPoint(top.get()), S_OK);
  QueryAs<IZ>(line.get())->get_HasVerticalSegments(&vertical);
  EXPECT_EQ(vertical, VARIANT_TRUE);
  QueryAs<IPointCollection>(line.get())->RemovePoints(2, 1);
  zaware->put_ZAware(VARIANT_FALSE);

  auto points = QueryAs<IPointCollection>(line.get());
  ComPtr<IPoint> first;
  ASSERT_EQ(points->get_Point(0, first.put()), S_OK);
  first->put_M(1.26);
  ASSERT_EQ(points->UpdatePoint(0, first.get()), S_OK);
  auto reference = Create<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ASSERT_EQ(reference->SetMFalseOriginAndUnits(0, 10), S_OK);
  ASSERT_EQ(line->putref_SpatialReference(reference.get()), S_OK);
  ASSERT_EQ(QueryAs<IMSnap>(line.get())->SnapMsToSpatialReference(), S_OK);
  ComPtr<IPoint> snapped;
  ASSERT_EQ(points->get_Point(0, snapped.put()), S_OK);
  double m = 0, x = 0;
  snapped->get_M(&m);
  snapped->get_X(&x);
  EXPECT_NEAR(m, 1.3, 1e-12);
  EXPECT_EQ(x, 0.123);  // only the measures move
}

// An outer object that aggregates the geometry service and answers its interfaces as its own.
class Aggregator final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown) {
      *object = this;
      AddRef();
      return S_OK;
    }
    return inner->QueryInterface(riid, object);
  }
  ULONG AddRef() override { return ++count; }
  ULONG Release() override { return --count; }
  ComPtr<IUnknown> inner;
  ULONG count = 1;
};

TEST_F(GeometryClasses, GeometryServiceAggregatesAndConverts) {
  Aggregator outer;
  ASSERT_EQ(CoCreateInstance(CLSID_GeometryServerImpl, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             outer.inner.put_void()),
            S_OK);
  ComPtr<IGeometryServer2> server;
  ASSERT_EQ(outer.QueryInterface(IID_IGeometryServer2, server.put_void()), S_OK);
  ComPtr<IGeometry> square = Polygon({{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}});
  LONG size = 0;
  ASSERT_EQ(server->GetWkbSize(square.get(), &size), S_OK);
  std::vector<BYTE> wkb(static_cast<size_t>(size));
  ASSERT_EQ(server->GeometryToWkb(square.get(), &size, wkb.data()), S_OK);
  ComPtr<IGeometry> back;
  ASSERT_EQ(server->WkbToGeometry(&size, wkb.data(), back.put()), S_OK);
  double area = 0;
  QueryAs<IArea>(back.get())->get_Area(&area);
  EXPECT_DOUBLE_EQ(area, 4);
  server.reset();
  back.reset();
  EXPECT_EQ(outer.count,
            1u);  // every reference taken through the aggregate went back to the outer object
  outer.inner.reset();
}

TEST_F(GeometryClasses, DamagedStreamsAreRefused) {
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
  const uint32_t lyingLength = 0x3FFFFFFF;
  ULONG written = 0;
  ASSERT_EQ(stream->Write(&lyingLength, sizeof lyingLength, &written), S_OK);
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
  auto polygon = Create<IPersistStream>(CLSID_Polygon);
  EXPECT_LT(polygon->Load(stream.get()), 0);
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
  auto reference = Create<IPersistStream>(CLSID_UnknownCoordinateSystem);
  EXPECT_LT(reference->Load(stream.get()), 0);
}

}  // namespace
