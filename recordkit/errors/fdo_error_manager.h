// The per-thread service through which data-access code reports a geodatabase failure: it turns the
// code into a message, appends it as a record to the geodatabase error object that it leaves as
// the thread's error information (earlier errors on the thread kept as earlier records), and
// answers the code for the failing method to return.
#pragma once
#include <interfaces/geodatabase/errors.h>
#include <platform/com_ptr.h>

#include <framework/unknown.h>

namespace recordkit {

class FdoErrorManager final : public framework::Unknown, public IFDOErrorManager {
 public:
  explicit FdoErrorManager(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FdoErrorManager"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT GetErrorMessage(HRESULT code, BSTR* message) override;
  HRESULT ChainError(HRESULT code, const IID* iid, BSTR detail) override;
  HRESULT ChainOtherError(HRESULT code, const CLSID* lookupClass, BSTR source, const IID* iid,
                          BSTR description) override;
  HRESULT ClearErrors() override;

 private:
  // Takes the thread's error information and gives the geodatabase error object that the next
  // record goes to: the thread's own when it is one, else a new one holding the old error's
  // records. Null when no geodatabase error object can be made.
  ComPtr<IGeoDatabaseErrorRecordsImpl> TakeOverThreadError();
  // Sets the error object as the thread's error information.
  static void SetThreadError(IGeoDatabaseErrorRecordsImpl* error);
};

}  // namespace recordkit
