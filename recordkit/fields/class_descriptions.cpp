#include "fields/class_descriptions.h"

#include <ids/strataform/type_library.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/create_instance.h>

#include <framework/module.h>

#include "fields/schema_support.h"

namespace recordkit {

namespace {

// A new identifier object holding the class identifier.
HRESULT NewUID(const CLSID& value, IUID** out) {
  ComPtr<IUIDAdmin> admin;
  HRESULT hr = ZyqCreateInstance(CLSID_UID, nullptr, CLSCTX_ALL, IID_IUIDAdmin, admin.put_void());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = admin->put_GUID(&value))) return hr;
  return admin->QueryInterface(IID_IUID, reinterpret_cast<void**>(out));
}

}  // namespace

ObjectClassDescription::ObjectClassDescription(IUnknown* outer, UINT nameResource,
                                               const CLSID& instanceClass,
                                               const CLSID& extensionClass)
    : framework::Unknown(outer),
      nameResource_(nameResource),
      instanceClass_(instanceClass),
      extensionClass_(extensionClass),
      aliasName_(L""),
      modelName_(L"") {}

HRESULT ObjectClassDescription::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IObjectClassDescription)
    return AnswerInterface(static_cast<IObjectClassDescription*>(this), object);
  if (riid == IID_IOVIXDefaultObjectClassDescription) {
    return AnswerInterface(static_cast<IOVIXDefaultObjectClassDescription*>(this), object);
  }
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT ObjectClassDescription::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_ObjectClassDescription;
  return S_OK;
}

HRESULT ObjectClassDescription::get_Name(BSTR* name) {
  if (!name) return E_POINTER;
  return Guarded([&] {
    String text;
    text.LoadStringW(framework::ResourceModule(), nameResource_);
    return schema::CopyText(text, name);
  });
}

HRESULT ObjectClassDescription::get_AliasName(BSTR* name) {
  if (!name) return E_POINTER;
  return aliasName_.IsEmpty() ? get_ModelName(name) : schema::CopyText(aliasName_, name);
}

HRESULT ObjectClassDescription::get_ModelName(BSTR* name) {
  return schema::CopyText(modelName_, name);
}

HRESULT ObjectClassDescription::get_ModelNameUnique(VARIANT_BOOL* unique) {
  if (!unique) return E_POINTER;
  *unique = VARIANT_FALSE;
  return S_OK;
}

HRESULT ObjectClassDescription::get_InstanceCLSID(IUID** clsid) {
  if (!clsid) return E_POINTER;
  *clsid = nullptr;
  return NewUID(instanceClass_, clsid);
}

HRESULT ObjectClassDescription::get_ClassExtensionCLSID(IUID** clsid) {
  if (!clsid) return E_POINTER;
  *clsid = nullptr;
  if (extensionClass_ == CLSID_Object) return S_OK;
  return NewUID(extensionClass_, clsid);
}

HRESULT ObjectClassDescription::get_RequiredFields(IFields** fields) {
  if (!fields) return E_POINTER;
  *fields = nullptr;
  ComPtr<IFieldsEdit> set;
  ComPtr<IField> objectId;
  HRESULT hr =
      ZyqCreateInstance(CLSID_Fields, nullptr, CLSCTX_ALL, IID_IFieldsEdit, set.put_void());
  if (SUCCEEDED(hr)) hr = set->put_FieldCount(1);
  if (SUCCEEDED(hr)) hr = recordkitlib::RecordkitUtil::CreateObjectIdField(objectId.put());
  if (SUCCEEDED(hr)) hr = set->putref_Field(0, objectId.get());
  if (FAILED(hr)) return hr;
  return set->QueryInterface(IID_IFields, reinterpret_cast<void**>(fields));
}

FeatureClassDescription::FeatureClassDescription(IUnknown* outer)
    : ObjectClassDescription(outer, 968, CLSID_Feature, CLSID_Object) {}

HRESULT FeatureClassDescription::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFeatureClassDescription)
    return AnswerInterface(static_cast<IFeatureClassDescription*>(this), object);
  return ObjectClassDescription::InternalQueryInterface(riid, object);
}

HRESULT FeatureClassDescription::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FeatureClassDescription;
  return S_OK;
}

HRESULT FeatureClassDescription::get_RequiredFields(IFields** fields) {
  return recordkitlib::RecordkitUtil::GetRequiredFields(geometryType_, fields);
}

HRESULT FeatureClassDescription::get_FeatureType(ovixFeatureType* type) {
  if (!type) return E_POINTER;
  *type = featureType_;
  return S_OK;
}

HRESULT FeatureClassDescription::get_ShapeFieldName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = SysAllocString(L"SHAPE");
  return *name ? S_OK : E_OUTOFMEMORY;
}

}  // namespace recordkit
