// Whether this software may open a workspace of a given release.
#include <geostore/geomodel_util.h>
#include <interfaces/geodatabase/workspaces.h>

namespace geostore {

HRESULT GeomodelUtil::CanRunOnRelease(IWorkspace* workspace, VARIANT_BOOL* result) {
  if (!workspace || !result) return E_POINTER;
  *result = VARIANT_FALSE;
  int row = -1;
  HRESULT hr = FindRelease(workspace, &row);
  if (FAILED(hr)) return hr;
  // Release 0.0.2 and releases outside the table never open.
  if (row <= 0) return S_OK;
  if (supportedReleases[row].opens) {
    *result = VARIANT_TRUE;
    return S_OK;
  }
  // A pre-release build opens only for developers who asked for it.
  VARIANT setting;
  VariantInit(&setting);
  if (FAILED(QueryGeodatabaseRegistry(L"OpenDevGDBs", setting))) return S_OK;
  if (setting.vt != VT_I4) hr = VariantChangeType(&setting, &setting, 0, VT_I4);
  if (SUCCEEDED(hr) && setting.lVal == 1) *result = VARIANT_TRUE;
  VariantClear(&setting);
  return SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT GeomodelUtil::IsCurrentRelease(IWorkspace* workspace, VARIANT_BOOL* result) {
  if (!workspace) return E_INVALIDARG;
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  int row = -1;
  HRESULT hr = FindRelease(workspace, &row);
  if (FAILED(hr)) return hr;
  LONG current = -1;
  hr = GetCurrentVersion(80, current);
  if (FAILED(hr)) return hr;
  // A release outside the table (row -1) is never current.
  if (row < current) return S_OK;
  ovixWorkspaceType type = ovixFileSystemWorkspace;
  if (current == kSupportedReleaseCount - 1 && SUCCEEDED(workspace->get_Type(&type)) &&
      type == ovixRemoteDatabaseWorkspace) {
    // An enterprise geodatabase at the newest release is current once its item catalog's
    // workspace item records the first revision; that item is read when the item catalog exists.
    return E_NOTIMPL;
  }
  *result = VARIANT_TRUE;
  return S_OK;
}

}  // namespace geostore
