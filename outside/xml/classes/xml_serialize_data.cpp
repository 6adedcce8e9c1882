#include "xml_serialize_data.h"

#include <cstring>
#include <limits>
#include <vector>

#include <interfaces/framework/class_id.h>
#include <interfaces/xml/xml_constants.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/guarded.h>
#include <platform/stream.h>
#include <zyqcore/create_instance.h>

#include <xml/base64.h>
#include "bstr_text.h"
#include <xml/value_text.h>
#include <xml/variant_codec.h>
#include "xml_flags.h"
#include <xml/xml_text.h>
#include "xml_type_map.h"

namespace xml {

namespace {

// The class identifier an object reports: IPersist first, then the framework's IClassID.
bool ClassOf(IUnknown* object, CLSID* clsid) {
  if (ComPtr<IPersist> persist = QueryAs<IPersist>(object)) {
    if (SUCCEEDED(persist->GetClassID(clsid)) && *clsid != GUID_NULL) return true;
  }
  if (ComPtr<IClassID> classId = QueryAs<IClassID>(object)) {
    if (SUCCEEDED(classId->GetCLSID(clsid)) && *clsid != GUID_NULL) return true;
  }
  return false;
}

std::wstring GuidText(const GUID& guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

template <class I>
ComPtr<I> Adopt(I* object) {
  return ComPtr<I>::Adopt(object);
}

}  // namespace

XMLSerializeData::XMLSerializeData(std::shared_ptr<SerializationContext> context, int depth)
    : framework::Unknown(nullptr), context_(std::move(context)), depth_(depth), writing_(true) {}

XMLSerializeData::XMLSerializeData(std::shared_ptr<SerializationContext> context, int depth,
                                   std::shared_ptr<const XmlNode> document, const XmlNode* node)
    : framework::Unknown(nullptr),
      context_(std::move(context)),
      depth_(depth),
      writing_(false),
      document_(std::move(document)),
      read_(node) {}

HRESULT XMLSerializeData::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IXMLSerializeData)
    return AnswerInterface(static_cast<IXMLSerializeData*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

XmlNode XMLSerializeData::TakeNode() {
  finished_ = true;
  return std::move(node_);
}

HRESULT XMLSerializeData::put_TypeName(BSTR name) {
  return Guarded(
      [&] {
        if (!writing_ || finished_) return E_UNEXPECTED;
        std::wstring text = Text(name);
        if (!text.empty() && !text::IsNCName(text)) return E_INVALIDARG;
        node_.typeName = std::move(text);
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::put_TypeNamespace(BSTR ns) {
  return Guarded(
      [&] {
        if (!writing_ || finished_) return E_UNEXPECTED;
        std::wstring text = Text(ns);
        if (text::NeedsEscape(text)) return E_INVALIDARG;
        node_.typeNs = std::move(text);
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::NewChild(BSTR name, XmlNode** child) {
  if (!writing_ || finished_) return E_UNEXPECTED;
  std::wstring text = Text(name);
  if (!text::IsNCName(text)) return E_INVALIDARG;
  XmlNode node;
  node.localName = std::move(text);
  node_.children.push_back(std::move(node));
  *child = &node_.children.back();
  return S_OK;
}

HRESULT XMLSerializeData::AddValue(BSTR name, const VARIANT& value) {
  variant_codec::TypedText form;
  HRESULT hr = variant_codec::Encode(value, &form);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    // An object held by the value: written by its own serialisation.
    if (!writing_ || finished_) return E_UNEXPECTED;
    if (!text::IsNCName(Text(name))) return E_INVALIDARG;
    VARIANT direct;
    VariantInit(&direct);
    hr = VariantCopyInd(&direct, &value);
    if (FAILED(hr)) return hr;
    ComPtr<IUnknown> object = Adopt(direct.punkVal);  // VT_UNKNOWN and VT_DISPATCH share the slot
    XmlNode node;
    node.localName = Text(name);
    hr = WriteObjectNode(context_, depth_ + 1, object.get(), &node);
    if (FAILED(hr)) return hr;
    if (direct.vt == VT_DISPATCH)
      node.attributes.push_back({c_bstr_xml_attr_dispatch, c_xml_ns_serialization, L"true"});
    node_.children.push_back(std::move(node));
    return S_OK;
  }
  XmlNode* child = nullptr;
  hr = NewChild(name, &child);
  if (FAILED(hr)) return hr;
  child->typeNs = std::move(form.typeNs);
  child->typeName = std::move(form.typeName);
  child->text = std::move(form.text);
  child->nil = form.nil;
  return S_OK;
}

HRESULT XMLSerializeData::AddString(BSTR name, BSTR text) {
  return Guarded(
      [&] {
        XmlNode* child = nullptr;
        HRESULT hr = NewChild(name, &child);
        if (FAILED(hr)) return hr;
        child->nil = text == nullptr;
        child->text = Text(text);
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::AddBoolean(BSTR name, VARIANT_BOOL value) {
  return Guarded(
      [&] {
        VARIANT v;
        v.vt = VT_BOOL;
        v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return AddValue(name, v);
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::AddInteger(BSTR name, LONG value) {
  return Guarded(
      [&] {
        VARIANT v;
        v.vt = VT_I4;
        v.lVal = value;
        return AddValue(name, v);
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::AddDouble(BSTR name, DOUBLE value) {
  return Guarded(
      [&] {
        VARIANT v;
        v.vt = VT_R8;
        v.dblVal = value;
        return AddValue(name, v);
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::AddBinary(BSTR name, SAFEARRAY* bytes) {
  return Guarded(
      [&] {
        VARTYPE type = VT_UI1;
        if (bytes && (FAILED(SafeArrayGetVartype(bytes, &type)) || type != VT_UI1))
          return DISP_E_BADVARTYPE;
        VARIANT v;
        v.vt = VT_ARRAY | VT_UI1;
        v.parray = bytes;
        return AddValue(name, v);
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::AddVariant(BSTR name, VARIANT value) {
  return Guarded([&] { return AddValue(name, value); }, E_UNEXPECTED);
}

HRESULT XMLSerializeData::AddObject(BSTR name, IUnknown* object) {
  return Guarded(
      [&] {
        VARIANT v;
        v.vt = VT_UNKNOWN;
        v.punkVal = object;
        return AddValue(name, v);
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::ChildAt(LONG index, const XmlNode** child) const {
  if (writing_) return E_UNEXPECTED;
  if (index < 0 || static_cast<size_t>(index) >= read_->children.size()) return E_INVALIDARG;
  *child = &read_->children[static_cast<size_t>(index)];
  return S_OK;
}

HRESULT XMLSerializeData::get_ElementCount(LONG* count) {
  if (!count) return E_POINTER;
  if (writing_) return E_UNEXPECTED;
  if (read_->children.size() > static_cast<size_t>(std::numeric_limits<LONG>::max()))
    return DISP_E_OVERFLOW;
  *count = static_cast<LONG>(read_->children.size());
  return S_OK;
}

HRESULT XMLSerializeData::Find(BSTR name, LONG* index) {
  return Guarded(
      [&] {
        if (!index) return E_POINTER;
        *index = -1;
        if (writing_) return E_UNEXPECTED;
        std::wstring wanted = Text(name);
        const size_t limit =
            std::min<size_t>(read_->children.size(), std::numeric_limits<LONG>::max());
        for (size_t i = 0; i < limit; ++i) {
          if (read_->children[i].localName == wanted) {
            *index = static_cast<LONG>(i);
            return S_OK;
          }
        }
        return S_FALSE;
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::GetString(LONG index, BSTR* text) {
  return Guarded(
      [&] {
        if (!text) return E_POINTER;
        *text = nullptr;
        const XmlNode* child = nullptr;
        HRESULT hr = ChildAt(index, &child);
        if (FAILED(hr)) return hr;
        if (!child->children.empty())
          return DISP_E_TYPEMISMATCH;  // an element of elements has no text
        if (!child->nil) *text = NewBstr(child->text);
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::ValueChild(LONG index, const XmlNode** child) const {
  HRESULT hr = ChildAt(index, child);
  if (FAILED(hr)) return hr;
  return (*child)->nil ? DISP_E_TYPEMISMATCH : S_OK;  // a nil element holds no number or boolean
}

HRESULT XMLSerializeData::GetBoolean(LONG index, VARIANT_BOOL* value) {
  return Guarded(
      [&] {
        if (!value) return E_POINTER;
        const XmlNode* child = nullptr;
        bool parsed = false;
        HRESULT hr = ValueChild(index, &child);
        if (SUCCEEDED(hr)) hr = value_text::ParseBoolean(child->text, &parsed);
        if (SUCCEEDED(hr)) *value = parsed ? VARIANT_TRUE : VARIANT_FALSE;
        return hr;
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::GetInteger(LONG index, LONG* value) {
  return Guarded(
      [&] {
        if (!value) return E_POINTER;
        const XmlNode* child = nullptr;
        int64_t parsed = 0;
        HRESULT hr = ValueChild(index, &child);
        if (SUCCEEDED(hr)) {
          hr = value_text::ParseSigned(child->text, std::numeric_limits<LONG>::min(),
                                       std::numeric_limits<LONG>::max(), &parsed);
        }
        if (SUCCEEDED(hr)) *value = static_cast<LONG>(parsed);
        return hr;
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::GetDouble(LONG index, DOUBLE* value) {
  return Guarded(
      [&] {
        if (!value) return E_POINTER;
        const XmlNode* child = nullptr;
        HRESULT hr = ValueChild(index, &child);
        return SUCCEEDED(hr) ? value_text::ParseDouble(child->text, value) : hr;
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::GetBinary(LONG index, SAFEARRAY** bytes) {
  return Guarded(
      [&] {
        if (!bytes) return E_POINTER;
        *bytes = nullptr;
        const XmlNode* child = nullptr;
        HRESULT hr = ChildAt(index, &child);
        if (FAILED(hr)) return hr;
        if (child->nil) return S_OK;
        VARIANT v;
        VariantInit(&v);
        hr = variant_codec::Decode(c_xml_ns_xsd, c_bstr_xml_VT_ARRAY_UI1, child->text, false, &v);
        if (FAILED(hr)) return hr;
        *bytes = v.parray;
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::GetVariant(LONG index, VARIANT* value) {
  return Guarded(
      [&] {
        if (!value) return E_POINTER;
        VariantInit(value);
        const XmlNode* child = nullptr;
        HRESULT hr = ChildAt(index, &child);
        if (FAILED(hr)) return hr;
        const bool recordsClass =
            child->FindAttribute(c_xml_ns_serialization, c_bstr_xml_attr_clsid) != nullptr;
        if (!recordsClass) {
          hr =
              variant_codec::Decode(child->typeNs, child->typeName, child->text, child->nil, value);
          if (hr != S_FALSE) return hr;
        }
        ComPtr<IUnknown> object;
        hr = ReadObjectNode(context_, depth_ + 1, document_, child, L"", L"", object.put());
        if (FAILED(hr)) return hr;
        const std::wstring* dispatch =
            child->FindAttribute(c_xml_ns_serialization, c_bstr_xml_attr_dispatch);
        if (dispatch && text::Trim(*dispatch) == L"true") {
          ComPtr<IDispatch> asDispatch;
          if (object) {
            hr = object->QueryInterface(IID_IDispatch, asDispatch.put_void());
            if (FAILED(hr)) return hr;
          }
          value->vt = VT_DISPATCH;
          value->pdispVal = asDispatch.detach();
          return S_OK;
        }
        value->vt = VT_UNKNOWN;
        value->punkVal = object.detach();
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::GetObject(LONG index, BSTR ns, BSTR typeName, IUnknown** object) {
  return Guarded(
      [&] {
        if (!object) return E_POINTER;
        *object = nullptr;
        const XmlNode* child = nullptr;
        HRESULT hr = ChildAt(index, &child);
        if (FAILED(hr)) return hr;
        return ReadObjectNode(context_, depth_ + 1, document_, child, Text(ns), Text(typeName),
                              object);
      },
      E_UNEXPECTED);
}

HRESULT XMLSerializeData::get_Properties(IPropertySet** properties) {
  if (!properties) return E_POINTER;
  return context_->properties.CopyTo(properties);
}

HRESULT XMLSerializeData::SetFlag(BSTR name, VARIANT_BOOL value) {
  return context_->flags->SetFlag(name, value);
}

HRESULT XMLSerializeData::GetFlag(BSTR name, VARIANT_BOOL* value) {
  return context_->flags->GetFlag(name, value);
}

HRESULT XMLSerializeData::get_DocumentNamespace(BSTR* ns) {
  return Guarded(
      [&] {
        if (!ns) return E_POINTER;
        *ns = NewBstr(context_->documentNs);
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT WriteObjectNode(const std::shared_ptr<SerializationContext>& context, int depth,
                        IUnknown* object, XmlNode* node) {
  if (!object) {
    node->nil = true;
    return S_OK;
  }
  if (depth > kXmlMaxObjectDepth) return XML_E_TOODEEP;
  ComPtr<IXMLSerialize> serializable = QueryAs<IXMLSerialize>(object);
  if (!serializable) return E_NOINTERFACE;
  auto* data = new XMLSerializeData(context, depth);
  ComPtr<IXMLSerializeData> held = Adopt<IXMLSerializeData>(data);
  HRESULT hr = serializable->Serialize(held.get());
  if (FAILED(hr)) return hr;
  XmlNode written = data->TakeNode();
  node->typeNs = std::move(written.typeNs);
  node->typeName = std::move(written.typeName);
  node->children = std::move(written.children);
  CLSID clsid;
  if (ClassOf(object, &clsid))
    node->attributes.push_back({c_bstr_xml_attr_clsid, c_xml_ns_serialization, GuidText(clsid)});
  return S_OK;
}

HRESULT ReadObjectNode(const std::shared_ptr<SerializationContext>& context, int depth,
                       const std::shared_ptr<const XmlNode>& document, const XmlNode* node,
                       const std::wstring& askedNs, const std::wstring& askedType,
                       IUnknown** object) {
  *object = nullptr;
  if (node->nil) return S_OK;
  if (depth > kXmlMaxObjectDepth) return XML_E_TOODEEP;
  CLSID clsid;
  HRESULT hr;
  if (const std::wstring* recorded =
          node->FindAttribute(c_xml_ns_serialization, c_bstr_xml_attr_clsid)) {
    std::wstring text(text::Trim(*recorded));
    hr = IIDFromString(text.c_str(), &clsid);
    if (FAILED(hr)) return CO_E_CLASSSTRING;
  } else if (!node->typeName.empty()) {
    hr = LookupXmlTypeClass(node->typeNs, node->typeName, &clsid);
  } else {
    hr = LookupXmlTypeClass(askedNs, askedType, &clsid);
  }
  if (FAILED(hr)) return hr;
  ComPtr<IXMLSerialize> created;
  hr = ZyqCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLSerialize,
                         created.put_void());
  if (FAILED(hr)) return hr;
  auto* data = new XMLSerializeData(context, depth, document, node);
  ComPtr<IXMLSerializeData> held = Adopt<IXMLSerializeData>(data);
  hr = created->Deserialize(held.get());
  if (FAILED(hr)) return hr;
  return created->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
}

}  // namespace xml
