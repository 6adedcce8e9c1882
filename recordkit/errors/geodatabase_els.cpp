#include "errors/geodatabase_els.h"

#include <interfaces/geodatabase/result_codes.h>

namespace recordkit {

HRESULT GeoDatabaseELS::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IErrorLookup) return AnswerInterface(static_cast<IErrorLookup*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT GeoDatabaseELS::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_GeoDatabaseELS;
  return S_OK;
}

HRESULT GeoDatabaseELS::GetErrorDescription(HRESULT, DWORD, DISPPARAMS* params, LCID, BSTR* source,
                                            BSTR* description) {
  if (!source || !description) return E_POINTER;
  // Only two texts are read as texts: any other value would be taken for a string pointer.
  if (!params || params->cArgs != 2 || !params->rgvarg || params->rgvarg[0].vt != VT_BSTR ||
      params->rgvarg[1].vt != VT_BSTR) {
    return GDB_E_BAD_RECORD_PARAMETERS;
  }
  BSTR sourceCopy =
      SysAllocStringLen(params->rgvarg[1].bstrVal, SysStringLen(params->rgvarg[1].bstrVal));
  BSTR descriptionCopy =
      SysAllocStringLen(params->rgvarg[0].bstrVal, SysStringLen(params->rgvarg[0].bstrVal));
  if (!sourceCopy || !descriptionCopy) {
    SysFreeString(sourceCopy);
    SysFreeString(descriptionCopy);
    return E_OUTOFMEMORY;
  }
  *source = sourceCopy;
  *description = descriptionCopy;
  return S_OK;
}

HRESULT GeoDatabaseELS::GetHelpInfo(HRESULT, DWORD lookupId, LCID, BSTR* helpFile,
                                    DWORD* helpContext) {
  if (!helpFile || !helpContext) return E_POINTER;
  *helpFile = SysAllocString(kGeoDatabaseErrorHelpFile);
  if (!*helpFile) return E_OUTOFMEMORY;
  *helpContext = lookupId;
  return S_OK;
}

HRESULT GeoDatabaseELS::ReleaseErrors(DWORD) { return S_OK; }

}  // namespace recordkit
