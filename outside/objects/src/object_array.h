// Array: an ordered list of objects, null entries allowed, that also knows the XML type name of
// its elements.
#pragma once
#include <vector>

#include <framework/clone.h>
#include <interfaces/objects/array.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>

namespace objects {

class Array : public framework::ZYQClone, public IArray, public IXMLArray, public IXMLSerialize {
 public:
  explicit Array(IUnknown* outer) : framework::ZYQClone(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"Array"; }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  HRESULT get_Count(LONG* count) override;
  HRESULT get_Element(LONG index, IUnknown** element) override;
  HRESULT Add(IUnknown* element) override;
  HRESULT Insert(LONG index, IUnknown* element) override;
  HRESULT Remove(LONG index) override;
  HRESULT RemoveAll() override;

  HRESULT get_ElementTypeName(BSTR* name) override;
  HRESULT put_ElementTypeName(BSTR name) override;
  HRESULT get_ElementNamespace(BSTR* ns) override;
  HRESULT put_ElementNamespace(BSTR ns) override;

  // Form: version, count, each entry in the object form (class identifier and own data; a null
  // entry as GUID_NULL), then the element type name and namespace as string records.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // XML form: type "ArrayOf" followed by the element type name ("ArrayOfAnyType" without one), in
  // the element namespace (the document's without one); one element per entry, named by the element
  // type, an object with its class identifier or nil for a null entry.
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

 private:
  std::vector<ComPtr<IUnknown>> elements_;
  BString elementType_;
  BString elementNamespace_;
};

}  // namespace objects
