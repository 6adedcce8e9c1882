// Class descriptions: what kind of table or feature class a client is creating, with the row
// class, the class extension and the fields every class of that kind must have.
#pragma once
#include <ids/geodatabase/class_descriptions.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/objects/uid.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IObjectClassDescription : IUnknown {
  OVIX_IID(IID_IObjectClassDescription);
  virtual HRESULT get_Name(BSTR * name) = 0;
  virtual HRESULT get_AliasName(BSTR * name) = 0;
  virtual HRESULT get_ModelName(BSTR * name) = 0;
  virtual HRESULT get_ModelNameUnique(VARIANT_BOOL * unique) = 0;
  // The class of the row objects.
  virtual HRESULT get_InstanceCLSID(IUID * *clsid) = 0;
  // The class extension, or null when there is none.
  virtual HRESULT get_ClassExtensionCLSID(IUID * *clsid) = 0;
  // A new field set with the fields every class of this kind has.
  virtual HRESULT get_RequiredFields(IFields * *fields) = 0;
};

OVIX_INTERFACE_TYPE IFeatureClassDescription : IUnknown {
  OVIX_IID(IID_IFeatureClassDescription);
  virtual HRESULT get_FeatureType(ovixFeatureType * type) = 0;
  virtual HRESULT get_ShapeFieldName(BSTR * name) = 0;
};

// Answered only by the system's own default descriptions.
OVIX_INTERFACE_TYPE IOVIXDefaultObjectClassDescription : IUnknown {
  OVIX_IID(IID_IOVIXDefaultObjectClassDescription);
};
