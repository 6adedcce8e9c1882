// StandardDatafile: the table file of a file geodatabase (format 0). One main record file holds a
// row per object ID and, in its user header, the table header (version, flags word with the
// storage options and shape kind, field definitions); one companion record file per field stored
// out of line. Its operations are spread over files by what they do: lifecycle and header
// (standard_datafile.cpp, standard_datafile_header.cpp), field definitions
// (standard_datafile_field_defs.cpp), row layout and values, shapes and rasters
// (standard_datafile_values.cpp, standard_datafile_shapes.cpp), maintenance
// (standard_datafile_maintenance.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <framework/base_array.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geometry/geometry.h>
#include <pagestore/shape_compressor.h>
#include <pagestore/vfile_ng.h>

#include "storage/datafile.h"
#include "storage/field_locators.h"
#include "storage/io_buffer.h"

struct IRasterValue;
struct IMemoryBlobStream;

namespace folderstore {

class HeaderReader;
class HeaderWriter;
class IndexManagerSeam;
class StandardContext;
class DeltaTable;

// The coordinate reference of a spatial reference, as shape compression takes it.
using CoordRef = pagestore::CoordRef;
void CoordRefFromSpatialRef(ISpatialReference* reference, CoordRef& coordRef);

// Whether a field name may stand in a companion file's name: not empty, not "." or "..", and
// without a path separator (names read from a header must not lead a path out of the folder).
bool IsSafeFileNamePart(const wchar_t* name);

class StandardDatafile : public Datafile {
 public:
  // The newest header version written, and the flags word's bits.
  static constexpr int32_t kMaxHeaderVersion = 4;
  static constexpr uint32_t kGeometryTypeMask = 0x000000FF;
  static constexpr uint32_t kUtf8Flag = 0x00000100;
  static constexpr uint32_t kCompressedGeometryFlag = 0x00000200;
  static constexpr uint32_t kGeometryOutOfLineFlag = 0x00000400;
  static constexpr uint32_t kBlobOutOfLineFlag = 0x00000800;
  static constexpr uint32_t kHasMFlag = 0x40000000;
  static constexpr uint32_t kHasZFlag = 0x80000000;

  StandardDatafile(WorkspaceSeam* workspace, const String& tableName, const String& fileName);
  ~StandardDatafile() override;

  // Lifecycle and header.
  HRESULT Create(IFields* fields, const wchar_t* configurationKeyword) override;
  HRESULT Create(IFields* fields, CharacterFormat characterFormat, GeometryFormat geometryFormat,
                 StorageType geometryStorage, StorageType blobStorage,
                 FilePointerSize filePointerSize, bool isDeltaTable);
  HRESULT Open(Mode mode) override;
  void Close() override;
  HRESULT Refresh();
  HRESULT Flush() override;
  HRESULT FlushHeader() override;
  HRESULT UpgradeFormat(fgdbVersion target) override;
  HRESULT ReadHeader(bool buildFields);
  HRESULT WriteHeader(bool lastFieldIsNew);
  bool IsOpen() const override;
  DatafileFormat GetFormat() const override { return Standard; }
  int32_t SpatialIndexVersion() override;
  bool SetUncompressMode(bool mode);
  bool IsVarLenField(ovixFieldType type) const;
  bool CanEdit() override;
  HRESULT FieldSetModified() override;
  LONG GetRowCount() override;
  LONG GetMinRowID() override;
  LONG GetMaxRowID() override;
  bool IsRowDeleted(LONG objectId) override;

  // Extents and spatial reference.
  HRESULT GetExtent(WKSEnvelope& extent) const override;
  HRESULT PutExtent(WKSEnvelope& extent) override;
  HRESULT PutMExtent(double minimum, double maximum) override;
  HRESULT PutZExtent(double minimum, double maximum) override;
  HRESULT PutSpatialReference(ISpatialReference* reference) override;

  // Names of files.
  void GetSubfilePath(const wchar_t* fieldName, FileSystemPath& path) const;
  static String ExtractFileName(const wchar_t* text);

