#include <interfaces/geodatabase/geometry_def.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <zyqcore/create_instance.h>

#include "recordkitlib/recordkit_util.h"

namespace recordkitlib {

namespace {

template <class I>
HRESULT Create(REFCLSID clsid, ComPtr<I>* object) {
  return ZyqCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), object->put_void());
}

}  // namespace

namespace RecordkitUtil {

HRESULT CreateObjectIdField(IField** field) {
  if (!field) return E_POINTER;
  *field = nullptr;
  ComPtr<IFieldEdit> edit;
  HRESULT hr = Create(CLSID_Field, &edit);
  if (FAILED(hr)) return hr;
  ComPtr<IFieldImpl> impl;
  if (FAILED(hr = edit->QueryInterface(IID_IFieldImpl, impl.put_void()))) return hr;
  edit->put_Name(BString(L"OBJECTID"));
  edit->put_Type(ovixFieldTypeOID);
  edit->put_IsNullable(VARIANT_FALSE);
  edit->put_Required(VARIANT_TRUE);
  edit->put_DomainFixed(VARIANT_TRUE);
  impl->SetEditable(VARIANT_FALSE);
  *field = edit.detach();
  return S_OK;
}

HRESULT GetRequiredFields(ovixGeometryType geometryType, IFields** fields) {
  if (!fields) return E_POINTER;
  *fields = nullptr;
  ComPtr<IFieldsEdit> set;
  ComPtr<IField> objectId;
  ComPtr<IFieldEdit> shape;
  ComPtr<IGeometryDefEdit> definition;
  HRESULT hr = Create(CLSID_Fields, &set);
  if (SUCCEEDED(hr)) hr = CreateObjectIdField(objectId.put());
  if (SUCCEEDED(hr)) hr = Create(CLSID_Field, &shape);
  if (SUCCEEDED(hr)) hr = Create(CLSID_GeometryDef, &definition);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = definition->put_GeometryType(geometryType))) return hr;
  shape->put_Name(BString(L"SHAPE"));
  shape->put_Type(ovixFieldTypeGeometry);
  shape->put_Required(VARIANT_TRUE);
  if (FAILED(hr = shape->putref_GeometryDef(definition.get()))) return hr;
  if (FAILED(hr = set->AddField(objectId.get())) || FAILED(hr = set->AddField(shape.get())))
    return hr;
  return set->QueryInterface(IID_IFields, reinterpret_cast<void**>(fields));
}

}  // namespace RecordkitUtil

}  // namespace recordkitlib
