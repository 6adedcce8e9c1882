// WorkspaceSeam: the calls that the storage layer makes on its file geodatabase workspace (the
// folder, data-file configuration keywords, spatial-reference records, schema and lock-manager
// locks, identifier checks, the catalog's format and its cache of open files). The workspace
// object derives from it and answers them; until it exists, tests answer them with a small fake.
#pragma once
#include <cstdint>

#include <interfaces/geometry/spatial_reference.h>
#include <interfaces/objects/property_set.h>
#include <platform/oleauto.h>
#include <zyqcore/string.h>

namespace folderstore {

class Catalog;
class Datafile;

// The five configuration texts of a data-file keyword, in the order the workspace fills them; a
// text stays empty when nothing is configured.
struct DatafileConfiguration {
  String characterFormat;  // "CHARACTER_FORMAT"
  String geometryFormat;   // "GEOMETRY_FORMAT"
  String geometryStorage;  // "GEOMETRY_STORAGE"
  String blobStorage;      // "BLOB_STORAGE"
  String maxFileSize;      // "MAX_FILE_SIZE"
};

// Schema lock levels (1 shared, anything else exclusive) and the lock-manager lock types that the
// storage layer asks for.
enum SchemaLockLevel : int32_t { SchemaLockShared = 1, SchemaLockExclusive = 2 };
enum LockManagerType : int32_t {
  LockReadCatalog = 1,
  LockChangeCatalog = 2,
  LockSharedSchema = 4,
  LockExclusiveSchema = 5,
};

class WorkspaceSeam {
 public:
  virtual ~WorkspaceSeam() = default;

  // The folder of the geodatabase (IWorkspace::get_PathName); may be empty, then the connection
  // properties name it under "DATABASE".
  virtual HRESULT get_PathName(BSTR* path) = 0;
  virtual HRESULT get_ConnectionProperties(IPropertySet** properties) = 0;

  // The configuration texts of the keyword, the keyword "DEFAULTS" standing behind it.
  virtual HRESULT GetDatafileConfiguration(const wchar_t* keyword,
                                           DatafileConfiguration& configuration) = 0;
  // Registers the spatial reference in the workspace's spatial-reference table; `id` receives the
  // ID of its row.
  virtual HRESULT CreateSpatialReference(ISpatialReference* reference, int32_t& id) = 0;

  // The catalog's format (1 to 5) of the geodatabase; a workspace without a catalog answers
  // 0x80040251.
  virtual HRESULT DatabaseVersion(int32_t* version) = 0;
  // Whether the catalog still holds this very data file under the table name in its cache of open
  // files.
  virtual bool DatafileValid(const wchar_t* tableName, const Datafile* datafile) = 0;

  virtual HRESULT AcquireSchemaLock(const wchar_t* name, SchemaLockLevel level) = 0;
  virtual HRESULT ChangeSchemaLock(const wchar_t* name, SchemaLockLevel level) = 0;
  virtual HRESULT FreeSchemaLock(const wchar_t* name) = 0;
  virtual HRESULT SetLock(const wchar_t* name, LockManagerType type) = 0;
  // Identifier type 0 is a table name.
  virtual HRESULT ValidateIdentifier(const wchar_t* name, int32_t identifierType) = 0;
  virtual bool IsScratch() = 0;

  // Frees a lock-manager lock that SetLock took.
  virtual HRESULT FreeLock(const wchar_t* name, LockManagerType type) = 0;
  // The workspace's geodatabase release.
  virtual HRESULT GetRelease(LONG* major, LONG* minor, LONG* bugfix) = 0;
  // Tells the workspace and its lock manager that the geodatabase folder now has the new path.
  virtual HRESULT RenameLocks(const wchar_t* newFolder) = 0;
  // Fills GDB_DBTune with the default configuration keywords of the catalog format; called right
  // after GDB_DBTune is created.
  virtual HRESULT InsertDefaultKeywords(int32_t catalogFormat) = 0;
  // Lets the class open on the table (when one is) take its data file anew from the catalog,
  // after the catalog replaced it; S_OK when no class is open on it.
  virtual HRESULT ReacquireDatafile(const wchar_t* tableName) = 0;
  // The workspace's catalog, without a new reference; null when it has none.
  virtual Catalog* GetCatalog() = 0;
};

}  // namespace folderstore
