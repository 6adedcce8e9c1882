#include "fields/field.h"

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/objects/de_gdb_utilities.h>
#include <platform/guarded.h>
#include <platform/text.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/stream_io.h>

#include <cmath>
#include <cstring>

#include <framework/module.h>

#include "fields/schema_persistence.h"
#include "fields/schema_support.h"

namespace recordkit {

using schema::AsVariantBool;
using schema::IsTrue;

namespace {

constexpr USHORT kCurrentVersion = 2;
// The stream version written for each document release: none for release 0.
constexpr SHORT kVersions[] = {-1, 2};

constexpr const wchar_t* kTypeTexts[] = {
    L"ovixFieldTypeSmallInteger", L"ovixFieldTypeInteger",  L"ovixFieldTypeSingle",
    L"ovixFieldTypeDouble",       L"ovixFieldTypeString",   L"ovixFieldTypeDate",
    L"ovixFieldTypeOID",          L"ovixFieldTypeGeometry", L"ovixFieldTypeBlob",
    L"ovixFieldTypeRaster",       L"ovixFieldTypeGUID",     L"ovixFieldTypeGlobalID",
    L"ovixFieldTypeXML"};

bool IsNamedType(ovixFieldType type) {
  return type >= ovixFieldTypeSmallInteger && type <= ovixFieldTypeXML;
}

bool SameNoCase(const BString& a, const BString& b) {
  return _wcsicmp(a.get() ? a.get() : L"", b.get() ? b.get() : L"") == 0;
}

// Two objects that may answer IClone: both absent, or equal by the first one's IsEqual.
HRESULT CloneablesEqual(IUnknown* a, IUnknown* b, bool* equal) {
  *equal = false;
  if (!a || !b) {
    *equal = !a && !b;
    return S_OK;
  }
  ComPtr<IClone> ca, cb;
  a->QueryInterface(IID_IClone, ca.put_void());
  b->QueryInterface(IID_IClone, cb.put_void());
  if (!ca || !cb) {
    *equal = !ca && !cb && a == b;
    return S_OK;
  }
  VARIANT_BOOL result = VARIANT_FALSE;
  HRESULT hr = ca->IsEqual(cb.get(), &result);
  if (FAILED(hr)) return hr;
  *equal = IsTrue(result);
  return S_OK;
}

// Default values compare by variant type and then by value; a type that cannot be compared
// gives E_INVALIDARG.
HRESULT DefaultValuesEqual(const VARIANT& a, const VARIANT& b, bool* equal) {
  *equal = false;
  if (a.vt != b.vt) return S_OK;
  switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL: *equal = true; return S_OK;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2: *equal = a.uiVal == b.uiVal; return S_OK;
    case VT_I4:
    case VT_ERROR:
    case VT_UI4: *equal = a.ulVal == b.ulVal; return S_OK;
    case VT_R4: *equal = a.fltVal == b.fltVal; return S_OK;
    case VT_R8:
    case VT_DATE: *equal = a.dblVal == b.dblVal; return S_OK;
    case VT_CY: *equal = a.llVal == b.llVal; return S_OK;
    case VT_I1:
    case VT_UI1: *equal = a.bVal == b.bVal; return S_OK;
    case VT_DECIMAL: *equal = std::memcmp(&a, &b, sizeof(VARIANT)) == 0; return S_OK;
    case VT_BSTR: {
      UINT la = SysStringByteLen(a.bstrVal), lb = SysStringByteLen(b.bstrVal);
      *equal = la == lb && (la == 0 || std::memcmp(a.bstrVal, b.bstrVal, la) == 0);
      return S_OK;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: return CloneablesEqual(a.punkVal, b.punkVal, equal);
    default: return E_INVALIDARG;
  }
}

}  // namespace

Field::Field(IUnknown* outer)
    : framework::Unknown(outer),
      recordkitlib::GPValue(CLSID_Field, CLSID_FieldType),
      name_(L""),
      aliasName_(L""),
      modelName_(L""),
      queryName_(L"") {
  defaultValue_.vt = VT_NULL;
}

Field::~Field() = default;

HRESULT Field::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IField || riid == IID_IField2)
    return AnswerInterface(static_cast<IField2*>(this), object);
  if (riid == IID_IFieldEdit || riid == IID_IFieldEdit2)
    return AnswerInterface(static_cast<IFieldEdit2*>(this), object);
  if (riid == IID_IModelInfo) return AnswerInterface(static_cast<IModelInfo*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist)
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  if (riid == IID_IFieldImpl) return AnswerInterface(static_cast<IFieldImpl*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  if (riid == IID_IGPValue) return AnswerInterface(static_cast<IGPValue*>(this), object);
  if (riid == IID_IGPDescribe) return AnswerInterface(static_cast<IGPDescribe*>(this), object);
  if (riid == IID_IDocumentVersionSupport)
    return AnswerInterface(static_cast<IDocumentVersionSupport*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT Field::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_Field;
  return S_OK;
}

const wchar_t* Field::TypeText(ovixFieldType type) {
  return IsNamedType(type) ? kTypeTexts[type] : nullptr;
}

// ---- IField ----

HRESULT Field::get_Name(BSTR* name) { return schema::CopyText(name_, name); }

HRESULT Field::get_AliasName(BSTR* name) {
  if (!name) return E_POINTER;
  return aliasSet_ ? schema::CopyText(aliasName_, name) : get_Name(name);
}

HRESULT Field::get_Type(ovixFieldType* type) {
  if (!type) return E_POINTER;
  *type = type_;
  return S_OK;
}

HRESULT Field::get_Domain(IDomain** domain) {
  if (!domain) return E_POINTER;
  *domain = nullptr;
  if (!domain_) return S_FALSE;
  return domain_.CopyTo(domain);
}

HRESULT Field::get_DefaultValue(VARIANT* value) {
  if (!value) return E_POINTER;
  VariantInit(value);
  if (!defaultSet_) {
    value->vt = VT_NULL;
    return S_FALSE;
  }
  return VariantCopy(value, &defaultValue_);
}

HRESULT Field::get_Length(LONG* length) {
  if (!length) return E_POINTER;
  *length = length_;
  return S_OK;
}

HRESULT Field::get_Precision(LONG* precision) {
  if (!precision) return E_POINTER;
  *precision = precision_;
  return S_OK;
}

HRESULT Field::get_Scale(LONG* scale) {
  if (!scale) return E_POINTER;
  *scale = scale_;
  return S_OK;
}

HRESULT Field::get_IsNullable(VARIANT_BOOL* nullable) {
  if (!nullable) return E_POINTER;
  *nullable = AsVariantBool(nullable_);
  return S_OK;
}

HRESULT Field::get_GeometryDef(IGeometryDef** definition) {
  if (!definition) return E_POINTER;
  *definition = nullptr;
  if (type_ != ovixFieldTypeGeometry) return S_OK;
  return geometryDef_.CopyTo(definition);
}

HRESULT Field::get_VarType(LONG* type) {
  if (!type) return E_POINTER;
  VARTYPE varType = VT_EMPTY;
  HRESULT hr = recordkitlib::RecordkitUtil::FieldTypeToVarType(type_, &varType);
  if (SUCCEEDED(hr)) *type = varType;
  return hr;
}

HRESULT Field::get_DomainFixed(VARIANT_BOOL* fixed) {
  if (!fixed) return E_POINTER;
  *fixed = AsVariantBool(domainFixed_);
  return S_OK;
}

HRESULT Field::get_Required(VARIANT_BOOL* required) {
  if (!required) return E_POINTER;
  *required = AsVariantBool(required_);
  return S_OK;
}

HRESULT Field::get_Editable(VARIANT_BOOL* editable) {
  if (!editable) return E_POINTER;
  *editable = AsVariantBool(editable_);
  return S_OK;
}

HRESULT Field::CheckValue(VARIANT value, VARIANT_BOOL* valid) {
  if (!valid) return E_POINTER;
  bool ok = true;
  if (value.vt == VT_I4 && type_ == ovixFieldTypeSmallInteger) {
    ok = value.lVal >= -32768 && value.lVal <= 32767;
  } else if (value.vt == VT_BSTR) {
    ok = static_cast<LONG>(SysStringLen(value.bstrVal)) <= length_;
  }
  *valid = AsVariantBool(ok);
  return ok ? S_OK : S_FALSE;
}

HRESULT Field::get_RasterDef(IRasterDef** definition) {
  if (!definition) return E_POINTER;
  return rasterDef_.CopyTo(definition);
}

// ---- IFieldEdit ----

HRESULT Field::put_Name(BSTR name) {
  if (!name) return E_INVALIDARG;
  return Guarded([&] {
    name_ = schema::TextOf(name);
    queryName_ = L"";
    dirty_ = true;
    return S_OK;
  });
}

HRESULT Field::put_AliasName(BSTR name) {
  if (!name) return E_INVALIDARG;
  if (SysStringLen(name) == 0) {
    aliasName_ = L"";
    aliasSet_ = false;
    return S_OK;
  }
  return Guarded([&] {
    aliasName_ = schema::TextOf(name);
    aliasSet_ = true;
    dirty_ = true;
    return S_OK;
  });
}

HRESULT Field::putref_Domain(IDomain* domain) {
  domain_ = ComPtr<IDomain>(domain);
  dirty_ = true;
  return S_OK;
}

HRESULT Field::put_DefaultValue(VARIANT value) {
  HRESULT hr = VariantClear(&defaultValue_);
  if (FAILED(hr)) return hr;
  hr = VariantCopy(&defaultValue_, &value);
  if (FAILED(hr)) {
    VariantInit(&defaultValue_);
    return hr;
  }
  defaultSet_ = true;
  dirty_ = true;
  return S_OK;
}

HRESULT Field::put_Type(ovixFieldType type) {
  // Only the named types are taken, so that every field has a type its XML form can name.
  if (!IsNamedType(type)) return E_INVALIDARG;
  if (type == ovixFieldTypeOID || type == ovixFieldTypeGlobalID) {
    // Object-ID and global-ID fields are never nullable: a field explicitly made nullable refuses
    // the type and stays as it was.
    if (nullableSet_ && nullable_)
      return recordkitlib::RecordkitUtil::ChainError(GDB_E_FIELD_NOT_NULLABLE, IID_IFieldEdit);
    required_ = true;
    nullable_ = false;
    editable_ = false;
    scale_ = 0;
    length_ = type == ovixFieldTypeOID ? 4 : 38;
  } else if (type == ovixFieldTypeGUID) {
    scale_ = 0;
    length_ = 38;
  } else if (type == ovixFieldTypeSmallInteger || type == ovixFieldTypeInteger ||
             type == ovixFieldTypeString) {
    scale_ = 0;
  }
  type_ = type;
  dirty_ = true;
  return S_OK;
}

HRESULT Field::put_Length(LONG length) {
  length_ = length;
  dirty_ = true;
  return S_OK;
}

HRESULT Field::put_Precision(LONG precision) {
  precision_ = precision;
  dirty_ = true;
  return S_OK;
}

HRESULT Field::put_Scale(LONG scale) {
  scale_ = scale;
  dirty_ = true;
  return S_OK;
}

HRESULT Field::put_IsNullable(VARIANT_BOOL nullable) {
  if ((type_ == ovixFieldTypeOID || type_ == ovixFieldTypeGlobalID) && nullable != 0) {
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_FIELD_NOT_NULLABLE, IID_IFieldEdit);
  }
  nullable_ = IsTrue(nullable);
  nullableSet_ = true;
  dirty_ = true;
  return S_OK;
}

