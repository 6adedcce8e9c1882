#include "errors/geodatabase_error.h"

#include <interfaces/geodatabase/result_codes.h>
#include <platform/bstring.h>
#include <zyqcore/create_instance.h>

#include "errors/uid_value.h"

namespace recordkit {

namespace {
// Records are read in English (United States).
constexpr LCID kRecordLocale = 0x409;
}  // namespace

GeoDatabaseError::GeoDatabaseError(IUnknown* outer) : framework::Unknown(outer) {
  if (SUCCEEDED(CreateErrorInfo(creator_.put()))) creator_.As(&reader_);
  ZyqCreateInstance(CLSID_OVIXExtendedErrorInfo, nullptr, CLSCTX_ALL, IID_IErrorRecords,
                    store_.put_void());
}

HRESULT GeoDatabaseError::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IErrorInfo) return AnswerInterface(static_cast<IErrorInfo*>(this), object);
  if (riid == IID_IErrorRecords) return AnswerInterface(static_cast<IErrorRecords*>(this), object);
  if (riid == IID_IErrorCollection)
    return AnswerInterface(static_cast<IErrorCollection*>(this), object);
  if (riid == IID_IGeoDatabaseErrorRecords) {
    return AnswerInterface(static_cast<IGeoDatabaseErrorRecords*>(this), object);
  }
  if (riid == IID_IGeoDatabaseErrorRecordsImpl) {
    return AnswerInterface(static_cast<IGeoDatabaseErrorRecordsImpl*>(this), object);
  }
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT GeoDatabaseError::GetGUID(GUID* guid) {
  return reader_ ? reader_->GetGUID(guid) : E_UNEXPECTED;
}
HRESULT GeoDatabaseError::GetSource(BSTR* source) {
  return reader_ ? reader_->GetSource(source) : E_UNEXPECTED;
}
HRESULT GeoDatabaseError::GetDescription(BSTR* description) {
  return reader_ ? reader_->GetDescription(description) : E_UNEXPECTED;
}
HRESULT GeoDatabaseError::GetHelpFile(BSTR* helpFile) {
  return reader_ ? reader_->GetHelpFile(helpFile) : E_UNEXPECTED;
}
HRESULT GeoDatabaseError::GetHelpContext(DWORD* helpContext) {
  return reader_ ? reader_->GetHelpContext(helpContext) : E_UNEXPECTED;
}

HRESULT GeoDatabaseError::AddErrorRecord(ERRORINFO* info, DWORD lookupId, DISPPARAMS* params,
                                         IUnknown* customError, DWORD dynamicErrorId) {
  if (!store_) return E_UNEXPECTED;
  HRESULT hr = store_->AddErrorRecord(info, lookupId, params, customError, dynamicErrorId);
  if (FAILED(hr)) return hr;
  UpdateGeneralErrorInfo();
  return S_OK;
}

HRESULT GeoDatabaseError::GetBasicErrorInfo(ULONG record, ERRORINFO* info) {
  return store_ ? store_->GetBasicErrorInfo(record, info) : E_UNEXPECTED;
}
HRESULT GeoDatabaseError::GetCustomErrorObject(ULONG record, REFIID riid, IUnknown** object) {
  return store_ ? store_->GetCustomErrorObject(record, riid, object) : E_UNEXPECTED;
}
HRESULT GeoDatabaseError::GetErrorInfo(ULONG record, LCID locale, IErrorInfo** info) {
  return store_ ? store_->GetErrorInfo(record, locale, info) : E_UNEXPECTED;
}
HRESULT GeoDatabaseError::GetErrorParameters(ULONG record, DISPPARAMS* params) {
  return store_ ? store_->GetErrorParameters(record, params) : E_UNEXPECTED;
}
HRESULT GeoDatabaseError::GetRecordCount(ULONG* count) {
  return store_ ? store_->GetRecordCount(count) : E_UNEXPECTED;
}

HRESULT GeoDatabaseError::get_ErrorCount(LONG* count) {
  if (!count) return E_POINTER;
  ULONG records = 0;
  GetRecordCount(&records);
  *count = static_cast<LONG>(records);
  return S_OK;
}

HRESULT GeoDatabaseError::get_ErrorDescription(LONG index, BSTR* description) {
  if (!description) return E_POINTER;
  *description = nullptr;
  if (index < 0) return GDB_E_INDEX_OUT_OF_RANGE;
  ComPtr<IErrorInfo> info;
  HRESULT hr = GetErrorInfo(static_cast<ULONG>(index), kRecordLocale, info.put());
  if (FAILED(hr)) return hr;
  if (!info) return E_UNEXPECTED;
  return info->GetDescription(description);
}

HRESULT GeoDatabaseError::AddGeoDatabaseErrorRecord(HRESULT code, IUID* iid, BSTR source,
                                                    BSTR description, DWORD lookupId) {
  return AddRecord(code, CLSID_GeoDatabaseELS, iid, source, description, lookupId);
}

HRESULT GeoDatabaseError::AddOtherErrorRecord(HRESULT code, IUID* lookupClass, IUID* iid,
                                              BSTR source, BSTR description, DWORD lookupId) {
  return AddRecord(code, UidValue(lookupClass), iid, source, description, lookupId);
}

HRESULT GeoDatabaseError::AddRecord(HRESULT code, REFCLSID lookupClass, IUID* iid, BSTR source,
                                    BSTR description, DWORD lookupId) {
  ERRORINFO info{code, 0, lookupClass, UidValue(iid), 0};
  // The texts pass by pointer; the store keeps its own copy of the parameters.
  VARIANT args[2];
  args[0].vt = VT_BSTR;
  args[0].bstrVal = description;
  args[1].vt = VT_BSTR;
  args[1].bstrVal = source;
  DISPPARAMS params{args, nullptr, 2, 0};
  return AddErrorRecord(&info, lookupId, &params, nullptr, 0);
}

HRESULT GeoDatabaseError::UpdateGeneralErrorInfo() {
  ULONG count = 0;
  HRESULT hr = GetRecordCount(&count);
  if (FAILED(hr)) return hr;
  if (count == 0 || !creator_) return S_FALSE;
  ComPtr<IErrorInfo> newest;
  hr = GetErrorInfo(count - 1, kRecordLocale, newest.put());
  if (FAILED(hr)) return hr;
  if (!newest) return E_UNEXPECTED;
  BString description, helpFile, source;
  GUID guid = GUID_NULL;
  DWORD helpContext = 0;
  newest->GetDescription(&description);
  newest->GetHelpFile(&helpFile);
  newest->GetSource(&source);
  newest->GetGUID(&guid);
  newest->GetHelpContext(&helpContext);
  creator_->SetDescription(description.get());
  creator_->SetHelpFile(helpFile.get());
  creator_->SetSource(source.get());
  creator_->SetGUID(guid);
  creator_->SetHelpContext(helpContext);
  return S_OK;
}

}  // namespace recordkit
