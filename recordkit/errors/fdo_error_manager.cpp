#include "errors/fdo_error_manager.h"

#include <cwchar>
#include <string>

#include <platform/bstring.h>
#include <platform/errorinfo.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/string.h>

#include <framework/debug_report.h>
#include <framework/module.h>
#include <interfaces/geodatabase/result_codes.h>

#include "errors/fdo_error_map.h"
#include "errors/uid_value.h"

namespace recordkit {

namespace {

constexpr const wchar_t* kSource = L"OVIX GeoDatabase";

// Copies every record of another component's error object, in index order. A record whose error
// information cannot be had has no texts to copy and is skipped.
void CopyRecords(IErrorRecords* records, IGeoDatabaseErrorRecordsImpl* target) {
  ULONG count = 0;
  if (FAILED(records->GetRecordCount(&count))) return;
  for (ULONG i = 0; i < count; ++i) {
    ERRORINFO basic{};
    if (FAILED(records->GetBasicErrorInfo(i, &basic))) continue;
    ComPtr<IErrorInfo> info;
    if (FAILED(records->GetErrorInfo(i, 0, info.put())) || !info) continue;
    BString description, source;
    DWORD helpContext = 0;
    info->GetDescription(&description);
    info->GetSource(&source);
    info->GetHelpContext(&helpContext);
    target->AddGeoDatabaseErrorRecord(basic.hrError, MakeUid(basic.iid).get(), source, description,
                                      helpContext);
  }
}

// Copies plain error information as one record.
void CopyPlainError(IErrorInfo* info, IGeoDatabaseErrorRecordsImpl* target) {
  BString description, source;
  DWORD helpContext = 0;
  GUID guid = GUID_NULL;
  info->GetDescription(&description);
  info->GetSource(&source);
  info->GetHelpContext(&helpContext);
  info->GetGUID(&guid);
  target->AddGeoDatabaseErrorRecord(GDB_E_PLAIN_ERROR_INFO, MakeUid(guid).get(), source,
                                    description, helpContext);
}

}  // namespace

HRESULT FdoErrorManager::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFDOErrorManager)
    return AnswerInterface(static_cast<IFDOErrorManager*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FdoErrorManager::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FdoErrorManager;
  return S_OK;
}

HRESULT FdoErrorManager::GetErrorMessage(HRESULT code, BSTR* message) {
  if (!message) return E_POINTER;
  *message = nullptr;
  uint16_t number = FdoErrorMessageNumber(code);
  if (number == 0) return S_FALSE;
  return Guarded([&] {
    String text;
    // A number without a text in the string table counts as no message.
    if (!text.LoadStringW(framework::ResourceModule(), number)) return S_FALSE;
    *message = text.MakeBSTR();
    return *message ? S_OK : E_OUTOFMEMORY;
  });
}

// Answers E_OUTOFMEMORY, and adds no record, when memory for the message runs out.
HRESULT FdoErrorManager::ChainError(HRESULT code, const IID* iid, BSTR detail) {
  if (!iid) return E_POINTER;
  return Guarded([&] {
    ComPtr<IGeoDatabaseErrorRecordsImpl> error = TakeOverThreadError();
    if (!error) return code;
    std::wstring message;
    BString known;
    if (GetErrorMessage(code, &known) == S_OK) {
      message.assign(known.get(), known.length());
    } else {
      wchar_t fallback[32];
      std::swprintf(fallback, sizeof fallback / sizeof fallback[0], L"FDO error: %d",
                    static_cast<int>(code));
      message = fallback;
    }
    if (detail && SysStringLen(detail) > 0) {
      message += L" [";
      message.append(detail, SysStringLen(detail));
      message += L"]";
    }
    BString source(kSource);
    BString description(message.c_str(), static_cast<UINT>(message.size()));
    error->AddGeoDatabaseErrorRecord(code, MakeUid(*iid).get(), source, description, 0);
    SetThreadError(error.get());
    return code;
  });
}

HRESULT FdoErrorManager::ChainOtherError(HRESULT code, const CLSID* lookupClass, BSTR source,
                                         const IID* iid, BSTR description) {
  if (!iid) return E_POINTER;
  ComPtr<IGeoDatabaseErrorRecordsImpl> error = TakeOverThreadError();
  if (!error) return code;
  if (lookupClass) {
    error->AddOtherErrorRecord(code, MakeUid(*lookupClass).get(), MakeUid(*iid).get(), source,
                               description, 0);
  } else {
    error->AddGeoDatabaseErrorRecord(code, MakeUid(*iid).get(), source, description, 0);
  }
  SetThreadError(error.get());
  return code;
}

HRESULT FdoErrorManager::ClearErrors() { return SetErrorInfo(0, nullptr); }

ComPtr<IGeoDatabaseErrorRecordsImpl> FdoErrorManager::TakeOverThreadError() {
  ComPtr<IErrorInfo> old;
  ::GetErrorInfo(0, old.put());
  ComPtr<IGeoDatabaseErrorRecordsImpl> error;
  if (old) {
    HRESULT hr = old.As(&error);
    if (SUCCEEDED(hr) && error) return error;
    framework::ReportFailedQuery(IID_IGeoDatabaseErrorRecordsImpl, hr);
    error = nullptr;
  }
  if (FAILED(ZyqCreateInstance(CLSID_GeoDatabaseError, nullptr, CLSCTX_ALL,
                               IID_IGeoDatabaseErrorRecordsImpl, error.put_void())) ||
      !error) {
    return nullptr;
  }
  if (old) {
    ComPtr<IErrorRecords> records;
    HRESULT hr = old.As(&records);
    if (FAILED(hr)) framework::ReportFailedQuery(IID_IErrorRecords, hr);
    if (SUCCEEDED(hr) && records) {
      CopyRecords(records.get(), error.get());
    } else {
      CopyPlainError(old.get(), error.get());
    }
  }
  return error;
}

void FdoErrorManager::SetThreadError(IGeoDatabaseErrorRecordsImpl* error) {
  ComPtr<IErrorInfo> info;
  if (SUCCEEDED(error->QueryInterface(IID_IErrorInfo, info.put_void())))
    SetErrorInfo(0, info.get());
}

}  // namespace recordkit
