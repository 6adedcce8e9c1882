// Datafile: the data file of one table of a file geodatabase, whatever its format (0 standard
// table file, 1 compressed read-only table, 2 virtual table without a file yet). The catalog
// creates data files by format, keeps them in its cache of open files and hands them to the
// classes, cursors, query processor and index manager, which reach rows, scans, schema changes and
// edit sessions only through this interface.
#pragma once
#include <cstdint>

#include <framework/base_array.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/geodatabase/row_buffer.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/objects/property_set.h>
#include <platform/oleauto.h>
#include <zyqcore/file_system_path.h>
#include <zyqcore/string.h>
#include <zyqcore/variant.h>

#include "storage/table_options.h"

namespace recordkitlib {
class SqlNodeWhere;
}

namespace folderstore {

class ScanContext;
class WorkspaceSeam;
class XPathQuery;

// Success codes of the data files: the row asked for is missing or deleted; the object ID lies
// beyond the last record, or the scan has ended. Callers test them before testing for failure.
inline constexpr HRESULT FGDB_S_RECORD_IS_DELETED = static_cast<HRESULT>(0x00040001);
inline constexpr HRESULT FGDB_S_END_OF_FILE = static_cast<HRESULT>(0x00040002);

// What an edit session reports as changed (inserted, updated, deleted rows).
using EditDataChangesType = int32_t;

class Datafile {
 public:
  enum DatafileFormat : int32_t { Standard = 0, Compressed = 1, Virtual = 2 };
  enum Mode : int32_t { Read = 0, ReadWrite = 1 };

  // A data file of the table in the workspace's folder under `fileName`; an empty file name gives a
  // new path in the temporary folder (a braced GUID with the extension "gdbtable"). A connection
  // property that cannot be read as text is thrown as its HRESULT.
  Datafile(WorkspaceSeam* workspace, const String& tableName, const String& fileName);
  virtual ~Datafile();
  Datafile(const Datafile&) = delete;
  Datafile& operator=(const Datafile&) = delete;

  // The object of the format, not yet opened; E_FAIL for an unknown format, E_OUTOFMEMORY when it
  // cannot be made (`*datafile` null in both). The caller owns the object.
  static HRESULT CreateInstance(WorkspaceSeam* workspace, const String& tableName,
                                const String& fileName, DatafileFormat format, Datafile** datafile);
  // A standard data file with a new temporary path.
  static HRESULT CreateTempInstance(WorkspaceSeam* workspace, const String& tableName,
                                    Datafile** datafile);
  // Deletes a table's main file and every companion of its base name, except lock files. E_FAIL
  // only when the main file exists and cannot be deleted.
  static HRESULT Delete(const FileSystemPath& path);

