// The catalog's root folder and the schema switch between catalog and system tables.
#include <geostore/gdb_catalog_util.h>
#include <ids/geodatabase/geometry_def.h>
#include <ids/geometry/spatial_reference.h>
#include <interfaces/geodatabase/catalog.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geometry/spatial_reference.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/bstring.h>
#include <platform/com.h>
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

HRESULT GdbCatalogUtil::AddSpatialRefToItemsTable(IFieldEdit* field) {
  if (!field) return E_POINTER;
  ComPtr<ISpatialReferenceFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_SpatialReferenceEnvironment, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ISpatialReferenceFactory, factory.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<IGeographicCoordinateSystem> geographic;
  hr = factory->CreateGeographicCoordinateSystem(4326, geographic.put());
  if (FAILED(hr)) return hr;
  hr = geographic->SetFalseOriginAndUnits(-180.0, -90.0, 1000000.0);
  ComPtr<ISpatialReferenceTolerance> tolerance;
  if (SUCCEEDED(hr))
    hr = geographic->QueryInterface(IID_ISpatialReferenceTolerance, tolerance.put_void());
  if (SUCCEEDED(hr)) hr = tolerance->put_XYTolerance(2e-06);
  if (FAILED(hr)) return hr;

  ComPtr<IGeometryDefEdit> definition;
  hr = CoCreateInstance(CLSID_GeometryDef, nullptr, CLSCTX_INPROC_SERVER, IID_IGeometryDefEdit,
                        definition.put_void());
  if (FAILED(hr)) return hr;
  hr = definition->put_GeometryType(ovixGeometryPolygon);
  if (SUCCEEDED(hr)) hr = definition->put_GridCount(3);
  if (SUCCEEDED(hr)) hr = definition->put_GridSize(0, 0.012);
  if (SUCCEEDED(hr)) hr = definition->put_GridSize(1, 0.4);
  if (SUCCEEDED(hr)) hr = definition->put_GridSize(2, 12.0);
  if (SUCCEEDED(hr)) hr = definition->putref_SpatialReference(geographic.get());
  ComPtr<IGeometryDef> geometryDef;
  if (SUCCEEDED(hr)) hr = definition->QueryInterface(IID_IGeometryDef, geometryDef.put_void());
  if (SUCCEEDED(hr)) hr = field->putref_GeometryDef(geometryDef.get());
  return hr;
}

}  // namespace geostore
