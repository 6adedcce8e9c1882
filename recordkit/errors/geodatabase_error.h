// The error object that geodatabase code leaves as a thread's error information: an ordered set of
// error records kept in the runtime's records store, with the source and description of each
// record stored as its two parameters and resolved by the geodatabase error lookup service.
//
// Its own error information (IErrorInfo) follows the newest record, so that a stale error taken
// over from earlier on the thread never stands as the description of a later failure.
#pragma once
#include <interfaces/geodatabase/errors.h>
#include <platform/com_ptr.h>
#include <platform/errorinfo.h>

#include <framework/unknown.h>

namespace recordkit {

class GeoDatabaseError final : public framework::Unknown,
                               public IErrorInfo,
                               public IErrorRecords,
                               public IErrorCollection,
                               public IGeoDatabaseErrorRecords,
                               public IGeoDatabaseErrorRecordsImpl {
 public:
  // Without a records store (it could not be made) every method that needs it answers
  // E_UNEXPECTED.
  explicit GeoDatabaseError(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"GeoDatabaseError"; }
  using framework::Unknown::GetHelpFile;

  // IErrorInfo: the newest record's error information.
  HRESULT GetGUID(GUID* guid) override;
  HRESULT GetSource(BSTR* source) override;
  HRESULT GetDescription(BSTR* description) override;
  HRESULT GetHelpFile(BSTR* helpFile) override;
  HRESULT GetHelpContext(DWORD* helpContext) override;

  // IErrorRecords: the records store's.
  HRESULT AddErrorRecord(ERRORINFO* info, DWORD lookupId, DISPPARAMS* params, IUnknown* customError,
                         DWORD dynamicErrorId) override;
  HRESULT GetBasicErrorInfo(ULONG record, ERRORINFO* info) override;
  HRESULT GetCustomErrorObject(ULONG record, REFIID riid, IUnknown** object) override;
  HRESULT GetErrorInfo(ULONG record, LCID locale, IErrorInfo** info) override;
  HRESULT GetErrorParameters(ULONG record, DISPPARAMS* params) override;
  HRESULT GetRecordCount(ULONG* count) override;

  // IErrorCollection and IGeoDatabaseErrorRecords.
  HRESULT get_ErrorCount(LONG* count) override;
  HRESULT get_ErrorDescription(LONG index, BSTR* description) override;

  // IGeoDatabaseErrorRecordsImpl.
  HRESULT AddGeoDatabaseErrorRecord(HRESULT code, IUID* iid, BSTR source, BSTR description,
                                    DWORD lookupId) override;
  HRESULT AddOtherErrorRecord(HRESULT code, IUID* lookupClass, IUID* iid, BSTR source,
                              BSTR description, DWORD lookupId) override;

 private:
  HRESULT AddRecord(HRESULT code, REFCLSID lookupClass, IUID* iid, BSTR source, BSTR description,
                    DWORD lookupId);
  // Copies the newest record's error information into the object's own.
  HRESULT UpdateGeneralErrorInfo();

  ComPtr<ICreateErrorInfo> creator_;
  ComPtr<IErrorInfo> reader_;
  ComPtr<IErrorRecords> store_;
};

}  // namespace recordkit