  // The operations every format offers, in the order of their slots.
  virtual HRESULT Create(IFields* fields, const wchar_t* configurationKeyword) = 0;
  virtual HRESULT Open(Mode mode) = 0;
  virtual void Close() = 0;
  virtual HRESULT Delete(bool removeIndexes) = 0;
  virtual HRESULT Rename(const String& newName) = 0;
  virtual HRESULT Truncate() = 0;
  // Copies the table's files into the folder under the base name (the table's own when null).
  virtual HRESULT Copy(const wchar_t* folder, const wchar_t* baseName);
  virtual int32_t SpatialIndexVersion();
  virtual HRESULT UpgradeFormat(fgdbVersion target);
  virtual bool IsOpen() const = 0;
  virtual bool PutLoadOnlyMode(bool mode, bool* fieldsChanged);
  virtual bool CanEdit();
  virtual HRESULT StartEditing();
  virtual HRESULT StopEditing(bool save, IFIDSet* inserted, IFIDSet* updated, IFIDSet* deleted);
  virtual HRESULT StartEditOperation(bool flag);
  virtual HRESULT StopEditOperation();
  virtual HRESULT AbortEditOperation();
  virtual bool IsInEditOperation();
  virtual HRESULT UndoEditOperation(framework::BaseArray<LONG>& first,
                                    framework::BaseArray<LONG>& second);
  virtual HRESULT RedoEditOperation(framework::BaseArray<LONG>& first,
                                    framework::BaseArray<LONG>& second);
  virtual bool HasUndos();
  virtual bool HasRedos();
  virtual bool HasChanges(EditDataChangesType type);
  virtual HRESULT GetChangedRowsFIDs(EditDataChangesType type, SHORT inserted, SHORT updated,
                                     SHORT deleted, IPropertySet** changes);
  virtual HRESULT CreateOriginalTable();
  virtual HRESULT AddField(IField* field) = 0;
  virtual HRESULT DeleteField(const wchar_t* fieldName) = 0;
  virtual HRESULT FieldSetModified() = 0;
  virtual LONG GetRowCount() = 0;
  virtual LONG GetMinRowID() = 0;
  virtual LONG GetMaxRowID() = 0;
  virtual HRESULT GetMinFieldValue(const wchar_t* fieldName, Variant& value);
  virtual HRESULT GetMaxFieldValue(const wchar_t* fieldName, Variant& value);
  virtual HRESULT AddIndex(IIndex* index) = 0;
  virtual HRESULT DeleteIndex(IIndex* index) = 0;
  virtual HRESULT ExecuteScan(ScanContext& context, LONG* fieldMap);
  virtual HRESULT ReadRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) = 0;
  virtual HRESULT ReadNextRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) = 0;
  virtual HRESULT InsertRow(tagFieldValue* values, LONG& objectId, bool assignObjectId,
                            bool makeGlobalId) = 0;
  virtual HRESULT UpdateRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) = 0;
  virtual HRESULT UpdateRows(ScanContext& context, tagFieldValue* values, LONG* fieldMap) = 0;
  virtual HRESULT DeleteRow(ScanContext& context) = 0;
  virtual HRESULT DeleteRows(ScanContext& context) = 0;
  virtual HRESULT Flush() = 0;
  virtual HRESULT FlushHeader() = 0;
  virtual bool IsRowDeleted(LONG objectId) = 0;
  virtual HRESULT GetExtent(WKSEnvelope& extent) const;
  virtual HRESULT PutExtent(WKSEnvelope& extent) = 0;
  virtual HRESULT PutMExtent(double minimum, double maximum) = 0;
  virtual HRESULT PutZExtent(double minimum, double maximum) = 0;
  virtual HRESULT PutSpatialReference(ISpatialReference* reference) = 0;
  virtual HRESULT PutRasterSpatialReference(ISpatialReference* reference) = 0;
  virtual HRESULT SetupRasterColumn(const wchar_t* configurationKeyword);
  virtual HRESULT CompactFile() = 0;
  virtual DatafileFormat GetFormat() const = 0;
  virtual HRESULT InitializeScanContext(ScanContext& context, LONG* fieldMap) = 0;
  virtual HRESULT SetupIndexes() = 0;
  virtual HRESULT SearchOIDIndex(IFIDSet* ids, ScanContext& context) = 0;
  virtual HRESULT SearchAttributeIndexes(recordkitlib::SqlNodeWhere* where,
                                         ScanContext& context) = 0;
  virtual HRESULT SearchSpatialIndex(IEnvelope* envelope, ScanContext& context) = 0;
  virtual HRESULT SearchXMLIndex(const wchar_t* fieldName, XPathQuery* query,
                                 ScanContext& context) = 0;

  Mode GetAccessMode() const { return accessMode_; }
  bool GetLoadOnlyMode() const { return loadOnlyMode_ != 0; }
  // E_POINTER for a null argument; E_FAIL (and null) when there is no field set yet.
  HRESULT GetFieldSet(IFields** fields);
  // Runs SetupIndexes on first use; E_UNEXPECTED when there is still no index set.
  HRESULT GetIndexSet(IIndexes** indexes);
  // E_FAIL without geometry; S_FALSE (with the stored values) when the table has no M (no Z).
  HRESULT GetMExtent(double& minimum, double& maximum) const;
  HRESULT GetZExtent(double& minimum, double& maximum) const;
  // E_FAIL without geometry; else the spatial reference (null when none is set) and S_OK.
  HRESULT GetSpatialReference(ISpatialReference** reference);
  void UpdateTableName(const String& name) { tableName_ = name; }
  // Rebases a raster file path onto the folder that holds the workspace's folder.
  void FixUnmanagedRasterPath(FileSystemPath& path);

  // The scan set-up steps that ExecuteScan runs.
  HRESULT SetupSqlStatement(ScanContext& context);
  HRESULT SetupSpatialFilter(ScanContext& context);
  HRESULT SearchAttributeIndexes(ScanContext& context);

  const FileSystemPath& GetPath() const { return path_; }
  const String& GetTableName() const { return tableName_; }
  WorkspaceSeam* GetWorkspace() const { return workspace_; }
  const GUID& GetTableGuid() const { return tableGuid_; }
  bool IsTemporary() const { return temporary_ != 0; }
  LONG GetOIDFieldIndex() const { return oidFieldIndex_; }
  LONG GetShapeFieldIndex() const { return shapeFieldIndex_; }
  LONG GetRasterFieldIndex() const { return rasterFieldIndex_; }
  LONG GetGlobalIDFieldIndex() const { return globalIdFieldIndex_; }
  bool HasGeometry() const { return hasGeometry_ != 0; }
  ovixGeometryType GetGeometryType() const { return geometryType_; }
  bool HasM() const { return hasM_ != 0; }
  bool HasZ() const { return hasZ_ != 0; }
  int32_t GetSpatialReferenceId() const { return spatialReferenceId_; }
  RasterType GetRasterType() const { return rasterType_; }

 protected:
  WorkspaceSeam* workspace_;
  FileSystemPath path_;
  String tableName_;
  Mode accessMode_ = Read;
  GUID tableGuid_ = GUID_NULL;
  uint8_t temporary_ = 0;
  uint8_t loadOnlyMode_ = 0;
  IFields* fields_ = nullptr;  // one reference held
  LONG oidFieldIndex_ = -1;
  LONG shapeFieldIndex_ = -1;
  IIndexes* indexes_ = nullptr;  // one reference held
  uint8_t hasGeometry_ = 0;
  ovixGeometryType geometryType_ = ovixGeometryNull;
  int32_t spatialReferenceId_ = -1;
  WKSEnvelope extent_;
  uint8_t hasM_ = 0;
  double mRange_[2];
  uint8_t hasZ_ = 0;
  double zRange_[2];
  ISpatialReference* spatialReference_ = nullptr;  // one reference held
  LONG rasterFieldIndex_ = -1;
  BSTR rasterFieldName_ = nullptr;
  RasterType rasterType_ = RasterByPath;
  LONG globalIdFieldIndex_ = -1;
};

// The empty envelope: all four values NaN.
WKSEnvelope EmptyEnvelope();
// Whether the envelope holds nothing (a NaN value).
bool IsEmptyEnvelope(const WKSEnvelope& envelope);

}  // namespace folderstore