  // Field definitions and the spatial reference block.
  HRESULT WriteFieldDef(HeaderWriter& cursor, IField* field);
  HRESULT ReadFieldDef(HeaderReader& cursor, LONG position, IFieldEdit* field);
  HRESULT WriteSpatialRef(HeaderWriter& cursor, ISpatialReference* reference);
  HRESULT ReadSpatialRef(HeaderReader& cursor, ISpatialReference** reference);

  // Row layout and field values.
  void InitializeFieldLocators();
  HRESULT SetFieldLocatorsForRead(ScanContext& context);
  HRESULT SetFieldLocatorsForInsert(tagFieldValue* values, int32_t* rowSize);
  HRESULT SetFieldLocatorsForUpdate(ScanContext& context, tagFieldValue* values, LONG* valueIndexes,
                                    int32_t* rowSize);
  void AdjustFieldLocators(int32_t field, int32_t delta);
  HRESULT SetupOutputBuffers(int32_t rowSize);
  HRESULT GetValue(ScanContext& context, LONG field, VARIANT& value);
  HRESULT PutValue(LONG field, VARIANT& value, int32_t& endOffset);
  HRESULT PopulateBufferForUpdate(ScanContext& context, tagFieldValue* values, LONG* valueIndexes,
                                  int32_t& rowSize, bool maintain);
  static void BufferRead(const uint8_t* source, BSTR* text, int32_t count);
  static void BufferWrite(uint8_t* target, const wchar_t* text, int32_t count);

  // Shapes, extents and rasters in rows.
  HRESULT GetShape(ScanContext& context, IGeometry5* geometry);
  HRESULT GetFeatureExtent(ScanContext& context, IEnvelope* envelope);
  void UnionExtent(IGeometry* geometry);
  HRESULT SetupRasterColumn(const wchar_t* configurationKeyword) override;
  HRESULT SaveFunctionRaster(IRasterValue* raster, IMemoryBlobStream** stream);
  HRESULT PutRasterSpatialReference(ISpatialReference* reference) override;

  // Row operations and scans.
  HRESULT ReadRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  HRESULT ReadNextRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  HRESULT InsertRow(tagFieldValue* values, LONG& objectId, bool assignObjectId,
                    bool makeGlobalId) override;
  HRESULT UpdateRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  HRESULT UpdateRows(ScanContext& context, tagFieldValue* values, LONG* fieldMap) override;
  HRESULT DeleteRow(ScanContext& context) override;
  HRESULT DeleteRows(ScanContext& context) override;
  // Loads the records of the context's current object ID into its old-record buffers (once per
  // row: a row already loaded is only located again) and locates the row's fields.
  // FGDB_S_END_OF_FILE above the largest record number, FGDB_S_RECORD_IS_DELETED below 1 or for a
  // row without a main record; E_FAIL for a context without a standard part or a failed read.
  HRESULT SeekToRow(ScanContext& context);
  // Whether the main file holds a live record of the object ID (not deleted, not reserved).
  bool RowExists(LONG objectId);
  // One above the main file's largest record number: the object ID a new row takes.
  LONG GetNextRecordNumber();
  // Hand the index manager the loaded row's stored values of every indexed field, as the row's
  // old values (before a delete) or as its new values; the shape field is handed over as its
  // stored extent, or as `extent` when one is given. The first failure is answered.
  HRESULT SetOldIndexValues(ScanContext& context);
  HRESULT SetNewIndexValues(ScanContext& context, IEnvelope* extent);
  // What an update does with the row's record in record file `file`, the row's new records being
  // in the output buffers: 0 leave it, 1 insert it, 2 update it, 3 delete it.
  int32_t TypeOfUpdate(int32_t file, StandardContext& part);
  HRESULT InitializeScanContext(ScanContext& context, LONG* fieldMap) override;
  // Gives the context's borrowed buffers back and frees its own.
  void FreeScanContext(StandardContext& context);
  // Moves the context to the next row that passes the where clause, the spatial test and the XML
  // query: S_OK, FGDB_S_END_OF_FILE at the end (and at every call after it), or a failure, after
  // which the current object ID stays on the failing row.
  HRESULT FindMatchingRow(ScanContext& context);
  // Tests the loaded row: S_OK when it passes, S_FALSE when not, or a failure.
  HRESULT EvaluateWhereClause(ScanContext& context);
  HRESULT EvaluateSpatialFilter(ScanContext& context);
  HRESULT SearchOIDIndex(IFIDSet* ids, ScanContext& context) override;
  HRESULT SearchAttributeIndexes(recordkitlib::SqlNodeWhere* where, ScanContext& context) override;
  HRESULT SearchSpatialIndex(IEnvelope* envelope, ScanContext& context) override;
  HRESULT SearchXMLIndex(const wchar_t* fieldName, XPathQuery* query,
                         ScanContext& context) override;
  using Datafile::SearchAttributeIndexes;