HRESULT Field::putref_GeometryDef(IGeometryDef* definition) {
  if (type_ != ovixFieldTypeGeometry) return E_FAIL;
  geometryDef_ = ComPtr<IGeometryDef>(definition);
  dirty_ = true;
  return S_OK;
}

HRESULT Field::put_DomainFixed(VARIANT_BOOL fixed) {
  if (type_ == ovixFieldTypeGeometry && fixed == 0) return E_FAIL;
  domainFixed_ = IsTrue(fixed);
  dirty_ = true;
  return S_OK;
}

HRESULT Field::put_Required(VARIANT_BOOL required) {
  required_ = IsTrue(required);
  dirty_ = true;
  return S_OK;
}

HRESULT Field::put_Editable(VARIANT_BOOL editable) {
  if (!editable_) return S_FALSE;
  editable_ = IsTrue(editable);
  dirty_ = true;
  return S_OK;
}

HRESULT Field::putref_RasterDef(IRasterDef* definition) {
  if (type_ != ovixFieldTypeRaster) return E_FAIL;
  rasterDef_ = ComPtr<IRasterDef>(definition);
  return S_OK;
}

// ---- IModelInfo ----

HRESULT Field::get_ModelName(BSTR* name) {
  return schema::CopyText(modelName_.IsEmpty() ? name_ : modelName_, name);
}

