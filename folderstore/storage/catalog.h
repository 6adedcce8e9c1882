// Catalog: one geodatabase folder for one connected workspace. It creates, opens, closes, renames
// and deletes the geodatabase, reads and writes its marker file "gdb", keeps the system tables'
// change counters in "timestamps", resolves every table name through the system catalog table
// GDB_SystemCatalog (whose row IDs are the table numbers that name the table files), creates,
// renames and deletes tables, and shares the open data files of the workspace through a cache with
// use counts. The workspace owns it.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <geostore/system_table_defs.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/indexes.h>
#include <platform/guid.h>
#include <zyqcore/file_system_path.h>
#include <zyqcore/string.h>

#include "storage/datafile.h"
#include "storage/field_values.h"
#include "storage/system_table_timestamps.h"
#include "storage/table_options.h"

namespace folderstore {

class WorkspaceSeam;

// One open table of the cache: its data file (owned), how many holders use it, its table number.
struct DatafileCacheEntry {
  std::unique_ptr<Datafile> datafile;
  LONG useCount = 0;
  LONG tableNumber = -1;
};

class Catalog {
 public:
  // How a caller asks for a data file.
  enum fileAccessMode : int32_t { AccessRead = 0, AccessWrite = 1 };

  // The name of the shared schema lock that every open workspace holds on its geodatabase.
  static constexpr const wchar_t* gdbLock = L"_gdb";

  Catalog(WorkspaceSeam* workspace, const wchar_t* folder);
  ~Catalog();
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;

  // The release a new geodatabase is created at, from the connection property "VERSIONTOCREATE":
  // "9.2", "9.3" or "10.0" (or "CURRENT"). Without one, GDB_E_RELEASE_NOT_CREATABLE with error
  // information that names the property: the default release comes with the item catalog.
  static HRESULT ReleaseToCreate(const wchar_t* versionToCreate, LONG& major, LONG& minor,
                                 LONG& bugfix);

  // Lifecycle of the folder.
  HRESULT CreateDatabase(LONG major, LONG minor, LONG bugfix);
  HRESULT OpenDatabase();
  HRESULT CloseDatabase();
  HRESULT DeleteDatabase();
  HRESULT RenameDatabase(const wchar_t* newFolder);
  bool NeedsFormatUpgrade();
  HRESULT DatabaseVersion(fgdbVersion* version) const;
  // Numbers the system tables (slots of the timestamps file) of the schema.
  void SetupSystemTableIDs(bool itemCatalogSchema);
  // The GUID whose every byte is the exclusive or of the bytes of a and b at the same place.
  static GUID XOR_GUID(const GUID& a, const GUID& b);

  // Tables of the catalog.
  HRESULT FindTableID(const wchar_t* name, LONG& number, Datafile::DatafileFormat& format,
                      bool& isDelta);
  HRESULT GetFileName(LONG number, bool delta, String& name) const;
  HRESULT GetFilePath(LONG number, bool delta, FileSystemPath& path) const;
  HRESULT TableExists(const wchar_t* name);
  HRESULT GetFormat(const wchar_t* name, Datafile::DatafileFormat& format);
  // The table's files: their summed size, the table file's times (nanoseconds since 1970) of
  // last access, last status change and last modification, and its access mode (2, 4, 6 or 0).
  HRESULT GetTableStats(const wchar_t* name, uint64_t& size, int64_t& accessTime,
                        int64_t& changeTime, int64_t& modificationTime, int32_t& accessMode);
  HRESULT GetTableTimestamp(const wchar_t* name, LONG& stamp);
  HRESULT CreateTable(const wchar_t* name, IFields* fields, const wchar_t* configurationKeyword,
                      Datafile** datafile);
  HRESULT RenameTable(const wchar_t* oldName, const wchar_t* newName);
  HRESULT DeleteTable(const wchar_t* name);

  // The open-file cache.
  HRESULT GetDatafile(const wchar_t* name, fileAccessMode mode, Datafile** datafile);
  HRESULT ReleaseDatafile(const wchar_t* name);
  bool DatafileValid(const wchar_t* name, const Datafile* datafile) const;

  // System tables.
  HRESULT CreateSystemTable(const geostore::TableDef* definition);
  HRESULT CreateVirtualSystemTable(const geostore::TableDef* definition);
  HRESULT MaterializeSystemTable(const wchar_t* name, LONG number, Datafile** datafile);
  HRESULT GetVirtualTableFieldSet(const wchar_t* name, IFields** fields);

  const FileSystemPath& GetFolder() const { return folder_; }
  const GUID& GetDatabaseGuid() const { return databaseGuid_; }
  // The system-table number of the name (exact), or -1.
  LONG SystemTableNumber(const wchar_t* name) const;
  SystemTableTimestamps& Timestamps() { return timestamps_; }

 private:
  // Opens the system catalog for writing when it is closed or open for reading; `wasOpen` tells
  // whether it was open (in any mode) before.
  HRESULT OpenCatalogForWriting(bool& wasOpen);
  void CloseCatalogUnless(bool wasOpen);
  // Scans the system catalog's rows in order, calling `visit` with each row's Name (the row stays
  // in the row buffer meanwhile) until it answers true. A failure of the scan is returned.
  HRESULT ScanCatalogNames(const std::function<bool(const String& name)>& visit);
  // The catalog row of the table number, found by a scan of the system catalog.
  HRESULT PositionOnRow(class ScanContext& context, LONG number);
  // Fills the row buffer's Name, FileFormat and (formats 3 and below) DatasetGUID, marked set.
  HRESULT FillCatalogRow(const wchar_t* name, Datafile::DatafileFormat format,
                         const GUID& tableGuid);
  HRESULT CreateSystemCatalog(const geostore::TableDef* definition);
  HRESULT CreateDatabaseTables(LONG major, LONG minor, LONG bugfix);
  HRESULT WriteReleaseRow(LONG major, LONG minor, LONG bugfix);
  // The data file object of a table: standard tables as the catalog's table files (with the plain
  // row operations), the other formats from the factory.
  HRESULT MakeDatafile(const String& name, const String& fileName, Datafile::DatafileFormat format,
                       Datafile** datafile);
  // Forgets every cached data file, deleting them.
  void EmptyCache();
  static std::wstring CacheKey(const wchar_t* name);

  WorkspaceSeam* workspace_;
  FileSystemPath folder_;
  Datafile* systemCatalog_ = nullptr;  // owned through its cache entry
  std::unique_ptr<FieldValues> rowBuffer_;
  GUID databaseGuid_ = GUID_NULL;
  fgdbVersion format_ = 0;
  std::map<std::wstring, DatafileCacheEntry> cache_;
  std::map<std::wstring, LONG> systemTables_;
  SystemTableTimestamps timestamps_;
  bool gdbLockHeld_ = false;
};

// A field set built from a static table definition: each column's name, type, nullability and (when
// above 0) length; a geometry column gets the item catalog's shape definition.
HRESULT CreateFieldSetFromTableDef(const geostore::TableDef* definition, IFields** fields);
// An index built from a static index definition over the table definition's columns; with
// `lowerCaseStrings` a String column is indexed as "LOWER(name)". A one-column index on an OID or
// GlobalID column is unique.
HRESULT CreateIndexFromIndexDef(const geostore::IndexDef* index,
                                const geostore::TableDef* definition, bool lowerCaseStrings,
                                IIndex** result);

}  // namespace folderstore
