// XMLNamespaces: the namespace declarations handed to a writer's StartElement.
#pragma once
#include <vector>

#include <framework/unknown.h>
#include <interfaces/xml/xml_namespaces.h>

#include <xml/xml_document_writer.h>

namespace xml {

class XMLNamespaces : public framework::Unknown, public IXMLNamespaces {
 public:
  explicit XMLNamespaces(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"XMLNamespaces"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT AddNamespace(BSTR prefix, BSTR ns) override;
  HRESULT get_Count(LONG* count) override;
  HRESULT GetNamespace(LONG index, BSTR* prefix, BSTR* ns) override;

  void Add(XmlDocumentWriter::Declaration declaration) { items_.push_back(std::move(declaration)); }

 private:
  std::vector<XmlDocumentWriter::Declaration> items_;
};

// The declarations of any IXMLNamespaces, read through the interface.
HRESULT ReadNamespaces(IXMLNamespaces* namespaces,
                       std::vector<XmlDocumentWriter::Declaration>* out);

}  // namespace xml
