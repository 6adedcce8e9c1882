// Geodatabase errors: the per-thread error manager through which data-access code reports a
// failure, and the error object it leaves on the thread with one record per failure chained.
#pragma once
#include <ids/geodatabase/errors.h>
#include <platform/oleauto.h>

struct IUID;

OVIX_INTERFACE_TYPE IFDOErrorManager : IUnknown {
  OVIX_IID(IID_IFDOErrorManager);
  // The message text of a geodatabase code; S_FALSE with a null message for a code without one.
  virtual HRESULT GetErrorMessage(HRESULT code, BSTR * message) = 0;
  // Appends the code's message (with " [detail]" when a detail is given) as a record of the
  // thread's geodatabase error object; answers `code`.
  virtual HRESULT ChainError(HRESULT code, const IID* iid, BSTR detail) = 0;
  // Appends a record with the caller's own texts, resolved by `lookupClass` when given (else by the
  // geodatabase lookup service); answers `code`.
  virtual HRESULT ChainOtherError(HRESULT code, const CLSID* lookupClass, BSTR source,
                                  const IID* iid, BSTR description) = 0;
  // Drops the thread's error information.
  virtual HRESULT ClearErrors() = 0;
};

// The descriptions of every record of an error object, record 0 first.
OVIX_INTERFACE_TYPE IErrorCollection : IUnknown {
  OVIX_IID(IID_IErrorCollection);
  virtual HRESULT get_ErrorCount(LONG * count) = 0;
  virtual HRESULT get_ErrorDescription(LONG index, BSTR * description) = 0;
};

OVIX_INTERFACE_TYPE IGeoDatabaseErrorRecords : IUnknown {
  OVIX_IID(IID_IGeoDatabaseErrorRecords);
  virtual HRESULT get_ErrorCount(LONG * count) = 0;
  virtual HRESULT get_ErrorDescription(LONG index, BSTR * description) = 0;
};

// Adds records in the geodatabase form: the source and description travel as the record's two
// parameters (0 the description, 1 the source).
OVIX_INTERFACE_TYPE IGeoDatabaseErrorRecordsImpl : IUnknown {
  OVIX_IID(IID_IGeoDatabaseErrorRecordsImpl);
  // A record resolved by the geodatabase error lookup service.
  virtual HRESULT AddGeoDatabaseErrorRecord(HRESULT code, IUID * iid, BSTR source, BSTR description,
                                            DWORD lookupId) = 0;
  // A record resolved by the lookup service `lookupClass`.
  virtual HRESULT AddOtherErrorRecord(HRESULT code, IUID * lookupClass, IUID * iid, BSTR source,
                                      BSTR description, DWORD lookupId) = 0;
};
