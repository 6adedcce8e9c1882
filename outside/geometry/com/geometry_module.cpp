// The library's component table; the build generates its type library and string table.
#include <framework/component_table.h>

#include "environments.h"
#include "geometry_bag.h"
#include "geometry_object.h"
#include "spatial_reference_object.h"

using namespace framework;

namespace {

using ovix::geometry::GeometryObject;
using ovix::geometry::Kind;

// A geometry class of one kind, constructed by the class factory from its outer object.
template <Kind K, bool Line = false>
class GeometryClass : public GeometryObject {
 public:
  explicit GeometryClass(IUnknown* outer) : GeometryObject(outer, K, Line) {}
};

// A spatial reference created by class identifier (of any of the three kinds) holds an unknown
// coordinate system until a stream gives it one; the class identifiers of geographic and projected
// systems exist so that persisted references can be created again to load themselves.
using SpatialReferenceClass = ovix::geometry::SpatialReferenceObject;

}  // namespace

ComponentRecord g_components[] = {
    ClassRecord<GeometryClass<Kind::Point>>(&CLSID_Point, L"Point").Threading(ThreadingBoth),
    ClassRecord<GeometryClass<Kind::Multipoint>>(&CLSID_Multipoint, L"Multipoint")
        .Threading(ThreadingBoth),
    ClassRecord<GeometryClass<Kind::Polyline>>(&CLSID_Polyline, L"Polyline")
        .Threading(ThreadingBoth),
    ClassRecord<GeometryClass<Kind::Polygon>>(&CLSID_Polygon, L"Polygon").Threading(ThreadingBoth),
    ClassRecord<GeometryClass<Kind::Envelope>>(&CLSID_Envelope, L"Envelope")
        .Threading(ThreadingBoth),
    ClassRecord<GeometryClass<Kind::Polyline, true>>(&CLSID_Line, L"Line").Threading(ThreadingBoth),
    ClassRecord<GeometryClass<Kind::MultiPatch>>(&CLSID_MultiPatch, L"MultiPatch")
        .Threading(ThreadingBoth),
    ClassRecord<ovix::geometry::GeometryBag>(&CLSID_GeometryBag, L"GeometryBag")
        .Threading(ThreadingBoth),
    ClassRecord<ovix::geometry::GeometryEnvironment>(&CLSID_GeometryEnvironment,
                                                     L"GeometryEnvironment")
        .Threading(ThreadingBoth),
    ClassRecord<ovix::geometry::GeometryServerImpl>(&CLSID_GeometryServerImpl,
                                                    L"GeometryServerImpl")
        .Threading(ThreadingBoth),
    ClassRecord<ovix::geometry::SpatialReferenceEnvironment>(&CLSID_SpatialReferenceEnvironment,
                                                             L"SpatialReferenceEnvironment")
        .Threading(ThreadingBoth),
    ClassRecord<SpatialReferenceClass>(&CLSID_UnknownCoordinateSystem, L"UnknownCoordinateSystem")
        .Threading(ThreadingBoth),
    ClassRecord<SpatialReferenceClass>(&CLSID_GeographicCoordinateSystem,
                                       L"GeographicCoordinateSystem")
        .Threading(ThreadingBoth),
    ClassRecord<SpatialReferenceClass>(&CLSID_ProjectedCoordinateSystem,
                                       L"ProjectedCoordinateSystem")
        .Threading(ThreadingBoth),
    {},
};
