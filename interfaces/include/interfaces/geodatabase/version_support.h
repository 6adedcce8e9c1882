// What a persisted value object tells about the document releases it can be written for.
#pragma once
#include <ids/geodatabase/version_support.h>
#include <interfaces/system/tarvola_version.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IDocumentVersionSupport : IUnknown {
  OVIX_IID(IID_IDocumentVersionSupport);
  virtual HRESULT IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL * supported) = 0;
  // An object that stands in for this one in an older release, or null when there is none.
  virtual HRESULT ConvertToSupportedObject(ovixTarvolaVersion release, IUnknown * *substitute) = 0;
};

OVIX_INTERFACE_TYPE IXMLVersionSupport : IUnknown {
  OVIX_IID(IID_IXMLVersionSupport);
  // The XML namespace of the oldest release the object can be written for.
  virtual HRESULT get_MinNamespaceSupported(BSTR * ns) = 0;
};
