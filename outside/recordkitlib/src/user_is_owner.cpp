// The ownership test of datasets by the workspace's connected user.
#include "recordkitlib/recordkit_util.h"

#include <interfaces/geodatabase/workspaces.h>
#include <interfaces/objects/property_set.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>

#include <cwctype>
#include <string>

namespace recordkitlib {

namespace RecordkitUtil {

namespace {

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  }
  return true;
}

}  // namespace

HRESULT UserIsOwner(IWorkspace* workspace, const wchar_t* datasetName) {
  if (!workspace || !datasetName) return E_POINTER;
  std::wstring name(datasetName);
  size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return S_OK;
  std::wstring owner = name.substr(0, dot);
  size_t ownerDot = owner.rfind(L'.');  // database.owner.table
  if (ownerDot != std::wstring::npos) owner = owner.substr(ownerDot + 1);

  ComPtr<IPropertySet> properties;
  HRESULT hr = workspace->get_ConnectionProperties(properties.put());
  if (FAILED(hr)) return hr;
  if (!properties) return S_OK;
  VARIANT user;
  VariantInit(&user);
  BString key(L"USER");
  if (FAILED(properties->GetProperty(key, &user))) return S_OK;
  bool owns = true;
  if (user.vt == VT_BSTR && user.bstrVal) {
    owns = SameIgnoringCase(owner, std::wstring(user.bstrVal, SysStringLen(user.bstrVal)));
  } else if (user.vt != VT_EMPTY && user.vt != VT_NULL) {
    VariantClear(&user);
    return E_INVALIDARG;
  }
  VariantClear(&user);
  return owns ? S_OK : S_FALSE;
}

}  // namespace RecordkitUtil

}  // namespace recordkitlib