HRESULT Field::put_ModelName(BSTR name) {
  if (!name) return E_INVALIDARG;
  return Guarded([&] {
    modelName_ = schema::TextOf(name);
    modelNameSet_ = true;
    return S_OK;
  });
}

// ---- IFieldImpl ----

HRESULT Field::get_AliasNameSet(VARIANT_BOOL* set) {
  if (!set) return E_POINTER;
  *set = AsVariantBool(aliasSet_);
  return S_OK;
}

HRESULT Field::get_ModelNameSet(VARIANT_BOOL* set) {
  if (!set) return E_POINTER;
  *set = AsVariantBool(modelNameSet_);
  return S_OK;
}

HRESULT Field::get_DefaultValueSet(VARIANT_BOOL* set) {
  if (!set) return E_POINTER;
  *set = AsVariantBool(defaultSet_);
  return S_OK;
}

HRESULT Field::put_IsNullableSet(VARIANT_BOOL set) {
  nullableSet_ = IsTrue(set);
  dirty_ = true;
  return S_OK;
}

HRESULT Field::SetEditable(VARIANT_BOOL editable) {
  editable_ = IsTrue(editable);
  dirty_ = true;
  return S_OK;
}

HRESULT Field::put_QueryName(BSTR name) {
  if (!name) return E_INVALIDARG;
  return Guarded([&] {
    queryName_ = schema::TextOf(name);
    dirty_ = true;
    return S_OK;
  });
}

