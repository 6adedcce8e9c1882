#include "object/class_id_impl.h"

#include <platform/com.h>

namespace framework {

HRESULT ClassIDImpl::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  return owner()->GetCLSID(clsid);
}

HRESULT ClassIDImpl::GetProgID(BSTR* progId) {
  if (!progId) return E_POINTER;
  *progId = nullptr;
  CLSID clsid = GUID_NULL;
  if (FAILED(owner()->GetCLSID(&clsid))) return E_FAIL;
  LPOLESTR registered = nullptr;
  HRESULT hr = ProgIDFromCLSID(clsid, &registered);
  if (FAILED(hr)) return hr;
  *progId = SysAllocString(registered);
  CoTaskMemFree(registered);
  return *progId ? S_OK : E_OUTOFMEMORY;
}

}  // namespace framework
