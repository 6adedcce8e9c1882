// The error lookup service of geodatabase error records: gives back the source and description
// that a record carries as its two parameters, and the record's lookup identifier as help context.
#pragma once
#include <interfaces/geodatabase/errors.h>
#include <platform/errorinfo.h>

#include <framework/unknown.h>

namespace recordkit {

class GeoDatabaseELS final : public framework::Unknown, public IErrorLookup {
 public:
  explicit GeoDatabaseELS(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"GeoDatabaseELS"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // The parameters must hold exactly two texts: 0 the description, 1 the source.
  HRESULT GetErrorDescription(HRESULT error, DWORD lookupId, DISPPARAMS* params, LCID locale,
                              BSTR* source, BSTR* description) override;
  HRESULT GetHelpInfo(HRESULT error, DWORD lookupId, LCID locale, BSTR* helpFile,
                      DWORD* helpContext) override;
  HRESULT ReleaseErrors(DWORD dynamicErrorId) override;
};

// The help file of the geodatabase errors.
inline constexpr const wchar_t* kGeoDatabaseErrorHelpFile = L"geodatabase_errors.hlp";

}  // namespace recordkit
