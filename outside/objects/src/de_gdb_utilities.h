// DEGdbUtilities: helpers of the data elements; gives the display text of a field type.
#pragma once
#include <framework/unknown.h>
#include <interfaces/objects/de_gdb_utilities.h>

namespace objects {

class DEGdbUtilities : public framework::Unknown, public IDEGdbUtilities {
 public:
  explicit DEGdbUtilities(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"DEGdbUtilities"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT GetFieldTypeDisplayName(LONG fieldType, BSTR* name) override;
};

}  // namespace objects
