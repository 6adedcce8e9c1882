#include <xml/xml_document_writer.h>

#include <interfaces/xml/xml_constants.h>

#include <xml/xml_text.h>

namespace xml {

namespace {

constexpr const wchar_t* kXmlNs = L"http://www.w3.org/XML/1998/namespace";
constexpr const wchar_t* kXmlnsNs = L"http://www.w3.org/2000/xmlns/";

// The prefixes that well-known namespaces get when the writer declares them itself.
const wchar_t* UsualPrefix(const std::wstring& ns) {
  if (ns == c_xml_ns_xsi) return c_bstr_xml_nsprefix_xsi;
  if (ns == c_xml_ns_xsd) return c_bstr_xml_nsprefix_xsd;
  if (ns == c_xml_ns_serialization) return c_bstr_xml_nsprefix_serialization;
  return nullptr;
}

std::wstring QName(const std::wstring& prefix, const std::wstring& name) {
  return prefix.empty() ? name : prefix + L":" + name;
}

}  // namespace

bool XmlDocumentWriter::LookupNamespace(const std::wstring& prefix, std::wstring* ns) const {
  if (prefix == L"xml") {
    *ns = kXmlNs;
    return true;
  }
  if (pending_) {
    for (auto it = pending_->rbegin(); it != pending_->rend(); ++it) {
      if (it->prefix == prefix) {
        *ns = it->ns;
        return true;
      }
    }
  }
  for (auto e = open_.rbegin(); e != open_.rend(); ++e) {
    for (auto it = e->declarations.rbegin(); it != e->declarations.rend(); ++it) {
      if (it->prefix == prefix) {
        *ns = it->ns;
        return true;
      }
    }
  }
  if (prefix.empty()) {
    ns->clear();  // the default namespace is none until declared
    return true;
  }
  return false;
}

bool XmlDocumentWriter::LookupPrefix(const std::wstring& ns, std::wstring* prefix,
                                     bool attributeUse) const {
  auto check = [&](const Declaration& d) {
    if (d.ns != ns || (attributeUse && d.prefix.empty())) return false;
    std::wstring bound;
    // The prefix counts only when no inner declaration rebinds it.
    return LookupNamespace(d.prefix, &bound) && bound == ns;
  };
  if (pending_) {
    for (auto it = pending_->rbegin(); it != pending_->rend(); ++it) {
      if (check(*it)) {
        *prefix = it->prefix;
        return true;
      }
    }
  }
  for (auto e = open_.rbegin(); e != open_.rend(); ++e) {
    for (auto it = e->declarations.rbegin(); it != e->declarations.rend(); ++it) {
      if (check(*it)) {
        *prefix = it->prefix;
        return true;
      }
    }
  }
  return false;
}

std::wstring XmlDocumentWriter::PrefixFor(const std::wstring& ns, bool attributeUse,
                                          std::vector<Declaration>* added) {
  if (ns == kXmlNs) return L"xml";  // bound by XML itself, never declared
  std::wstring prefix;
  if (LookupPrefix(ns, &prefix, attributeUse)) return prefix;
  std::wstring bound;
  const wchar_t* usual = UsualPrefix(ns);
  if (usual && !LookupNamespace(usual, &bound)) {
    prefix = usual;
  } else {
    do {
      prefix = L"ns" + std::to_wstring(nextPrefix_++);
    } while (LookupNamespace(prefix, &bound));
  }
  added->push_back({prefix, ns});
  return prefix;
}

void XmlDocumentWriter::CloseStartTag() {
  if (startTagOpen_) {
    out_ += '>';
    startTagOpen_ = false;
  }
}

HRESULT XmlDocumentWriter::StartElement(const std::wstring& localName, const std::wstring& ns,
                                        const std::vector<XmlAttribute>& attributes,
                                        const std::vector<Declaration>& declarations, bool empty) {
  if (!text::IsNCName(localName)) return E_INVALIDARG;
  if (open_.empty() && rootDone_) return E_UNEXPECTED;
  for (size_t i = 0; i < declarations.size(); ++i) {
    const Declaration& d = declarations[i];
    if ((!d.prefix.empty() && !text::IsNCName(d.prefix)) || text::NeedsEscape(d.ns))
      return E_INVALIDARG;
    if (!d.prefix.empty() && d.ns.empty()) return E_INVALIDARG;  // a prefix cannot be undeclared
    if (d.prefix == L"xml" || d.prefix == L"xmlns" || d.ns == kXmlNs || d.ns == kXmlnsNs)
      return E_INVALIDARG;
    for (size_t k = 0; k < i; ++k) {
      if (declarations[k].prefix == d.prefix) return E_INVALIDARG;  // one declaration per prefix
    }
  }
  for (size_t i = 0; i < attributes.size(); ++i) {
    const XmlAttribute& a = attributes[i];
    if (!text::IsNCName(a.localName) || text::NeedsEscape(a.value) || text::NeedsEscape(a.ns)) {
      return E_INVALIDARG;
    }
    // Declarations are made through `declarations`; the escaped mark only by WriteText.
    if ((a.ns.empty() && a.localName == L"xmlns") || a.ns == kXmlnsNs) return E_INVALIDARG;
    if (a.ns == c_xml_ns_serialization && a.localName == c_bstr_xml_attr_escaped)
      return E_INVALIDARG;
    for (size_t k = 0; k < i; ++k) {
      if (attributes[k].ns == a.ns && attributes[k].localName == a.localName) return E_INVALIDARG;
    }
  }
  CloseStartTag();

  OpenElement element;
  element.declarations = declarations;
  pending_ = &element.declarations;
  std::wstring prefix;
  if (ns.empty()) {
    // An unqualified element inside a default namespace undeclares it.
    std::wstring defaultNs;
    LookupNamespace(L"", &defaultNs);
    if (!defaultNs.empty()) element.declarations.push_back({L"", L""});
  } else {
    prefix = PrefixFor(ns, false, &element.declarations);
  }
  std::vector<std::wstring> attributeNames;
  for (const XmlAttribute& a : attributes) {
    attributeNames.push_back(
        a.ns.empty() ? a.localName
                     : QName(PrefixFor(a.ns, true, &element.declarations), a.localName));
  }
  pending_ = nullptr;
  element.qname = QName(prefix, localName);

  if (!started_) {
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    started_ = true;
  }
  out_ += '<';
  text::AppendUtf8(&out_, element.qname);
  for (const Declaration& d : element.declarations) {
    out_ += d.prefix.empty() ? " xmlns" : " xmlns:";
    text::AppendUtf8(&out_, d.prefix);
    out_ += "=\"";
    text::AppendMarkup(&out_, d.ns, true);
    out_ += '"';
  }
  for (size_t i = 0; i < attributes.size(); ++i) {
    out_ += ' ';
    text::AppendUtf8(&out_, attributeNames[i]);
    out_ += "=\"";
    text::AppendMarkup(&out_, attributes[i].value, true);
    out_ += '"';
  }
  if (empty) {
    out_ += "/>";
    if (open_.empty()) rootDone_ = true;
    return S_OK;
  }
  startTagOpen_ = true;
  open_.push_back(std::move(element));
  return S_OK;
}

HRESULT XmlDocumentWriter::WriteText(const std::wstring& text) {
  if (open_.empty()) return E_UNEXPECTED;
  OpenElement& element = open_.back();
  if (text::NeedsEscape(text) && !element.escaped) {
    if (!startTagOpen_) return E_UNEXPECTED;
    // Mark the element; its prefix is declared on the element itself when not in scope.
    std::vector<Declaration> added;
    std::wstring prefix = PrefixFor(c_xml_ns_serialization, true, &added);
    for (const Declaration& d : added) {
      out_ += " xmlns:";
      text::AppendUtf8(&out_, d.prefix);
      out_ += "=\"";
      text::AppendMarkup(&out_, d.ns, true);
      out_ += '"';
      element.declarations.push_back(d);
    }
    out_ += ' ';
    text::AppendUtf8(&out_, QName(prefix, c_bstr_xml_attr_escaped));
    out_ += "=\"true\"";
    element.escaped = true;
  }
  CloseStartTag();
  text::AppendMarkup(&out_, element.escaped ? text::Escape(text) : text, false);
  return S_OK;
}

HRESULT XmlDocumentWriter::EndElement() {
  if (open_.empty()) return E_UNEXPECTED;
  if (startTagOpen_) {
    out_ += "/>";
    startTagOpen_ = false;
  } else {
    out_ += "</";
    text::AppendUtf8(&out_, open_.back().qname);
    out_ += '>';
  }
  open_.pop_back();
  if (open_.empty()) rootDone_ = true;
  return S_OK;
}

HRESULT XmlDocumentWriter::Close() {
  while (!open_.empty()) EndElement();
  return S_OK;
}

std::string XmlDocumentWriter::TakeOutput() {
  std::string taken;
  taken.swap(out_);
  return taken;
}

}  // namespace xml