HRESULT Field::get_QueryName(BSTR* name) { return schema::CopyText(QueryNameOrName(), name); }

HRESULT Field::CopyField(IField* target) {
  if (!target) return E_POINTER;
  ComPtr<IFieldEdit2> edit;
  ComPtr<IFieldImpl> impl;
  ComPtr<IModelInfo> model;
  if (FAILED(target->QueryInterface(IID_IFieldEdit2, edit.put_void())) || !edit) return E_FAIL;
  if (FAILED(target->QueryInterface(IID_IFieldImpl, impl.put_void())) || !impl) return E_FAIL;
  target->QueryInterface(IID_IModelInfo, model.put_void());
  return Guarded([&] {
    if (!name_.IsEmpty()) edit->put_Name(BString(name_.c_str()));
    if (!aliasName_.IsEmpty() || aliasSet_) edit->put_AliasName(BString(aliasName_.c_str()));
    if (model && (!modelName_.IsEmpty() || modelNameSet_))
      model->put_ModelName(BString(modelName_.c_str()));
    impl->put_QueryName(BString(QueryNameOrName().c_str()));
    if (defaultSet_) edit->put_DefaultValue(defaultValue_);
    if (domain_) edit->putref_Domain(domain_.get());
    edit->put_Type(type_);
    edit->put_Length(length_);
    edit->put_Precision(precision_);
    edit->put_Scale(scale_);
    edit->put_Required(AsVariantBool(required_));
    impl->SetEditable(AsVariantBool(editable_));
    edit->put_DomainFixed(AsVariantBool(domainFixed_));
    edit->put_IsNullable(AsVariantBool(nullable_));
    impl->put_IsNullableSet(AsVariantBool(nullableSet_));
    ComPtr<IGeometryDef> geometryCopy;
    if (geometryDef_ && SUCCEEDED(schema::CloneAs(geometryDef_.get(), &geometryCopy))) {
      edit->putref_GeometryDef(geometryCopy.get());
    }
    ComPtr<IRasterDef> rasterCopy;
    if (rasterDef_ && SUCCEEDED(schema::CloneAs(rasterDef_.get(), &rasterCopy))) {
      edit->putref_RasterDef(rasterCopy.get());
    }
    return S_OK;
  });
}

