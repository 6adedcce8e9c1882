// XMLWriter: the streaming XML writer over a stream (IXMLWriter). Every call passes the text it
// produced on to the stream at once.
#pragma once
#include <memory>

#include <framework/unknown.h>
#include <interfaces/xml/xml_writer.h>
#include <platform/com_ptr.h>

#include <xml/xml_document_writer.h>

namespace xml {

class XMLWriter : public framework::Unknown, public IXMLWriter {
 public:
  explicit XMLWriter(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"XMLWriter"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT WriteTo(IStream* stream) override;
  HRESULT StartElement(BSTR localName, BSTR ns, IXMLAttributes* attributes,
                       IXMLNamespaces* declarations, VARIANT_BOOL emptyElement) override;
  HRESULT EndElement() override;
  HRESULT WriteText(VARIANT value) override;
  HRESULT WriteBinary(SAFEARRAY* bytes) override;
  HRESULT LookupPrefix(BSTR ns, BSTR* prefix) override;
  HRESULT LookupNamespace(BSTR prefix, BSTR* ns) override;
  HRESULT Close() override;

 private:
  // Passes the text produced so far to the stream.
  HRESULT Flush();

  std::unique_ptr<XmlDocumentWriter> writer_;
  ComPtr<IStream> stream_;
};

}  // namespace xml
