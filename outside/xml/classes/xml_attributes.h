// XMLAttributes: the attributes handed to a writer's StartElement.
#pragma once
#include <vector>

#include <framework/unknown.h>
#include <interfaces/xml/xml_attributes.h>

#include <xml/xml_node.h>

namespace xml {

class XMLAttributes : public framework::Unknown, public IXMLAttributes {
 public:
  explicit XMLAttributes(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"XMLAttributes"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT AddAttribute(BSTR localName, BSTR ns, BSTR value) override;
  HRESULT get_Count(LONG* count) override;
  HRESULT GetAttribute(LONG index, BSTR* localName, BSTR* ns, BSTR* value) override;

  // Adds an attribute from within the library.
  void Add(XmlAttribute attribute) { items_.push_back(std::move(attribute)); }

 private:
  std::vector<XmlAttribute> items_;
};

// The attributes of any IXMLAttributes, read through the interface.
HRESULT ReadAttributes(IXMLAttributes* attributes, std::vector<XmlAttribute>* out);

}  // namespace xml