HRESULT Field::IsEqualField(IField* other, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  if (!other) return S_FALSE;
  ComPtr<IFieldImpl> otherImpl;
  ComPtr<IModelInfo> otherModel;
  ComPtr<IFieldEdit2> otherEdit;
  other->QueryInterface(IID_IFieldImpl, otherImpl.put_void());
  other->QueryInterface(IID_IModelInfo, otherModel.put_void());
  other->QueryInterface(IID_IFieldEdit2, otherEdit.put_void());
  if (!otherImpl || !otherModel || !otherEdit) return S_FALSE;

  BString mine, theirs;
  HRESULT hr = get_Name(&mine);
  if (SUCCEEDED(hr)) hr = other->get_Name(&theirs);
  if (FAILED(hr)) return hr;
  if (!SameNoCase(mine, theirs)) return S_FALSE;

  hr = get_QueryName(&mine);
  if (SUCCEEDED(hr)) hr = otherImpl->get_QueryName(&theirs);
  if (FAILED(hr)) return hr;
  if (!SameNoCase(mine, theirs)) return S_FALSE;

  VARIANT_BOOL otherSet = VARIANT_FALSE;
  hr = otherImpl->get_AliasNameSet(&otherSet);
  if (FAILED(hr)) return hr;
  if (aliasSet_ != IsTrue(otherSet)) return S_FALSE;
  if (aliasSet_) {
    hr = get_AliasName(&mine);
    if (SUCCEEDED(hr)) hr = other->get_AliasName(&theirs);
    if (FAILED(hr)) return hr;
    if (!SameNoCase(mine, theirs)) return S_FALSE;
  }

  hr = otherImpl->get_ModelNameSet(&otherSet);
  if (FAILED(hr)) return hr;
  if (modelNameSet_ != IsTrue(otherSet)) return S_FALSE;
  if (modelNameSet_) {
    hr = get_ModelName(&mine);
    if (SUCCEEDED(hr)) hr = otherModel->get_ModelName(&theirs);
    if (FAILED(hr)) return hr;
    if (!SameNoCase(mine, theirs)) return S_FALSE;
  }

  Variant myDefault, theirDefault;
  get_DefaultValue(&myDefault);
  other->get_DefaultValue(&theirDefault);
  bool same = false;
  hr = DefaultValuesEqual(myDefault, theirDefault, &same);
  if (FAILED(hr)) return hr;
  if (!same) return S_FALSE;

  ovixFieldType otherType = ovixFieldTypeInteger;
  LONG otherLength = 0, otherPrecision = 0, otherScale = 0;
  VARIANT_BOOL otherNullable = VARIANT_FALSE;
  if (FAILED(hr = other->get_Type(&otherType)) || FAILED(hr = other->get_Length(&otherLength)) ||
      FAILED(hr = other->get_Precision(&otherPrecision)) ||
      FAILED(hr = other->get_Scale(&otherScale)) ||
      FAILED(hr = other->get_IsNullable(&otherNullable))) {
    return hr;
  }
  if (otherType != type_ || otherLength != length_ || otherPrecision != precision_ ||
      otherScale != scale_ || IsTrue(otherNullable) != nullable_) {
    return S_FALSE;
  }

  ComPtr<IGeometryDef> myGeometry, theirGeometry;
  get_GeometryDef(myGeometry.put());
  other->get_GeometryDef(theirGeometry.put());
  if (FAILED(hr = CloneablesEqual(myGeometry.get(), theirGeometry.get(), &same))) return hr;
  if (!same) return S_FALSE;

  ComPtr<IRasterDef> theirRaster;
  otherEdit->get_RasterDef(theirRaster.put());
  if (FAILED(hr = CloneablesEqual(rasterDef_.get(), theirRaster.get(), &same))) return hr;
  if (!same) return S_FALSE;

  *equal = VARIANT_TRUE;
  return S_OK;
}

// ---- IGPValue, IGPDescribe ----

HRESULT Field::IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  *empty = AsVariantBool(name_.IsEmpty());
  return S_OK;
}

HRESULT Field::Empty() {
  EmptyValue();
  name_ = L"";
  return S_OK;
}

HRESULT Field::GetAsText(BSTR* text) { return get_Name(text); }

HRESULT Field::SetAsText(BSTR text, IGPMessage** message) {
  return Guarded([&] {
    HRESULT result = static_cast<IFieldEdit*>(this)->put_Name(text);
    if (!message) return result;
    *message = nullptr;
    ComPtr<IGPMessage> created;
    if (FAILED(ZyqCreateInstance(CLSID_GPMessage, nullptr, CLSCTX_INPROC_SERVER, IID_IGPMessage,
                                 created.put_void())) ||
        !created) {
      return E_FAIL;
    }
    if (FAILED(result)) {
      created->put_Type(100);
      created->put_ErrorCode(result);
      String description;
      if (description.LoadStringW(framework::ResourceModule(), 972))
        created->put_Description(BString(description.c_str()));
    }
    *message = created.detach();
    return result;
  });
}

