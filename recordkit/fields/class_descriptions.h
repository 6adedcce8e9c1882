// The default class descriptions: ObjectClassDescription for plain tables (rows of CLSID_Object,
// an object-ID field) and FeatureClassDescription for simple feature classes (rows of
// CLSID_Feature, polygons in a shape field "SHAPE").
#pragma once
#include <interfaces/geodatabase/class_descriptions.h>
#include <ids/geodatabase/rows.h>
#include <zyqcore/string.h>

#include <framework/unknown.h>

namespace recordkit {

class ObjectClassDescription : public framework::Unknown,
                               public IObjectClassDescription,
                               public IOVIXDefaultObjectClassDescription {
 public:
  explicit ObjectClassDescription(IUnknown* outer)
      : ObjectClassDescription(outer, 969, CLSID_Object, CLSID_Object) {}
  // `extensionClass` CLSID_Object stands for no class extension.
  ObjectClassDescription(IUnknown* outer, UINT nameResource, const CLSID& instanceClass,
                         const CLSID& extensionClass);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"ObjectClassDescription"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_Name(BSTR* name) override;
  HRESULT get_AliasName(BSTR* name) override;
  HRESULT get_ModelName(BSTR* name) override;
  HRESULT get_ModelNameUnique(VARIANT_BOOL* unique) override;
  HRESULT get_InstanceCLSID(IUID** clsid) override;
  HRESULT get_ClassExtensionCLSID(IUID** clsid) override;
  HRESULT get_RequiredFields(IFields** fields) override;

 private:
  UINT nameResource_;
  CLSID instanceClass_;
  CLSID extensionClass_;
  String aliasName_;
  String modelName_;
};

class FeatureClassDescription final : public ObjectClassDescription,
                                      public IFeatureClassDescription {
 public:
  explicit FeatureClassDescription(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FeatureClassDescription"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_RequiredFields(IFields** fields) override;
  HRESULT get_FeatureType(ovixFeatureType* type) override;
  HRESULT get_ShapeFieldName(BSTR* name) override;

 private:
  ovixFeatureType featureType_ = ovixFeatureTypeSimple;
  ovixGeometryType geometryType_ = ovixGeometryPolygon;
};

}  // namespace recordkit
