#include "fields/data_types.h"

#include <platform/com_ptr.h>
#include <platform/guid.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/string.h>

#include <framework/module.h>

#include "fields/schema_support.h"

namespace recordkit {

namespace {

// The outside class that builds choice lists of fields.
constexpr const wchar_t* kChoiceListClass = L"{3e103003-9a7a-4cef-9e86-2f76fc3e58fa}";

// The display name of a type: a text of the module's string table.
String DisplayName(UINT resource) {
  String text;
  text.LoadStringW(framework::ResourceModule(), resource);
  return text;
}

recordkitlib::GPDataType::Identity TypeIdentity(const wchar_t* name, const String& displayName,
                                                const CLSID& typeClass, const CLSID& valueClass,
                                                const CLSID& controlClass, const IID& typeInterface,
                                                const IID& valueInterface) {
  return {name,
          displayName.IsNull() ? nullptr : displayName.c_str(),
          recordkitlib::c_ovixDataTypeHelpfile,
          typeClass,
          CLSID_DEFeatureDataTypeFactory,
          valueClass,
          controlClass,
          typeInterface,
          valueInterface};
}

// Two interface pointers of the same COM object.
HRESULT SameObject(IUnknown* a, IUnknown* b, VARIANT_BOOL* identical) {
  if (!a || !b || !identical) return E_POINTER;
  ComPtr<IUnknown> ia, ib;
  a->QueryInterface(IID_IUnknown, ia.put_void());
  b->QueryInterface(IID_IUnknown, ib.put_void());
  *identical = schema::AsVariantBool(ia && ia.get() == ib.get());
  return S_OK;
}

}  // namespace

FieldType::FieldType(IUnknown* outer)
    : framework::Unknown(outer),
      recordkitlib::GPDataType(TypeIdentity(recordkitlib::c_FieldTypeName, DisplayName(971),
                                            CLSID_FieldType, CLSID_Field, CLSID_MdFieldCtrl,
                                            IID_IFieldType, IID_IField)) {}

HRESULT FieldType::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFieldType) return AnswerInterface(static_cast<IFieldType*>(this), object);
  if (riid == IID_IGPDataType) return AnswerInterface(static_cast<IGPDataType*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  if (riid == IID_IGPChoiceList) return AnswerInterface(static_cast<IGPChoiceList*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FieldType::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FieldType;
  return S_OK;
}

HRESULT FieldType::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  return SameObject(static_cast<IClone*>(this), other, identical);
}

HRESULT FieldType::MakeChoiceList(IArray* values, IGPDomain* domain,
                                  IGPCodedValueDomain** choices) {
  if (!choices) return E_POINTER;
  *choices = nullptr;
  CLSID builderClass{};
  HRESULT hr = CLSIDFromString(kChoiceListClass, &builderClass);
  if (FAILED(hr)) return hr;
  ComPtr<IGPChoiceList> builder;
  if (FAILED(ZyqCreateInstance(builderClass, nullptr, CLSCTX_INPROC_SERVER, IID_IGPChoiceList,
                               builder.put_void())) ||
      !builder) {
    return E_FAIL;
  }
  return builder->MakeChoiceList(values, domain, choices);
}

IndexType::IndexType(IUnknown* outer)
    : framework::Unknown(outer),
      recordkitlib::GPDataType(TypeIdentity(recordkitlib::c_IndexTypeName, DisplayName(973),
                                            CLSID_IndexType, CLSID_Index, CLSID_MdStringCtrl,
                                            IID_IIndexType, IID_IIndex)) {}

HRESULT IndexType::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IIndexType) return AnswerInterface(static_cast<IIndexType*>(this), object);
  if (riid == IID_IGPDataType) return AnswerInterface(static_cast<IGPDataType*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT IndexType::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_IndexType;
  return S_OK;
}

HRESULT IndexType::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  return SameObject(static_cast<IClone*>(this), other, identical);
}

}  // namespace recordkit
