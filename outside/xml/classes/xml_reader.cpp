#include "xml_reader.h"

#include <string>

#include <platform/guarded.h>

#include "bstr_text.h"
#include <xml/xml_document_reader.h>

namespace xml {

HRESULT XMLReader::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IXMLReader) return AnswerInterface(static_cast<IXMLReader*>(this), object);
  if (riid == IID_IXMLNodeAccess)
    return AnswerInterface(static_cast<IXMLNodeAccess*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT XMLReader::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_XMLReader;
  return S_OK;
}

HRESULT XMLReader::ReadFrom(IStream* stream) {
  return Guarded(
      [&] {
        if (!stream) return E_POINTER;
        document_.reset();
        path_.clear();
        // The document is read to the end of the stream in pieces; nothing is sized from its
        // content.
        std::string bytes;
        char buffer[65536];
        for (;;) {
          ULONG read = 0;
          HRESULT hr = stream->Read(buffer, sizeof(buffer), &read);
          if (FAILED(hr)) return hr;
          bytes.append(buffer, read);
          if (hr == S_FALSE || read < sizeof(buffer)) break;
        }
        auto document = std::make_shared<XmlNode>();
        HRESULT hr = ParseXmlDocument(bytes.data(), bytes.size(), document.get());
        if (FAILED(hr)) return hr;
        document_ = std::move(document);
        path_.push_back({document_.get(), 0});
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLReader::get_LocalName(BSTR* name) {
  return Guarded(
      [&] {
        if (!name) return E_POINTER;
        *name = nullptr;
        if (!Current()) return E_UNEXPECTED;
        *name = NewBstr(Current()->localName);
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLReader::get_NamespaceURI(BSTR* ns) {
  return Guarded(
      [&] {
        if (!ns) return E_POINTER;
        *ns = nullptr;
        if (!Current()) return E_UNEXPECTED;
        if (!Current()->ns.empty()) *ns = NewBstr(Current()->ns);
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLReader::get_Text(BSTR* text) {
  return Guarded(
      [&] {
        if (!text) return E_POINTER;
        *text = nullptr;
        if (!Current()) return E_UNEXPECTED;
        if (!Current()->nil) *text = NewBstr(Current()->text);
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLReader::GetAttribute(BSTR localName, BSTR ns, BSTR* value) {
  return Guarded(
      [&] {
        if (!value) return E_POINTER;
        *value = nullptr;
        if (!Current()) return E_UNEXPECTED;
        const std::wstring* found = Current()->FindAttribute(Text(ns), Text(localName));
        if (!found) return S_FALSE;
        *value = NewBstr(*found);
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLReader::HasChildren(VARIANT_BOOL* hasChildren) {
  if (!hasChildren) return E_POINTER;
  if (!Current()) return E_UNEXPECTED;
  *hasChildren = Current()->children.empty() ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

HRESULT XMLReader::Descend() {
  return Guarded(
      [&] {
        if (!Current()) return E_UNEXPECTED;
        if (Current()->children.empty()) return S_FALSE;
        path_.push_back({&Current()->children.front(), 0});
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLReader::Ascend() {
  if (!Current()) return E_UNEXPECTED;
  if (path_.size() == 1) return S_FALSE;
  path_.pop_back();
  return S_OK;
}

HRESULT XMLReader::NextSibling() {
  if (!Current()) return E_UNEXPECTED;
  if (path_.size() == 1) return S_FALSE;  // the root has no siblings
  const XmlNode* parent = path_[path_.size() - 2].node;
  size_t next = path_.back().index + 1;
  if (next >= parent->children.size()) return S_FALSE;
  path_.back() = {&parent->children[next], next};
  return S_OK;
}

HRESULT XMLReader::GetCurrentNode(std::shared_ptr<const XmlNode>* document,
                                  const XmlNode** current) {
  if (!document || !current) return E_POINTER;
  if (!Current()) return E_UNEXPECTED;
  *document = document_;
  *current = Current();
  return S_OK;
}

}  // namespace xml