HRESULT Field::Describe(BSTR name, VARIANT* value) {
  if (!value) return E_POINTER;
  if (!name) return DescribeValue(name, value);
  auto is = [name](const wchar_t* property) { return _wcsicmp(name, property) == 0; };
  if (is(L"Name")) return DescribeString(name_, value);
  if (is(L"AliasName")) return DescribeString(aliasName_.IsEmpty() ? name_ : aliasName_, value);
  if (is(L"ModelName")) return DescribeString(modelName_, value);
  if (is(L"QueryName")) return DescribeString(queryName_, value);
  if (is(L"FieldType") || is(L"Type")) {
    BString display;
    ComPtr<IDEGdbUtilities> utilities;
    if (SUCCEEDED(ZyqCreateInstance(CLSID_DEGdbUtilities, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IDEGdbUtilities, utilities.put_void())) &&
        utilities) {
      utilities->GetFieldTypeDisplayName(type_, &display);
    }
    return DescribeType(display.get() ? display.get() : L"", L"ovixFieldType", L"", value);
  }
  if (is(L"Length")) return DescribeLong(length_, value);
  if (is(L"Precision")) return DescribeLong(precision_, value);
  if (is(L"Scale")) return DescribeLong(scale_, value);
  if (is(L"IsNullable")) return DescribeBoolean(nullable_, value);
  if (is(L"IsDomainFixed")) return DescribeBoolean(domainFixed_, value);
  if (is(L"IsRequired") || is(L"Required")) return DescribeBoolean(required_, value);
  if (is(L"IsEditable") || is(L"Editable")) return DescribeBoolean(editable_, value);
  if (is(L"DefaultValue")) return get_DefaultValue(value);
  if (is(L"Domain")) {
    BString domainName;
    if (domain_) domain_->get_Name(&domainName);
    return DescribeString(domainName.get() ? domainName.get() : L"", value);
  }
  return DescribeValue(name, value);
}

// ---- IClone ----

HRESULT Field::Clone(IClone** clone) {
  return schema::CloneNew<Field>(
      clone, [this](Field* copy) { return CopyField(static_cast<IField2*>(copy)); });
}

HRESULT Field::Assign(IClone* source) {
  return schema::AssignFrom<IFieldImpl>(source, CLSID_Field, [this](IFieldImpl* impl) {
    return impl->CopyField(static_cast<IField2*>(this));
  });
}

HRESULT Field::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  return schema::IsEqualAs<IField>(other, CLSID_Field, equal, [this, equal](IField* field) {
    return IsEqualField(field, equal);
  });
}

HRESULT Field::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  return schema::AnswerIdentical(this, other, identical);
}

// ---- IPersistStream ----

HRESULT Field::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

HRESULT Field::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT Field::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT Field::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  SHORT version =
      schema::SaveVersionFor(stream, kVersions, static_cast<int32_t>(std::size(kVersions)));
  if (version < 0) return S_OK;
  return schema::SaveVersioned(
      stream, static_cast<USHORT>(version), clearDirty, &dirty_,
      [this, stream, clearDirty] { return SaveContent(stream, clearDirty); });
}

HRESULT Field::SaveContent(IStream* stream, BOOL clearDirty) {
  HRESULT hr = SaveValue(stream, clearDirty);
  if (SUCCEEDED(hr)) hr = name_.Write(stream);
  if (SUCCEEDED(hr)) hr = schema::WriteFlag(stream, aliasSet_);
  if (SUCCEEDED(hr)) hr = aliasName_.Write(stream);
  if (SUCCEEDED(hr)) hr = schema::WriteFlag(stream, modelNameSet_);
  if (SUCCEEDED(hr)) hr = modelName_.Write(stream);
  if (SUCCEEDED(hr)) hr = queryName_.Write(stream);
  if (SUCCEEDED(hr)) hr = schema::WriteFlag(stream, defaultSet_);
  if (SUCCEEDED(hr)) hr = defaultValue_.Write(stream, true);
  for (LONG number : {static_cast<LONG>(type_), length_, precision_, scale_}) {
    if (SUCCEEDED(hr)) hr = ZyqStreamWrite(stream, &number, sizeof number);
  }
  for (bool flag : {nullableSet_, nullable_, editable_, required_, domainFixed_}) {
    if (SUCCEEDED(hr)) hr = schema::WriteFlag(stream, flag);
  }
  if (SUCCEEDED(hr)) hr = SaveObject(domain_.get(), stream, clearDirty);
  if (SUCCEEDED(hr)) hr = SaveObject(geometryDef_.get(), stream, clearDirty);
  if (SUCCEEDED(hr) && type_ == ovixFieldTypeRaster)
    hr = SaveObject(rasterDef_.get(), stream, clearDirty);
  return hr;
}

