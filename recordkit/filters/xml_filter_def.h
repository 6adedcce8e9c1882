// XMLFilterDef: one condition on an XML field (the field's name and an expression) that travels in
// a query filter's definition list. It holds the two texts, copies, compares and persists them.
#pragma once
#include <interfaces/geodatabase/version_support.h>
#include <interfaces/geodatabase/xml_filter_def.h>
#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/bstring.h>
#include <platform/stream.h>

#include <framework/unknown.h>

namespace recordkit {

class XMLFilterDef final : public framework::Unknown,
                           public IFilterDef,
                           public IXMLFilterDef,
                           public IClone,
                           public IPersistStream,
                           public IXMLSerialize,
                           public IDocumentVersionSupport,
                           public IXMLVersionSupport {
 public:
  explicit XMLFilterDef(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"XMLFilterDef"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_FieldName(BSTR* fieldName) override;
  HRESULT put_FieldName(BSTR fieldName) override;
  HRESULT get_Expression(BSTR* expression) override;
  HRESULT put_Expression(BSTR expression) override;

  HRESULT Clone(IClone** clone) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  HRESULT IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL* supported) override;
  HRESULT ConvertToSupportedObject(ovixTarvolaVersion release, IUnknown** substitute) override;
  HRESULT get_MinNamespaceSupported(BSTR* ns) override;

 private:
  BString fieldName_;
  BString expression_;
  bool dirty_ = false;
};

}  // namespace recordkit
