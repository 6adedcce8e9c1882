// XMLSerializer: writes an object as an element through an XML writer and reads one back from the
// element a reader stands on (IXMLSerializer).
#pragma once
#include <framework/unknown.h>
#include <interfaces/xml/xml_serializer.h>

namespace xml {

class XMLSerializer : public framework::Unknown, public IXMLSerializer {
 public:
  explicit XMLSerializer(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"XMLSerializer"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT WriteObject(IXMLWriter* writer, IPropertySet* properties, IXMLFlags* flags,
                      BSTR elementName, BSTR elementNamespace, IUnknown* object) override;
  HRESULT ReadObject(IXMLReader* reader, IPropertySet* properties, IXMLFlags* flags,
                     IUnknown** object) override;
};

}  // namespace xml
