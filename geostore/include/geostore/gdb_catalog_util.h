// Where datasets sit in a geodatabase's item catalog: whether a workspace keeps its schema in the
// catalog, and the catalog path of its root folder, under which new datasets are registered.
#pragma once
#include <platform/api.h>
#include <platform/oleauto.h>

struct IWorkspace;
struct IFieldEdit;

namespace geostore {

class OVIX_EXPORT GdbCatalogUtil {
 public:
  // Whether the object (a workspace) keeps its schema in the item catalog: it answers
  // IGeodatabaseReleaseImpl and says so. False for null.
  static bool IsCatalogSchema(IUnknown* workspace);

  // The catalog path of the workspace's root folder as a new text; an empty text with S_OK for a
  // workspace that does not keep its schema in the catalog. E_POINTER for a null argument; the
  // catalog's failures are returned, and E_FAIL when the workspace answers without a catalog or
  // the catalog without a root folder.
  static HRESULT GetRootFolderPath(IWorkspace* workspace, BSTR* path);

  // Gives a geometry field the geometry definition of the item catalog's shape column: polygons,
  // three grids of 0.012, 0.4 and 12, in the geographic coordinate system 4326 with an XY
  // tolerance of 2e-06 and a domain from -180, -90 at 1,000,000 units per degree. E_POINTER for a
  // null field; the failures of the spatial-reference and geometry-definition objects are
  // returned.
  static HRESULT AddSpatialRefToItemsTable(IFieldEdit* field);
};

}  // namespace geostore
