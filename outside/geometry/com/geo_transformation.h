// The geographic transformations that the spatial reference environment makes by number: a name,
// the geographic systems of the two datums, and the value that projections go through.
#pragma once
#include <framework/unknown.h>
#include <interfaces/geometry/transformation.h>

#include "com_support.h"

namespace ovix::geometry {

class GeoTransformationObject : public framework::Unknown,
                                public IGeoTransformation,
                                public IGeoTransformationEngineAccess {
 public:
  explicit GeoTransformationObject(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"GeoTransformation"; }

  const GeoTransformation& Engine() override { return value_; }
  void SetValue(const GeoTransformation& value) { value_ = value; }

  // IGeoTransformation
  HRESULT get_Name(BSTR* name) override;
  HRESULT GetSpatialReferences(ISpatialReference** from, ISpatialReference** to) override;

 private:
  GeoTransformation value_;
};

}  // namespace ovix::geometry
