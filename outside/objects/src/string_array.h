// StringArray: an ordered list of texts; null and empty texts stay apart, embedded NULs are kept.
#pragma once
#include <vector>

#include <framework/clone.h>
#include <interfaces/objects/array.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/bstring.h>

namespace objects {

class StringArray : public ZYQClone, public IStringArray, public IXMLSerialize {
 public:
  explicit StringArray(IUnknown* outer) : ZYQClone(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"StringArray"; }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  HRESULT get_Count(LONG* count) override;
  HRESULT get_Element(LONG index, BSTR* value) override;
  HRESULT put_Element(LONG index, BSTR value) override;
  HRESULT Add(BSTR value) override;
  HRESULT Insert(LONG index, BSTR value) override;
  HRESULT Remove(LONG index) override;
  HRESULT RemoveAll() override;

  // Form: version, count, each text as a string record.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // XML form: type "ArrayOfString" in the document's namespace, one "string" element per text (nil
  // for a null text).
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

 private:
  std::vector<BString> values_;
};

}  // namespace objects
