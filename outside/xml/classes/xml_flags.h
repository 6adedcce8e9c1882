// XMLFlags: named switches shared by the objects of one serialisation pass; names are compared
// exactly.
#pragma once
#include <map>
#include <string>

#include <framework/unknown.h>
#include <interfaces/xml/xml_flags.h>

namespace xml {

class XMLFlags : public framework::Unknown, public IXMLFlags {
 public:
  explicit XMLFlags(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"XMLFlags"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT SetFlag(BSTR name, VARIANT_BOOL value) override;
  HRESULT GetFlag(BSTR name, VARIANT_BOOL* value) override;

 private:
  std::map<std::wstring, bool> flags_;
};

}  // namespace xml
