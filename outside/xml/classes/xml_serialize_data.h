// XMLSerializeData: the element an object writes itself into (Serialize) or reads itself from
// (Deserialize). A writing element assembles an XmlNode; a reading one reads a node of a parsed
// document. Objects nested in elements get elements of their own, sharing the pass's context.
//
// Form of the elements: every child element is unqualified and named as the caller names it.
// Values carry their type as xsi:type (see variant_codec.h); strings are untyped text; a null
// string or object is xsi:nil="true". An object element carries the object's own type as
// xsi:type and its class identifier as ovs:clsid, from which a reader creates it.
#pragma once
#include <memory>
#include <string>

#include <framework/unknown.h>
#include <interfaces/xml/xml_flags.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <platform/com_ptr.h>

#include <xml/xml_node.h>

namespace xml {

// Objects nested deeper than this inside one another are refused with XML_E_TOODEEP.
inline constexpr int kXmlMaxObjectDepth = 256;

// What every element of one serialisation pass shares.
struct SerializationContext {
  ComPtr<IPropertySet> properties;
  ComPtr<IXMLFlags> flags;
  std::wstring documentNs;
};

class XMLSerializeData : public framework::Unknown, public IXMLSerializeData {
 public:
  // A writing element.
  XMLSerializeData(std::shared_ptr<SerializationContext> context, int depth);
  // A reading element over `node` of `document`.
  XMLSerializeData(std::shared_ptr<SerializationContext> context, int depth,
                   std::shared_ptr<const XmlNode> document, const XmlNode* node);
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"XMLSerializeData"; }

  HRESULT put_TypeName(BSTR name) override;
  HRESULT put_TypeNamespace(BSTR ns) override;
  HRESULT AddString(BSTR name, BSTR text) override;
  HRESULT AddBoolean(BSTR name, VARIANT_BOOL value) override;
  HRESULT AddInteger(BSTR name, LONG value) override;
  HRESULT AddDouble(BSTR name, DOUBLE value) override;
  HRESULT AddBinary(BSTR name, SAFEARRAY* bytes) override;
  HRESULT AddVariant(BSTR name, VARIANT value) override;
  HRESULT AddObject(BSTR name, IUnknown* object) override;

  HRESULT get_ElementCount(LONG* count) override;
  HRESULT Find(BSTR name, LONG* index) override;
  HRESULT GetString(LONG index, BSTR* text) override;
  HRESULT GetBoolean(LONG index, VARIANT_BOOL* value) override;
  HRESULT GetInteger(LONG index, LONG* value) override;
  HRESULT GetDouble(LONG index, DOUBLE* value) override;
  HRESULT GetBinary(LONG index, SAFEARRAY** bytes) override;
  HRESULT GetVariant(LONG index, VARIANT* value) override;
  HRESULT GetObject(LONG index, BSTR ns, BSTR typeName, IUnknown** object) override;

  HRESULT get_Properties(IPropertySet** properties) override;
  HRESULT SetFlag(BSTR name, VARIANT_BOOL value) override;
  HRESULT GetFlag(BSTR name, VARIANT_BOOL* value) override;
  HRESULT get_DocumentNamespace(BSTR* ns) override;

  // The element written, taken once the object's Serialize returned; the element then refuses
  // every further call.
  XmlNode TakeNode();

 private:
  // The child to write: a new unqualified element of that name (E_INVALIDARG for a name that is
  // not an XML name). Throws E_UNEXPECTED when the element is not writing.
  HRESULT NewChild(BSTR name, XmlNode** child);
  // The child at a position; E_INVALIDARG outside the children, E_UNEXPECTED when not reading.
  HRESULT ChildAt(LONG index, const XmlNode** child) const;
  // The same, refusing a nil element with DISP_E_TYPEMISMATCH.
  HRESULT ValueChild(LONG index, const XmlNode** child) const;
  HRESULT AddValue(BSTR name, const VARIANT& value);

  std::shared_ptr<SerializationContext> context_;
  int depth_;
  bool writing_;
  bool finished_ = false;
  XmlNode node_;  // the element being written
  std::shared_ptr<const XmlNode> document_;
  const XmlNode* read_ = nullptr;  // the element being read
};

// Writes an object (IXMLSerialize) into `node`: its type, its class identifier and its elements.
// E_NOINTERFACE for an object that cannot serialise itself.
HRESULT WriteObjectNode(const std::shared_ptr<SerializationContext>& context, int depth,
                        IUnknown* object, XmlNode* node);
// Creates and reads the object of `node`: by its recorded class identifier, else by the class
// registered for its type (or, when it has no type, for the type asked for). A nil element gives
// a null object.
HRESULT ReadObjectNode(const std::shared_ptr<SerializationContext>& context, int depth,
                       const std::shared_ptr<const XmlNode>& document, const XmlNode* node,
                       const std::wstring& askedNs, const std::wstring& askedType,
                       IUnknown** object);

}  // namespace xml
