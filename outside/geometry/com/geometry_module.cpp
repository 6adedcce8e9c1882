// The library's component table, type library and string table.
#include <framework/component_table.h>
#include <framework/module.h>
#include <platform/api.h>

#include "environments.h"
#include "geometry_bag.h"
#include "geometry_object.h"
#include "spatial_reference_object.h"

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

const GUID* const g_typeLibraryId = &LIBID_ovixGeometry;
const wchar_t* const g_typeLibraryName = L"ovixGeometry";

ComponentRecord g_components[] = {
    {&CLSID_Point, L"Point", NewClassFactory<GeometryClass<Kind::Point>>(), {}, 0, FALSE, nullptr, ThreadingBoth, FALSE},
    {&CLSID_Multipoint, L"Multipoint", NewClassFactory<GeometryClass<Kind::Multipoint>>(), {}, 0, FALSE, nullptr,
     ThreadingBoth, FALSE},
    {&CLSID_Polyline, L"Polyline", NewClassFactory<GeometryClass<Kind::Polyline>>(), {}, 0, FALSE, nullptr,
     ThreadingBoth, FALSE},
    {&CLSID_Polygon, L"Polygon", NewClassFactory<GeometryClass<Kind::Polygon>>(), {}, 0, FALSE, nullptr, ThreadingBoth,
     FALSE},
    {&CLSID_Envelope, L"Envelope", NewClassFactory<GeometryClass<Kind::Envelope>>(), {}, 0, FALSE, nullptr,
     ThreadingBoth, FALSE},
    {&CLSID_Line, L"Line", NewClassFactory<GeometryClass<Kind::Polyline, true>>(), {}, 0, FALSE, nullptr, ThreadingBoth,
     FALSE},
    {&CLSID_MultiPatch, L"MultiPatch", NewClassFactory<GeometryClass<Kind::MultiPatch>>(), {}, 0, FALSE, nullptr,
     ThreadingBoth, FALSE},
    {&CLSID_GeometryBag, L"GeometryBag", NewClassFactory<ovix::geometry::GeometryBag>(), {}, 0, FALSE, nullptr,
     ThreadingBoth, FALSE},
    {&CLSID_GeometryEnvironment, L"GeometryEnvironment", NewClassFactory<ovix::geometry::GeometryEnvironment>(), {}, 0,
     FALSE, nullptr, ThreadingBoth, FALSE},
    {&CLSID_GeometryServerImpl, L"GeometryServerImpl", NewClassFactory<ovix::geometry::GeometryServerImpl>(), {}, 0,
     FALSE, nullptr, ThreadingBoth, FALSE},
    {&CLSID_SpatialReferenceEnvironment, L"SpatialReferenceEnvironment",
     NewClassFactory<ovix::geometry::SpatialReferenceEnvironment>(), {}, 0, FALSE, nullptr, ThreadingBoth, FALSE},
    {&CLSID_UnknownCoordinateSystem, L"UnknownCoordinateSystem", NewClassFactory<SpatialReferenceClass>(), {}, 0, FALSE,
     nullptr, ThreadingBoth, FALSE},
    {&CLSID_GeographicCoordinateSystem, L"GeographicCoordinateSystem", NewClassFactory<SpatialReferenceClass>(), {}, 0,
     FALSE, nullptr, ThreadingBoth, FALSE},
    {&CLSID_ProjectedCoordinateSystem, L"ProjectedCoordinateSystem", NewClassFactory<SpatialReferenceClass>(), {}, 0,
     FALSE, nullptr, ThreadingBoth, FALSE},
    {},
};

extern "C" {

OVIX_EXPORT extern const OvixStringEntry ovixStringTable[] = {
    {0, nullptr},
};

// The type library's description; OVIX_GEOMETRY_LIBID is given by the build.
OVIX_EXPORT extern const char ovixTypeLibrary[] =
    "OVIX-TYPELIB 1\nname=ovixGeometry\nguid=" OVIX_GEOMETRY_LIBID "\nversion=1.0\nlcid=0\n";

}  // extern "C"