HRESULT Field::Load(IStream* stream) {
  return Guarded([&] {
    return schema::LoadVersioned(stream, kCurrentVersion, &dirty_, [this, stream](USHORT version) {
      return LoadContent(stream, version);
    });
  });
}

HRESULT Field::LoadContent(IStream* stream, USHORT version) {
  HRESULT hr = LoadValue(stream);
  if (SUCCEEDED(hr)) hr = name_.Read(stream);
  if (SUCCEEDED(hr)) hr = schema::ReadFlag(stream, &aliasSet_);
  if (SUCCEEDED(hr)) hr = aliasName_.Read(stream);
  if (SUCCEEDED(hr)) hr = schema::ReadFlag(stream, &modelNameSet_);
  if (SUCCEEDED(hr)) hr = modelName_.Read(stream);
  if (SUCCEEDED(hr)) hr = queryName_.Read(stream);
  if (SUCCEEDED(hr)) hr = schema::ReadFlag(stream, &defaultSet_);
  if (SUCCEEDED(hr)) hr = defaultValue_.Read(stream, true);
  LONG numbers[4] = {};
  for (LONG& number : numbers) {
    if (SUCCEEDED(hr)) hr = ZyqStreamRead(stream, &number, sizeof number);
  }
  if (FAILED(hr)) return hr;
  // A type outside the enumeration could not be written back to XML: the stream is damaged.
  if (!IsNamedType(static_cast<ovixFieldType>(numbers[0]))) return E_FAIL;
  type_ = static_cast<ovixFieldType>(numbers[0]);
  length_ = numbers[1];
  precision_ = numbers[2];
  scale_ = numbers[3];
  for (bool* flag : {&nullableSet_, &nullable_, &editable_, &required_, &domainFixed_}) {
    if (SUCCEEDED(hr)) hr = schema::ReadFlag(stream, flag);
  }
  if (FAILED(hr)) return hr;
  domain_.reset();
  hr = LoadObject(domain_.put(), IID_IDomain, stream);
  if (FAILED(hr)) return hr;
  geometryDef_.reset();
  hr = LoadObject(geometryDef_.put(), IID_IGeometryDef, stream);
  if (FAILED(hr)) return hr;
  if (version == 2 && type_ == ovixFieldTypeRaster) {
    rasterDef_.reset();
    hr = LoadObject(rasterDef_.put(), IID_IRasterDef, stream);
  }
  return hr;
}

// ---- IXMLSerialize ----

HRESULT Field::Serialize(IXMLSerializeData* data) {
  return schema::SerializeTyped(data, L"Field", [this, data] {
    HRESULT hr = SerializeValue(data);
    if (FAILED(hr)) return hr;
    if (ValueFlags() & kDerived) return S_OK;
    return SerializeContent(data);
  });
}

HRESULT Field::SerializeContent(IXMLSerializeData* data) {
  // Every element is written or the whole call fails: a partial document would read back as a
  // different field.
  HRESULT hr = data->AddString(BString(L"Name"), BString(name_.c_str()));
  if (SUCCEEDED(hr)) hr = data->AddString(BString(L"Type"), BString(TypeText(type_)));
  if (SUCCEEDED(hr)) hr = data->AddBoolean(BString(L"IsNullable"), AsVariantBool(nullable_));
  if (SUCCEEDED(hr)) hr = data->AddInteger(BString(L"Length"), length_);
  if (SUCCEEDED(hr)) hr = data->AddInteger(BString(L"Precision"), precision_);
  if (SUCCEEDED(hr)) hr = data->AddInteger(BString(L"Scale"), scale_);
  if (SUCCEEDED(hr) && required_) hr = data->AddBoolean(BString(L"Required"), VARIANT_TRUE);
  if (SUCCEEDED(hr) && !editable_) hr = data->AddBoolean(BString(L"Editable"), VARIANT_FALSE);
  if (SUCCEEDED(hr) && domainFixed_) hr = data->AddBoolean(BString(L"DomainFixed"), VARIANT_TRUE);
  if (SUCCEEDED(hr) && geometryDef_)
    hr = data->AddObject(BString(L"GeometryDef"), geometryDef_.get());
  if (SUCCEEDED(hr) && aliasSet_)
    hr = data->AddString(BString(L"AliasName"), BString(aliasName_.c_str()));
  if (SUCCEEDED(hr) && modelNameSet_)
    hr = data->AddString(BString(L"ModelName"), BString(modelName_.c_str()));
  if (FAILED(hr)) return hr;
  if (defaultSet_ && defaultValue_.vt != VT_NULL) {
    Variant copy(defaultValue_);
    if (type_ == ovixFieldTypeDate) {
      hr = copy.ChangeType(VT_DATE);
      if (FAILED(hr)) return hr;
    }
    hr = data->AddVariant(BString(L"DefaultValue"), copy);
    if (FAILED(hr)) return hr;
  }
  if (domain_) hr = data->AddObject(BString(L"Domain"), domain_.get());
  if (SUCCEEDED(hr) && rasterDef_) hr = data->AddObject(BString(L"RasterDef"), rasterDef_.get());
  return hr;
}

