// The part every cursor shares: the output spatial reference its shapes are projected to, and the
// spatial filter its rows must pass, tested with the geometry library's relational operators.
#pragma once
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/geometry/spatial_reference.h>
#include <platform/api.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>

namespace recordkitlib {

class OVIX_EXPORT CursorBase {
 public:
  // The filter's output spatial reference for the shape field of that name (none when the filter
  // names none).
  HRESULT SetupSpatialReference(IQueryFilter* filter, const wchar_t* shapeFieldName);
  ISpatialReference* OutputSpatialReference() const { return outputReference_.get(); }

  // Keeps the query shape and relation of a spatial filter; a filter without a query shape, or that
  // is no spatial filter, keeps none. With `exactTest` false the shapes are not tested.
  HRESULT SetupSpatialFilter(IQueryFilter* filter, bool exactTest);
  bool HasSpatialFilter() const { return hasSpatialFilter_; }

  // Whether a shape meets the kept relation with the query shape; true when no spatial filter is
  // kept. A missing or empty shape, or a relation the operators cannot answer, does not pass.
  bool ShapePassesFilter(IGeometry* shape) const;

 private:
  ComPtr<ISpatialReference> outputReference_;
  ComPtr<IGeometry> queryShape_;
  ovixSpatialRelEnum relation_ = ovixSpatialRelUndefined;
  BString relationPattern_;
  bool hasSpatialFilter_ = false;
  bool exactTest_ = true;
};

}  // namespace recordkitlib
