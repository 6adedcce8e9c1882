// FieldChoiceList: builds the choices that a tool offers for a parameter whose values are
// geoprocessing values (fields, for instance): a coded-value domain with one code per distinct
// text of the values, narrowed to the codes of the given domain when that is a coded-value domain.
#pragma once
#include <framework/unknown.h>
#include <interfaces/geodatabase/gp_value.h>

namespace objects {

class FieldChoiceList : public framework::Unknown, public IGPChoiceList {
 public:
  explicit FieldChoiceList(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FieldChoiceList"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // Null values give an empty domain; a null entry is skipped; an entry that is no geoprocessing
  // value (IGPValue) fails with E_INVALIDARG, as does a failure to read its text.
  HRESULT MakeChoiceList(IArray* values, IGPDomain* domain, IGPCodedValueDomain** choices) override;
};

}  // namespace objects
