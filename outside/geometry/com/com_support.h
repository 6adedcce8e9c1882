// What the component classes share: turning engine failures into result codes, the library's
// private access to the values behind its objects, and reading those values from another object.
#pragma once
#include <ids/geometry/library.h>
#include <interfaces/geometry/operators.h>
#include <interfaces/geometry/shape.h>
#include <interfaces/geometry/transformation.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <platform/stream.h>

#include <optional>
#include <vector>

#include <geometry/geometry.h>
#include <geometry/spatial_reference.h>

namespace ovix::geometry {

inline constexpr HRESULT kInvalidData = HRESULT_FROM_WIN32(13);  // ERROR_INVALID_DATA

HRESULT ToHResult(Errc code);

// The `otherwise` of the platform guard around this library's methods: the code of an engine
// failure, E_FAIL for anything else. Helper code ends a method with another object's failure by
// throwing that HRESULT.
HRESULT GeometryFailure() noexcept;

inline VARIANT_BOOL VB(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// The value behind one of this library's geometries.
OVIX_INTERFACE_TYPE IGeometryEngineAccess : IUnknown {
  OVIX_IID(IID_IGeometryEngineAccess);
  virtual Geometry& Engine() = 0;
  // Call after changing the value through Engine().
  virtual void Changed() = 0;
};

// The value behind one of this library's spatial references.
OVIX_INTERFACE_TYPE ISpatialReferenceEngineAccess : IUnknown {
  OVIX_IID(IID_ISpatialReferenceEngineAccess);
  virtual SpatialReference& Engine() = 0;
};

// The value behind one of this library's geographic transformations.
OVIX_INTERFACE_TYPE IGeoTransformationEngineAccess : IUnknown {
  OVIX_IID(IID_IGeoTransformationEngineAccess);
  virtual const GeoTransformation& Engine() = 0;
};

// The value of any geometry: this library's directly, another's through its shape buffer. Throws
// InvalidArgument for a null pointer or an object that offers neither.
Geometry GeometryValueOf(IUnknown* geometry);
// The value of a spatial reference; null for a null pointer; throws InvalidArgument for a
// reference that is not this library's.
const SpatialReference* SpatialReferenceValueOf(ISpatialReference* reference);

// VARIANT_TRUE when the two pointers reach the same object (the same IUnknown identity).
HRESULT SameObject(IUnknown* a, IUnknown* b, VARIANT_BOOL* same);

// Writes and reads a length-prefixed block of bytes on a stream; a block longer than the limit
// is refused before anything is allocated.
HRESULT WriteBlock(IStream* stream, const std::vector<uint8_t>& bytes);
HRESULT ReadBlock(IStream* stream, std::vector<uint8_t>* bytes);

// New objects of this library, handed out with one reference.
HRESULT NewGeometry(const Geometry& value, ISpatialReference* reference, bool line,
                    IGeometry** out);
HRESULT NewSpatialReference(const SpatialReference& value, ISpatialReference** out);
HRESULT NewGeoTransformation(const GeoTransformation& value, IGeoTransformation** out);

}  // namespace ovix::geometry
