// LongArray: an ordered list of 32-bit integers.
#pragma once
#include <vector>

#include <framework/clone.h>
#include <interfaces/objects/array.h>
#include <interfaces/xml/xml_serialize.h>

namespace objects {

class LongArray : public ZYQClone, public ILongArray, public IXMLSerialize {
 public:
  explicit LongArray(IUnknown* outer) : ZYQClone(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"LongArray"; }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  HRESULT get_Count(LONG* count) override;
  HRESULT get_Element(LONG index, LONG* value) override;
  HRESULT put_Element(LONG index, LONG value) override;
  HRESULT Add(LONG value) override;
  HRESULT Insert(LONG index, LONG value) override;
  HRESULT Remove(LONG index) override;
  HRESULT RemoveAll() override;

  // Form: version, count, the values as 32-bit little-endian integers.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // XML form: type "ArrayOfInt" in the document's namespace, one "int" element per value.
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

 private:
  std::vector<LONG> values_;
};

}  // namespace objects
