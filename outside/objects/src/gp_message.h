// GPMessage: a geoprocessing message (type, error code, description).
#pragma once
#include <framework/unknown.h>
#include <interfaces/objects/gp_message.h>
#include <platform/bstring.h>

namespace objects {

class GPMessage : public framework::Unknown, public IGPMessage {
 public:
  explicit GPMessage(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"GPMessage"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_Type(LONG* type) override;
  HRESULT put_Type(LONG type) override;
  HRESULT get_ErrorCode(LONG* code) override;
  HRESULT put_ErrorCode(LONG code) override;
  HRESULT get_Description(BSTR* text) override;
  HRESULT put_Description(BSTR text) override;

 private:
  LONG type_ = 0;
  LONG errorCode_ = 0;
  BString description_;
};

}  // namespace objects
