// PropertySet: named values in the order added, names compared ignoring case.
#pragma once
#include <utility>
#include <vector>

#include <framework/clone.h>
#include <interfaces/objects/property_set.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/bstring.h>
#include <zyqcore/variant.h>

namespace objects {

class PropertySet : public framework::ZYQClone, public IPropertySet, public IXMLSerialize {
 public:
  explicit PropertySet(IUnknown* outer) : framework::ZYQClone(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"PropertySet"; }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  HRESULT get_Count(LONG* count) override;
  HRESULT GetProperty(BSTR name, VARIANT* value) override;
  HRESULT SetProperty(BSTR name, VARIANT value) override;
  HRESULT GetAllProperties(VARIANT* names, VARIANT* values) override;
  HRESULT RemoveProperty(BSTR name) override;
  HRESULT IsEqual(IPropertySet* other, VARIANT_BOOL* equal) override;

  // Two sets are equal by content, whatever the order of their properties.
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;

  // Form: version, count, then each property as its name (string record) and its value (variant
  // form; objects with their class identifiers).
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // XML form: type "PropertySet" in the document's namespace; per property a "Key" element (the
  // name) followed by a "Value" element (typed value, or an object with its class identifier).
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

 private:
  using Property = std::pair<BString, Variant>;
  // The position of the named property, or -1.
  LONG Find(BSTR name) const;
  // Checks that a property read from a stream or a document can join the ones read before it.
  static HRESULT CheckReadName(const std::vector<Property>& read, BSTR name);

  std::vector<Property> properties_;
};

}  // namespace objects
