#include "xml_namespaces.h"

#include <platform/bstring.h>
#include <platform/guarded.h>

#include "bstr_text.h"

namespace xml {

HRESULT XMLNamespaces::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IXMLNamespaces)
    return AnswerInterface(static_cast<IXMLNamespaces*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT XMLNamespaces::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_XMLNamespaces;
  return S_OK;
}

HRESULT XMLNamespaces::AddNamespace(BSTR prefix, BSTR ns) {
  return Guarded(
      [&] {
        items_.push_back({Text(prefix), Text(ns)});
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLNamespaces::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(items_.size());
  return S_OK;
}

HRESULT XMLNamespaces::GetNamespace(LONG index, BSTR* prefix, BSTR* ns) {
  return Guarded(
      [&] {
        if (!prefix || !ns) return E_POINTER;
        *prefix = *ns = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= items_.size()) return E_INVALIDARG;
        const XmlDocumentWriter::Declaration& d = items_[static_cast<size_t>(index)];
        BString p = BString::Adopt(NewBstr(d.prefix));
        *ns = NewBstr(d.ns);
        *prefix = p.detach();
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT ReadNamespaces(IXMLNamespaces* namespaces,
                       std::vector<XmlDocumentWriter::Declaration>* out) {
  out->clear();
  if (!namespaces) return S_OK;
  LONG count = 0;
  HRESULT hr = namespaces->get_Count(&count);
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < count; ++i) {
    BString prefix, ns;
    hr = namespaces->GetNamespace(i, &prefix, &ns);
    if (FAILED(hr)) return hr;
    out->push_back({Text(prefix), Text(ns)});
  }
  return S_OK;
}

}  // namespace xml
