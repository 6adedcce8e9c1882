#include <framework/registration.h>

namespace framework {

HRESULT ZyqRegisterServer(const GUID* typeLibraryId, const wchar_t* typeLibraryName) {
  HRESULT result = S_OK;
  for (const ComponentRecord* record = g_components; record->className && SUCCEEDED(result);
       ++record) {
    if (record->categoryRecord) {
      result = record->categories[0]
                   ? CreateComponentCategory(*record->categories[0], record->className)
                   : E_INVALIDARG;
      continue;
    }
    if (!RegisterUnknown(typeLibraryName, typeLibraryId, record->className, *record->clsid,
                         record->threadingModel, CLSCTX_INPROC_SERVER)) {
      result = SELFREG_E_CLASS;
      continue;
    }
    for (const GUID* category : record->categories) {
      if (category && FAILED(RegisterCLSIDInCategory(*record->clsid, *category))) result = E_FAIL;
    }
    if (record->errorLookupService &&
        !RegisterELSWithCLSID(*record->clsid, *record->errorLookupService, nullptr)) {
      result = E_FAIL;
    }
  }
  return result;
}

HRESULT ZyqUnregisterServer() {
  HRESULT result = S_OK;
  for (const ComponentRecord* record = g_components; record->className && SUCCEEDED(result);
       ++record) {
    if (record->categoryRecord) {
      result = record->categories[0] ? DeleteComponentCategories(1, record->categories[0])
                                     : E_INVALIDARG;
      continue;
    }
    bool linksRemoved = true;
    for (const GUID* category : record->categories) {
      if (category && FAILED(UnRegisterCLSIDInCategory(*record->clsid, *category))) {
        linksRemoved = false;
        break;
      }
    }
    if (!linksRemoved) {
      result = E_FAIL;
      continue;
    }
    if (!UnregisterUnknown(record->className, *record->clsid)) result = SELFREG_E_CLASS;
  }
  return result;
}

}  // namespace framework
