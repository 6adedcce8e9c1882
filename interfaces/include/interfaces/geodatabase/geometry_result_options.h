// How a producer of query results shapes the geometries it hands back (densified, generalized),
// and the release check of objects that can be written into older documents.
#pragma once
#include <ids/geodatabase/geometry_result_options.h>
#include <interfaces/system/tarvola_version.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IGeometryResultOptions : IUnknown {
  OVIX_IID(IID_IGeometryResultOptions);
  virtual HRESULT get_DensifyGeometries(VARIANT_BOOL * densify) = 0;
  virtual HRESULT put_DensifyGeometries(VARIANT_BOOL densify) = 0;
  virtual HRESULT get_MaximumSegmentLength(DOUBLE * length) = 0;
  virtual HRESULT put_MaximumSegmentLength(DOUBLE length) = 0;
  virtual HRESULT get_MaximumDeviation(DOUBLE * deviation) = 0;
  virtual HRESULT put_MaximumDeviation(DOUBLE deviation) = 0;
  virtual HRESULT get_GeneralizeGeometries(VARIANT_BOOL * generalize) = 0;
  virtual HRESULT put_GeneralizeGeometries(VARIANT_BOOL generalize) = 0;
  virtual HRESULT get_MaximumAllowableOffset(DOUBLE * offset) = 0;
  virtual HRESULT put_MaximumAllowableOffset(DOUBLE offset) = 0;
};

// Whether an object can be written for a document release, and a substitute (in a VARIANT) when
// it cannot.
OVIX_INTERFACE_TYPE IDocumentVersionSupportGEN : IUnknown {
  OVIX_IID(IID_IDocumentVersionSupportGEN);
  virtual HRESULT IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL * supported) = 0;
  virtual HRESULT ConvertToSupportedObject(ovixTarvolaVersion release, VARIANT * substitute) = 0;
};
