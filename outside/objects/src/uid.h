// UID: an identifier object holding one GUID, set from its text, a ProgID or the GUID itself.
#pragma once
#include <framework/clone.h>
#include <interfaces/objects/uid.h>

namespace objects {

class UID : public framework::ZYQClone, public IUID, public IUIDAdmin {
 public:
  explicit UID(IUnknown* outer) : framework::ZYQClone(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"UID"; }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  HRESULT get_Value(VARIANT* value) override;
  HRESULT put_Value(VARIANT value) override;

  HRESULT get_GUID(GUID* value) override;
  HRESULT put_GUID(const GUID* value) override;

  // Form: version, the 16-byte GUID.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

 private:
  GUID value_ = GUID_NULL;
};

}  // namespace objects