  // Maintenance.
  HRESULT AddField(IField* field) override;
  HRESULT DeleteField(const wchar_t* fieldName) override;
  HRESULT Truncate() override;
  HRESULT CompactFile() override;
  HRESULT Rename(const String& newName) override;
  HRESULT Delete(bool removeIndexes) override;
  using Datafile::Delete;
  bool PutLoadOnlyMode(bool mode, bool* fieldsChanged) override;
  HRESULT SetupIndexes() override;
  HRESULT AddIndex(IIndex* index) override;
  HRESULT DeleteIndex(IIndex* index) override;

  // What the layer's own parts read of the table.
  int32_t GetHeaderVersion() const { return headerVersion_; }
  CharacterFormat GetCharacterFormat() const { return characterFormat_; }
  GeometryFormat GetGeometryFormat() const { return geometryFormat_; }
  StorageType GetGeometryStorage() const { return geometryStorage_; }
  StorageType GetBlobStorage() const { return blobStorage_; }
  int32_t GetRecordFileCount() const { return recordFiles_.Count(); }
  pagestore::VFileNG* GetRecordFile(int32_t index) const { return recordFiles_[index]; }
  bool FieldDefinitionsChanged() const { return fieldsChanged_ != 0; }
  bool ExtentChanged() const { return extentChanged_ != 0; }
  IndexManagerSeam* GetIndexManager() const { return indexManager_.get(); }
  FieldLocators& GetFieldLocators() { return fieldLocators_; }

