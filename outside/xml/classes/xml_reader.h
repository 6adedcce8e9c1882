// XMLReader: reads a whole document from a stream into an element tree and walks it (IXMLReader).
#pragma once
#include <memory>
#include <vector>

#include <framework/unknown.h>
#include <interfaces/xml/xml_reader.h>

#include "xml_node_access.h"

namespace xml {

class XMLReader : public framework::Unknown, public IXMLReader, public IXMLNodeAccess {
 public:
  explicit XMLReader(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"XMLReader"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT ReadFrom(IStream* stream) override;
  HRESULT get_LocalName(BSTR* name) override;
  HRESULT get_NamespaceURI(BSTR* ns) override;
  HRESULT get_Text(BSTR* text) override;
  HRESULT GetAttribute(BSTR localName, BSTR ns, BSTR* value) override;
  HRESULT HasChildren(VARIANT_BOOL* hasChildren) override;
  HRESULT Descend() override;
  HRESULT Ascend() override;
  HRESULT NextSibling() override;

  HRESULT GetCurrentNode(std::shared_ptr<const XmlNode>* document,
                         const XmlNode** current) override;

 private:
  // The element the reader stands on, or null before a document was read.
  const XmlNode* Current() const { return path_.empty() ? nullptr : path_.back().node; }

  struct Step {
    const XmlNode* node;
    size_t index;  // position among its parent's children
  };
  std::shared_ptr<const XmlNode> document_;
  std::vector<Step> path_;
};

}  // namespace xml
