// Finding a release in the release table, by its numbers or as a workspace reports it.
#include <geostore/geomodel_util.h>
#include <interfaces/geodatabase/workspace_release.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/com_ptr.h>

namespace geostore {

LONG GeomodelUtil::FindRelease(LONG major, LONG minor, LONG bugfix) {
  for (LONG row = kSupportedReleaseCount - 1; row >= 0; --row) {
    const GeodatabaseReleaseEntry& entry = supportedReleases[row];
    if (entry.major == major && entry.minor == minor && entry.bugfix == bugfix) return row;
  }
  return -1;
}

HRESULT GeomodelUtil::FindRelease(IWorkspace* workspace, int* row) {
  if (!workspace || !row) return E_POINTER;
  ComPtr<IGeodatabaseRelease> release;
  if (FAILED(workspace->QueryInterface(IID_IGeodatabaseRelease, release.put_void())) || !release)
    return E_POINTER;
  LONG major = 0;
  LONG minor = 0;
  LONG bugfix = 0;
  HRESULT hr = release->get_MajorVersion(&major);
  if (SUCCEEDED(hr)) hr = release->get_MinorVersion(&minor);
  if (SUCCEEDED(hr)) hr = release->get_BugfixVersion(&bugfix);
  if (FAILED(hr)) return hr;
  *row = FindRelease(major, minor, bugfix);
  return S_OK;
}

ovixTarvolaVersion GeomodelUtil::CurrentTarvolaVersionForPersistence(IWorkspace* workspace) {
  int row = -1;
  if (FAILED(FindRelease(workspace, &row)) || row < 0) return ovixTarvolaVersionCurrent;
  return static_cast<ovixTarvolaVersion>(supportedReleases[row].persistenceVersion);
}

}  // namespace geostore
