#include "xml_attributes.h"

#include <platform/bstring.h>
#include <platform/guarded.h>

#include "bstr_text.h"

namespace xml {

BSTR NewBstr(const std::wstring& text) {
  BSTR s = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!s) throw std::bad_alloc();
  return s;
}

HRESULT XMLAttributes::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IXMLAttributes)
    return AnswerInterface(static_cast<IXMLAttributes*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT XMLAttributes::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_XMLAttributes;
  return S_OK;
}

HRESULT XMLAttributes::AddAttribute(BSTR localName, BSTR ns, BSTR value) {
  return Guarded(
      [&] {
        if (SysStringLen(localName) == 0) return E_INVALIDARG;
        items_.push_back({Text(localName), Text(ns), Text(value)});
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLAttributes::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(items_.size());
  return S_OK;
}

HRESULT XMLAttributes::GetAttribute(LONG index, BSTR* localName, BSTR* ns, BSTR* value) {
  return Guarded(
      [&] {
        if (!localName || !ns || !value) return E_POINTER;
        *localName = *ns = *value = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= items_.size()) return E_INVALIDARG;
        const XmlAttribute& a = items_[static_cast<size_t>(index)];
        BString name = BString::Adopt(NewBstr(a.localName));
        BString space = BString::Adopt(NewBstr(a.ns));
        *value = NewBstr(a.value);
        *localName = name.detach();
        *ns = space.detach();
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT ReadAttributes(IXMLAttributes* attributes, std::vector<XmlAttribute>* out) {
  out->clear();
  if (!attributes) return S_OK;
  LONG count = 0;
  HRESULT hr = attributes->get_Count(&count);
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < count; ++i) {
    BString name, ns, value;
    hr = attributes->GetAttribute(i, &name, &ns, &value);
    if (FAILED(hr)) return hr;
    out->push_back({Text(name), Text(ns), Text(value)});
  }
  return S_OK;
}

}  // namespace xml
