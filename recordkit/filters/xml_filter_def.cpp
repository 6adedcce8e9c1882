#include "filters/xml_filter_def.h"

#include <interfaces/xml/xml_serialize_data.h>
#include <platform/guarded.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/string.h>
#include <zyqcore/xml_namespace.h>

#include <memory>
#include <utility>

#include "fields/schema_support.h"
#include "filters/filter_support.h"
#include "filters/filter_xml_texts.h"

namespace recordkit {

using filters::Query;

namespace {

constexpr SHORT g_XMLFilterDefVersion = 1;

}  // namespace

XMLFilterDef::XMLFilterDef(IUnknown* outer) : framework::Unknown(outer) {}

HRESULT XMLFilterDef::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFilterDef) return AnswerInterface(static_cast<IFilterDef*>(this), object);
  if (riid == IID_IXMLFilterDef) return AnswerInterface(static_cast<IXMLFilterDef*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  if (riid == IID_IPersistStream || riid == IID_IPersist)
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  if (riid == IID_IDocumentVersionSupport)
    return AnswerInterface(static_cast<IDocumentVersionSupport*>(this), object);
  if (riid == IID_IXMLVersionSupport)
    return AnswerInterface(static_cast<IXMLVersionSupport*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT XMLFilterDef::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_XMLFilterDef;
  return S_OK;
}

HRESULT XMLFilterDef::get_FieldName(BSTR* fieldName) { return fieldName_.CopyTo(fieldName); }

HRESULT XMLFilterDef::put_FieldName(BSTR fieldName) {
  HRESULT hr = fieldName_.Assign(fieldName);
  if (SUCCEEDED(hr)) dirty_ = true;
  return hr;
}

HRESULT XMLFilterDef::get_Expression(BSTR* expression) { return expression_.CopyTo(expression); }

HRESULT XMLFilterDef::put_Expression(BSTR expression) {
  HRESULT hr = expression_.Assign(expression);
  if (SUCCEEDED(hr)) dirty_ = true;
  return hr;
}

HRESULT XMLFilterDef::Clone(IClone** clone) {
  if (!clone) return E_POINTER;
  return schema::CloneNew<XMLFilterDef>(clone,
                                        [this](XMLFilterDef* copy) { return copy->Assign(this); });
}

// Any object that offers IXMLFilterDef can be the source.
HRESULT XMLFilterDef::Assign(IClone* source) {
  ComPtr<IXMLFilterDef> other = Query<IXMLFilterDef>(source);
  if (!other) return E_POINTER;
  BString text;
  HRESULT hr = other->get_FieldName(&text);
  if (SUCCEEDED(hr)) hr = put_FieldName(text);
  if (SUCCEEDED(hr)) hr = other->get_Expression(&text);
  if (SUCCEEDED(hr)) hr = put_Expression(text);
  return hr;
}

// A null text compares as the empty text.
HRESULT XMLFilterDef::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  return Guarded([&] {
    ComPtr<IXMLFilterDef> definition = Query<IXMLFilterDef>(other);
    if (!definition) return S_FALSE;
    BString text;
    if (FAILED(definition->get_FieldName(&text)) ||
        !(schema::TextOf(text) == schema::TextOf(fieldName_))) {
      return S_FALSE;
    }
    if (FAILED(definition->get_Expression(&text)) ||
        !(schema::TextOf(text) == schema::TextOf(expression_))) {
      return S_FALSE;
    }
    *equal = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT XMLFilterDef::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  return schema::AnswerIdentical(this, other, identical);
}

HRESULT XMLFilterDef::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

HRESULT XMLFilterDef::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT XMLFilterDef::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = static_cast<ULONGLONG>(SysStringByteLen(fieldName_.get())) +
                   SysStringByteLen(expression_.get()) + 10u;
  size->QuadPart &= 0xFFFFFFFFu;
  return S_OK;
}

// The dirty flag is cleared by every successful save, whatever the caller asks.
HRESULT XMLFilterDef::Save(IStream* stream, BOOL) {
  if (!stream) return E_POINTER;
  SHORT version = g_XMLFilterDefVersion;
  HRESULT hr = ZyqStreamWrite(stream, &version, sizeof version);
  if (SUCCEEDED(hr)) hr = WriteString(stream, fieldName_.get());
  if (SUCCEEDED(hr)) hr = WriteString(stream, expression_.get());
  if (SUCCEEDED(hr)) dirty_ = false;
  return hr;
}

HRESULT XMLFilterDef::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  SHORT version = 0;
  HRESULT hr = ZyqStreamRead(stream, &version, sizeof version);
  if (FAILED(hr)) return hr;
  if (version != g_XMLFilterDefVersion) return E_FAIL;
  fieldName_ = BString();
  if (FAILED(hr = ReadString(stream, &fieldName_))) return hr;
  expression_ = BString();
  return ReadString(stream, &expression_);
}

HRESULT XMLFilterDef::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  using filter_xml::Name;
  data->put_TypeName(Name(L"XMLFilterDef"));
  data->put_TypeNamespace(c_bstr_xml_ns_ovix);
  data->AddString(Name(L"FieldName"), fieldName_.get());
  data->AddString(Name(L"Expression"), expression_.get());
  return S_OK;
}

HRESULT XMLFilterDef::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  using filter_xml::Name;
  LONG index = -1;
  HRESULT hr = S_OK;
  for (auto [element, member] : {std::pair{L"FieldName", std::addressof(fieldName_)},
                                 std::pair{L"Expression", std::addressof(expression_)}}) {
    if (data->Find(Name(element), &index) != S_OK) continue;
    if (FAILED(hr = data->GetString(index, &*member))) return hr;
  }
  return S_OK;
}

// Releases before the one that brought filter definitions cannot hold this object.
HRESULT XMLFilterDef::IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL* supported) {
  if (!supported) return E_POINTER;
  *supported = schema::AsVariantBool(release > ovixTarvolaVersion1);
  return S_OK;
}

HRESULT XMLFilterDef::ConvertToSupportedObject(ovixTarvolaVersion, IUnknown** substitute) {
  if (!substitute) return E_POINTER;
  *substitute = nullptr;
  return S_OK;
}

HRESULT XMLFilterDef::get_MinNamespaceSupported(BSTR* ns) {
  if (!ns) return E_POINTER;
  *ns = SysAllocString(c_xml_ns_ovix_92);
  return *ns ? S_OK : E_OUTOFMEMORY;
}

}  // namespace recordkit
