// The base of the tests' IXMLSerializeData doubles: it lives on the test's stack, refuses every
// element operation with E_NOTIMPL, and has no properties, flags or document namespace. A double
// overrides what its test uses.
#pragma once
#include <interfaces/xml/xml_serialize_data.h>

namespace recordkit {

class XmlDataDouble : public IXMLSerializeData {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IXMLSerializeData) return E_NOINTERFACE;
    *object = static_cast<IXMLSerializeData*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT put_TypeName(BSTR) override { return E_NOTIMPL; }
  HRESULT put_TypeNamespace(BSTR) override { return E_NOTIMPL; }
  HRESULT AddString(BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT AddBoolean(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT AddInteger(BSTR, LONG) override { return E_NOTIMPL; }
  HRESULT AddDouble(BSTR, DOUBLE) override { return E_NOTIMPL; }
  HRESULT AddBinary(BSTR, SAFEARRAY*) override { return E_NOTIMPL; }
  HRESULT AddVariant(BSTR, VARIANT) override { return E_NOTIMPL; }
  HRESULT AddObject(BSTR, IUnknown*) override { return E_NOTIMPL; }
  HRESULT get_ElementCount(LONG*) override { return E_NOTIMPL; }
  HRESULT Find(BSTR, LONG*) override { return E_NOTIMPL; }
  HRESULT GetString(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT GetBoolean(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetInteger(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT GetDouble(LONG, DOUBLE*) override { return E_NOTIMPL; }
  HRESULT GetBinary(LONG, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT GetVariant(LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetObject(LONG, BSTR, BSTR, IUnknown**) override { return E_NOTIMPL; }
  HRESULT get_Properties(IPropertySet** properties) override {
    *properties = nullptr;
    return S_OK;
  }
  HRESULT SetFlag(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT GetFlag(BSTR, VARIANT_BOOL* value) override {
    *value = VARIANT_FALSE;
    return S_FALSE;
  }
  HRESULT get_DocumentNamespace(BSTR* ns) override {
    *ns = nullptr;
    return S_OK;
  }

 protected:
  ~XmlDataDouble() = default;
};

}  // namespace recordkit
