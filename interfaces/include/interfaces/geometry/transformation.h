// Transformations of coordinates between coordinate systems, and the geographic transformations
// between the systems of two datums that projections may go through.
#pragma once
#include <ids/geometry/transformation.h>
#include <interfaces/geometry/spatial_reference.h>
#include <platform/api.h>
#include <platform/oleauto.h>
#include <platform/unknown.h>

// A transformation of coordinates; the interface of its kind says between what.
OVIX_INTERFACE_TYPE ITransformation : IUnknown { OVIX_IID(IID_ITransformation); };

// A transformation between the geographic coordinate systems of two datums. Forward it takes
// coordinates of its first system into its second; reverse, back.
OVIX_INTERFACE_TYPE IGeoTransformation : ITransformation {
  OVIX_IID(IID_IGeoTransformation);
  virtual HRESULT get_Name(BSTR * name) = 0;
  // Its first and second systems, as new references.
  virtual HRESULT GetSpatialReferences(ISpatialReference * *from, ISpatialReference * *to) = 0;
};
