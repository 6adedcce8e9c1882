// The catalog's root folder and the schema switch between catalog and system tables.
#include <geostore/gdb_catalog_util.h>
#include <interfaces/geodatabase/catalog.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/debug.h>

#include <cwchar>

namespace geostore {

bool GdbCatalogUtil::IsCatalogSchema(IUnknown* workspace) {
  if (!workspace) return false;
  ComPtr<IGeodatabaseReleaseImpl> release;
  HRESULT hr = workspace->QueryInterface(IID_IGeodatabaseReleaseImpl, release.put_void());
  if (FAILED(hr) || !release) {
    if (hr != E_NOINTERFACE && FAILED(hr)) {
      wchar_t iid[40] = L"";
      StringFromGUID2(IID_IGeodatabaseReleaseImpl, iid, 40);
      wchar_t text[96];
      std::swprintf(text, 96, L"QueryInterface on %ls failed: %X\n", iid,
                    static_cast<unsigned>(hr));
      OutputDebugStringW(text);
    }
    return false;
  }
  VARIANT_BOOL supported = VARIANT_FALSE;
  release->get_CatalogSchemaSupported(&supported);
  return supported != VARIANT_FALSE;
}

HRESULT GdbCatalogUtil::GetRootFolderPath(IWorkspace* workspace, BSTR* path) {
  if (!path) return E_POINTER;
  *path = nullptr;
  if (!workspace) return E_POINTER;
  if (!IsCatalogSchema(workspace)) {
    *path = SysAllocString(L"");
    return *path ? S_OK : E_OUTOFMEMORY;
  }
  ComPtr<IWorkspaceCatalogManagerImpl> manager;
  HRESULT hr = workspace->QueryInterface(IID_IWorkspaceCatalogManagerImpl, manager.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<ICatalogDataset> catalog;
  hr = manager->get_GeodatabaseCatalog(catalog.put());
  if (FAILED(hr)) return hr;
  if (!catalog) return E_FAIL;
  ComPtr<ICatalogSearch> search;
  hr = catalog->QueryInterface(IID_ICatalogSearch, search.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<ICatalogItem> root;
  hr = search->GetRootFolderItem(root.put());
  if (FAILED(hr)) return hr;
  if (!root) return E_FAIL;
  return root->get_Path(path);
}

}  // namespace geostore