HRESULT Field::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guarded([this, data] {
    HRESULT hr = DeserializeValue(data);
    if (FAILED(hr)) return hr;
    if (ValueFlags() & kDerived) return S_OK;
    return DeserializeContent(data);
  });
}

HRESULT Field::DeserializeContent(IXMLSerializeData* data) {
  LONG index = -1;
  auto found = [&](const wchar_t* element) { return data->Find(BString(element), &index) == S_OK; };
  HRESULT hr = S_OK;
  BString text;
  VARIANT_BOOL flag = VARIANT_FALSE;
  LONG number = 0;

  if (found(L"Name")) {
    if (FAILED(hr = data->GetString(index, &text))) return hr;
    put_Name(text.get() ? text.get() : BString(L"").get());
  }
  if (found(L"Type")) {
    if (FAILED(hr = data->GetString(index, &text))) return hr;
    int match = -1;
    for (int i = 0; text.get() && i < static_cast<int>(std::size(kTypeTexts)); ++i) {
      if (std::wcscmp(text.get(), kTypeTexts[i]) == 0) match = i;
    }
    if (match < 0) return GDB_E_UNKNOWN_ENUMERATION_TEXT;
    put_Type(static_cast<ovixFieldType>(match));
  }
  if (found(L"IsNullable")) {
    if (FAILED(hr = data->GetBoolean(index, &flag))) return hr;
    put_IsNullable(flag);
  }
  for (auto [element, put] :
       {std::pair{L"Length", &Field::put_Length}, std::pair{L"Precision", &Field::put_Precision},
        std::pair{L"Scale", &Field::put_Scale}}) {
    if (found(element)) {
      if (FAILED(hr = data->GetInteger(index, &number))) return hr;
      (this->*put)(number);
    }
  }
  for (auto [element, put] :
       {std::pair{L"Required", &Field::put_Required}, std::pair{L"Editable", &Field::put_Editable},
        std::pair{L"DomainFixed", &Field::put_DomainFixed}}) {
    if (found(element)) {
      if (FAILED(hr = data->GetBoolean(index, &flag))) return hr;
      (this->*put)(flag);
    }
  }
  hr = schema::DeserializeObjectElement<IGeometryDef>(
      data, L"GeometryDef",
      [this](IGeometryDef* definition) { return putref_GeometryDef(definition); });
  if (FAILED(hr)) return hr;
  if (found(L"AliasName")) {
    if (FAILED(hr = data->GetString(index, &text))) return hr;
    if (FAILED(hr = put_AliasName(text.get() ? text.get() : BString(L"").get()))) return hr;
  }
  if (found(L"ModelName")) {
    if (FAILED(hr = data->GetString(index, &text))) return hr;
    if (FAILED(hr = put_ModelName(text.get() ? text.get() : BString(L"").get()))) return hr;
  }
  if (found(L"DefaultValue")) {
    Variant value;
    if (FAILED(hr = data->GetVariant(index, &value))) return hr;
    if (FAILED(hr = put_DefaultValue(value))) return hr;
  }
  hr = schema::DeserializeObjectElement<IDomain>(
      data, L"Domain", [this](IDomain* domain) { return putref_Domain(domain); });
  if (FAILED(hr)) return hr;
  hr = schema::DeserializeObjectElement<IRasterDef>(
      data, L"RasterDef", [this](IRasterDef* definition) { return putref_RasterDef(definition); });
  return FAILED(hr) ? hr : S_OK;
}

// ---- IDocumentVersionSupport ----

HRESULT Field::IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL* supported) {
  return schema::SupportedAfterFirstRelease(release, supported);
}

HRESULT Field::ConvertToSupportedObject(ovixTarvolaVersion, IUnknown** substitute) {
  return substitute ? S_OK : E_POINTER;
}

}  // namespace recordkit