 protected:
  // Makes a record file object at the path and appends it; null when memory cannot be had.
  pagestore::VFileNG* AppendRecordFile(const wchar_t* path);
  // Deletes and forgets every record file object.
  void DestroyRecordFiles();
  // Opens every record file; the failure as the open step says.
  HRESULT OpenRecordFiles(Mode mode);
  // Makes, appends and creates (or opens) the companion file of every out-of-line field.
  HRESULT AppendCompanionFiles(bool create, Mode mode, FilePointerSize filePointerSize);
  // The shape compressor from the geometry type and the spatial reference's coordinate reference.
  void MakeShapeCompressor();
  // Makes the envelope object when there is none.
  void MakeEnvelope();
  // Adds an index over the single field, ascending; `unique` as given.
  HRESULT AddSingleFieldIndex(IField* field, bool unique);
  // The copy of the main record file under "<base>_temp" for a row pass, created with the main
  // file's header; null and the failure when it cannot be made.
  HRESULT MakeTempCopy(std::unique_ptr<pagestore::VFileNG>& copy);
  // Calls `visit` with every row's main record, in object-ID order; stops at its first failure.
  HRESULT ForEachMainRecord(
      const std::function<HRESULT(int id, const uint8_t* record, int32_t length)>& visit);
  // Replaces the main record file by the copy: the main file set aside as "<base>_old", the copy
  // renamed to its name, then the main file deleted; a failed rename puts the main file back.
  HRESULT SwapInTempCopy(std::unique_ptr<pagestore::VFileNG>& copy);
  // Row values (standard_datafile_values.cpp, standard_datafile_shapes.cpp): re-sizing a field
  // whose final length differs from the reserved one, the room of the in-line fields after one,
  // the current row's shape bytes and their stored extent, importing shape bytes into a geometry,
  // and the shape and raster parts of GetValue and PutValue.
  HRESULT ResizeField(LONG field, int32_t reservedLength, int32_t finalLength, int32_t offset,
                      int32_t& prefixWidth);
  int64_t RowRemainder(LONG field);
  HRESULT ShapeBytes(ScanContext& context, const uint8_t** bytes, int32_t* length);
  HRESULT StoredExtent(const uint8_t* bytes, int32_t length, WKSEnvelope& extent);
  HRESULT ImportShape(ScanContext& context, const uint8_t* bytes, int32_t length, IUnknown* target);
  HRESULT GetShapeValue(ScanContext& context, const FieldLocator& locator, const uint8_t* bytes,
                        int32_t length, VARIANT& value);
  HRESULT PutShapeValue(LONG field, int32_t offset, int32_t& prefixWidth, int32_t reserved,
                        int32_t& written);
  HRESULT GetRasterValue(ScanContext& context, const FieldLocator& locator, const uint8_t* bytes,
                         int32_t length, VARIANT& value);
  HRESULT PutRasterValue(LONG field, VARIANT& value, int32_t offset, int32_t& prefixWidth,
                         int32_t reserved, int32_t& written);
  // Reads the loaded row's stored value of the field into the holder the index manager prepares
  // (the shape field's stored extent into its envelope) and hands it over as the field's old value,
  // or as its new value.
  HRESULT HandOverStoredValue(ScanContext& context, LONG field, bool asNewValue);
  // Narrows the context's candidate rows by an index search (`search` gives its set, or none when
  // no index answered): the candidates so far are intersected with the search's set; a failed
  // search leaves them as they were. The search's own result is answered.
  HRESULT NarrowCandidates(ScanContext& context, const std::function<HRESULT(IFIDSet**)>& search);
  // Whether a field of the type is kept out of line under the table's options.
  bool IsOutOfLine(ovixFieldType type) const;
  // The table state that a header read changes, kept so that a failed read leaves the table as it
  // was.
  struct HeaderState;
  void SaveHeaderState(HeaderState& state) const;
  void RestoreHeaderState(HeaderState& state);
  // Reads the header at the cursor (ReadHeader's steps after the user header is in the buffer).
  HRESULT ParseHeader(HeaderReader& cursor, bool buildFields);
  // Reads the enciphered table GUID of a header of version 3 and below.
  HRESULT ReadTableGuid(HeaderReader& cursor);

  framework::BaseArray<pagestore::VFileNG*> recordFiles_{16};
  uint8_t fieldsChanged_ = 0;
  uint8_t extentChanged_ = 0;
  uint8_t editing_ = 0;
  uint8_t noDecompression_ = 0;
  int32_t headerVersion_ = 0;
  CharacterFormat characterFormat_ = CharacterFormatUTF8;
  GeometryFormat geometryFormat_ = GeometryFormatCompressed;
  StorageType geometryStorage_ = StorageInline;
  StorageType blobStorage_ = StorageInline;
  IOBuffers inputBuffers_;
  IOBuffers outputBuffers_;
  IOBuffer headerBuffer_;
  IOBuffer shapeBuffer_;
  uint8_t shapeBufferLent_ = 0;
  IOBuffer shapeScratchBuffer_;
  FieldLocators fieldLocators_;
  IEnvelope2* envelope_ = nullptr;  // one reference held
  std::unique_ptr<IndexManagerSeam> indexManager_;
  std::unique_ptr<pagestore::ShapeCompressor> shapeCompressor_;
  int32_t geometryMarker_ = 0;
  DeltaTable* deltaTable_ = nullptr;  // an edit session's; none is made yet
  uint8_t isDeltaTable_ = 0;
  // The stored raster definition of the raster field, written back as read while no raster
  // definition object stands for it.
  std::vector<uint8_t> rasterDefinition_;
};

}  // namespace folderstore
