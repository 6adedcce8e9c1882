// Error information: the per-thread error object, error objects and the error-records store.
#pragma once
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IErrorInfo : IUnknown {
  OVIX_IID(IID_IErrorInfo);
  virtual HRESULT GetGUID(GUID * guid) = 0;
  virtual HRESULT GetSource(BSTR * source) = 0;
  virtual HRESULT GetDescription(BSTR * description) = 0;
  virtual HRESULT GetHelpFile(BSTR * helpFile) = 0;
  virtual HRESULT GetHelpContext(DWORD * helpContext) = 0;
};

OVIX_INTERFACE_TYPE ICreateErrorInfo : IUnknown {
  OVIX_IID(IID_ICreateErrorInfo);
  virtual HRESULT SetGUID(REFGUID guid) = 0;
  virtual HRESULT SetSource(LPOLESTR source) = 0;
  virtual HRESULT SetDescription(LPOLESTR description) = 0;
  virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
  virtual HRESULT SetHelpContext(DWORD helpContext) = 0;
};

OVIX_INTERFACE_TYPE ISupportErrorInfo : IUnknown {
  OVIX_IID(IID_ISupportErrorInfo);
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

struct ERRORINFO {
  HRESULT hrError;
  DWORD dwMinor;
  CLSID clsid;  // the error lookup service that resolves the record
  IID iid;
  DISPID dispid;
};

// The error-records store (CLSID_OVIXExtendedErrorInfo): records kept in the order added, record 0
// the first. Its own IErrorInfo answers for the newest record.
OVIX_INTERFACE_TYPE IErrorRecords : IUnknown {
  OVIX_IID(IID_IErrorRecords);
  virtual HRESULT AddErrorRecord(ERRORINFO * info, DWORD lookupId, DISPPARAMS * params,
                                 IUnknown * customError, DWORD dynamicErrorId) = 0;
  virtual HRESULT GetBasicErrorInfo(ULONG record, ERRORINFO * info) = 0;
  virtual HRESULT GetCustomErrorObject(ULONG record, REFIID riid, IUnknown * *object) = 0;
  // Error information of a record, resolved through the lookup service that the record names.
  virtual HRESULT GetErrorInfo(ULONG record, LCID locale, IErrorInfo * *info) = 0;
  // A copy of the record's parameters; the caller clears the variants and frees both arrays
  // (rgvarg and rgdispidNamedArgs) with CoTaskMemFree.
  virtual HRESULT GetErrorParameters(ULONG record, DISPPARAMS * params) = 0;
  virtual HRESULT GetRecordCount(ULONG * count) = 0;
};

// An error lookup service: turns a record back into texts.
OVIX_INTERFACE_TYPE IErrorLookup : IUnknown {
  OVIX_IID(IID_IErrorLookup);
  virtual HRESULT GetErrorDescription(HRESULT error, DWORD lookupId, DISPPARAMS * params,
                                      LCID locale, BSTR * source, BSTR * description) = 0;
  virtual HRESULT GetHelpInfo(HRESULT error, DWORD lookupId, LCID locale, BSTR * helpFile,
                              DWORD * helpContext) = 0;
  virtual HRESULT ReleaseErrors(DWORD dynamicErrorId) = 0;
};

// Replaces the thread's error object (null clears it); the thread keeps a reference.
PLATFORM_API HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Takes the thread's error object and clears it; S_FALSE with null when there is none.
PLATFORM_API HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);
// A new, empty error object (also answers IErrorInfo).
PLATFORM_API HRESULT CreateErrorInfo(ICreateErrorInfo** info);
