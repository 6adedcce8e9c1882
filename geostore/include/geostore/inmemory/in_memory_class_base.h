// InMemoryClassBase: the base of every in-memory table and feature class. Its rows live in process
// memory as row records (RowRecordArrayClass) found through an object-ID index (SkipList), each
// holding the row's encoded bytes, optionally with the shape compressed (pagestore's
// ShapeCompressor) and optionally moved into a swap file (SwapFile).
//
// The base keeps no reference count: the outside component derives the concrete class, supplies
// IUnknown, the persistence class identifier and the object notifications, and calls Create. The
// class holds its workspace and the workspace's registry holds the class, until the class's
// IDataset::Delete unregisters it.
//
// Record bytes (little-endian, never leaving the process except in the swap file): the 32-bit
// object ID; with a shape field, the 32-bit shape length n and n packed shape bytes; then for each
// other field in field order its 16-bit VARIANT type and its value (2 bytes for VT_I2 and VT_BOOL;
// 4 for VT_I4 and VT_R4; 8 for VT_R8 and VT_DATE; VT_BSTR a 32-bit character count and the 32-bit
// characters; a blob, VT_UNKNOWN, a 32-bit byte count and the bytes; VT_UI1 one byte; any other
// type the tag alone, which reads back as null).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <interfaces/display/display.h>
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/features.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geodatabase/in_memory.h>
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/geodatabase/order_by_sources.h>
#include <interfaces/geodatabase/relationships.h>
#include <interfaces/geodatabase/row_buffer.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/geometry/shape.h>
#include <interfaces/geometry/spatial_reference.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <interfaces/objects/uid.h>
#include <platform/api.h>
#include <platform/com_ptr.h>

#include "geostore/inmemory/row_record_array.h"
#include "geostore/inmemory/skip_list.h"
#include "geostore/inmemory/swap_file.h"

namespace pagestore {
class ShapeCompressor;
}

struct IFIDSet;

namespace geostore {

class OVIX_EXPORT InMemoryClassBase : public IGeoDataset,
                                      public IDataset,
                                      public IDatasetEdit,
                                      public ITable,
                                      public ITableImpl,
                                      public ITableWrite,
                                      public ITableWriteImpl,
                                      public ITableNotifImpl,
                                      public ITableRowNotifImpl,
                                      public IFeatureClass,
                                      public IClass,
                                      public IClassImpl,
                                      public IFeatureClassImpl,
                                      public ISubtypes,
                                      public IInMemoryClassImpl {
 public:
  using RowRecord_st = geostore::RowRecord_st;
  using StorageBuffer_st = geostore::StorageBuffer_st;

  InMemoryClassBase();
  virtual ~InMemoryClassBase();
  InMemoryClassBase(const InMemoryClassBase&) = delete;
  InMemoryClassBase& operator=(const InMemoryClassBase&) = delete;

  // Makes the object a table (shape field index -1) or a feature class whose shape field is the
  // field at that position; the class works on its own copy of the fields, to which an object-ID
  // field "ObjectId" is appended when they hold none. The workspace may be null.
  virtual HRESULT Create(IWorkspace* workspace, BSTR name, IFields* fields, LONG shapeFieldIndex,
                         const GUID& instanceCLSID);
  // CLSID_InMemoryClass.
  virtual HRESULT GetClassID(CLSID* clsid);

  // The hooks the outside subclass supplies.
  virtual HRESULT SendChangeNotifications(IObject* object) = 0;
  virtual HRESULT SendCreateNotifications(IObject* object) = 0;
  virtual HRESULT SendDeleteNotifications(IObject* object) = 0;
  virtual HRESULT SendSetChangeNotifications(ISet* objects) = 0;
  virtual HRESULT SendSetMoveNotifications(ISet* objects, ILine* moveVector) = 0;
  virtual HRESULT SendSetRotateNotifications(ISet* objects, IPoint* origin, double angle) = 0;

  // IGeoDataset
  HRESULT get_SpatialReference(ISpatialReference** reference) override;
  HRESULT get_Extent(IEnvelope** extent) override;

  // IDataset
  HRESULT get_Name(BSTR* name) override;
  HRESULT get_FullName(IName** name) override;
  HRESULT get_Type(ovixDatasetType* type) override;
  HRESULT get_Workspace(IWorkspace** workspace) override;
  HRESULT get_Category(BSTR* category) override;
  HRESULT Delete() override;
  virtual HRESULT get_BrowseName(BSTR* name);
  virtual HRESULT put_BrowseName(BSTR name);

  // IDatasetEdit
  HRESULT IsBeingEdited(VARIANT_BOOL* edited) override;

  // ITable
  HRESULT CreateRow(IRow** row) override;
  HRESULT GetRow(LONG oid, IRow** row) override;
  HRESULT GetRows(VARIANT oids, VARIANT_BOOL recycling, ICursor** cursor) override;
  HRESULT CreateRowBuffer(IRowBuffer** buffer) override;
  HRESULT UpdateSearchedRows(IQueryFilter* filter, IRowBuffer* buffer) override;
  HRESULT DeleteSearchedRows(IQueryFilter* filter) override;
  HRESULT RowCount(IQueryFilter* filter, LONG* count) override;
  HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
  HRESULT Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
  HRESULT Insert(VARIANT_BOOL useBuffering, ICursor** cursor) override;
  HRESULT Select(IQueryFilter* filter, ovixSelectionType type, ovixSelectionOption option,
                 IWorkspace* selectionContainer, ISelectionSet** selection) override;

  // ITableImpl
  HRESULT get_QueryDef(IQueryDef** queryDef) override;
  HRESULT putref_QueryDef(IQueryDef* queryDef) override;
  HRESULT UpdateBasic(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;

  // ITableWrite
  HRESULT RemoveDeletedRows(ISet* rows) override;
  HRESULT WriteMovedRows(ISet* rows, ILine* moveVector) override;
  HRESULT WriteRotatedRows(ISet* rows, IPoint* origin, double angle) override;
  virtual HRESULT WriteChangedRows(ISet* rows);
  virtual HRESULT DeleteRows(ISet* rows);
  virtual HRESULT StoreRows(ISet* rows);
  virtual HRESULT Truncate();

  // ITableWriteImpl
  HRESULT WriteRowEx(IRow* row) override;
  HRESULT RemoveRowEx(IRow* row) override;

  // ITableRowNotifImpl
  HRESULT AddToChangeSet(IRow* row) override;
  HRESULT RemoveFromChangeSet(IRow* row) override;
  HRESULT SendCreateNotifications(IRow* row) override;
  HRESULT SendChangeNotifications(IRow* row) override;
  virtual HRESULT SendDeleteNotifications(IRow* row);

  // IObjectClass, IFeatureClass
  HRESULT get_ObjectClassID(LONG* id) override;
  HRESULT get_RelationshipClasses(ovixRelRole role, IEnumRelationshipClass** classes) override;
  HRESULT get_ShapeType(ovixGeometryType* type) override;
  HRESULT get_FeatureType(ovixFeatureType* type) override;
  HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor) override;
  HRESULT CreateFeature(IFeature** feature) override;
  virtual HRESULT GetFeature(LONG oid, IFeature** feature);
  virtual HRESULT CreateFeatureBuffer(IFeatureBuffer** buffer);

  // IClass, IClassImpl
  HRESULT get_Fields(IFields** fields) override;
  HRESULT get_HasOID(VARIANT_BOOL* hasOID) override;
  HRESULT get_OIDFieldName(BSTR* name) override;
  HRESULT get_Extension(IUnknown** extension) override;
  HRESULT AddIndex(IIndex* index) override;
  HRESULT get_GlobalIDFieldIndex(LONG* index) override;
  virtual HRESULT FindField(BSTR name, LONG* index);
  virtual HRESULT get_Indexes(IIndexes** indexes);
  virtual HRESULT get_CLSID(IUID** clsid);
  virtual HRESULT get_OIDFieldIndex(LONG* index);
  virtual HRESULT get_ShapeFieldIndex(LONG* index);
  virtual HRESULT get_ShapeFieldName(BSTR* name);
  virtual HRESULT get_HasZs(VARIANT_BOOL* hasZ);
  virtual HRESULT get_HasMs(VARIANT_BOOL* hasM);
  virtual HRESULT get_AliasName(BSTR* name);
  virtual HRESULT AlterAliasName(BSTR name);
  // The shape field's geometry definition (the class's own object); S_FALSE and null for a table.
  HRESULT GetGeometryDef(IGeometryDef** definition);

  // IFeatureClassImpl
  HRESULT get_AreaFieldIndex(LONG* index) override;
  HRESULT get_LengthFieldIndex(LONG* index) override;
  HRESULT GetProjectionHintInfo(ISpatialReference* from, ISpatialReference* to,
                                ovixTransformDirection* direction, IUnknown** transformation,
                                LONG* hint) override;

  // ISubtypes
  HRESULT get_SubtypeFieldIndex(LONG* index) override;
  HRESULT get_SubtypeName(LONG code, BSTR* name) override;
  HRESULT get_DefaultValue(LONG code, BSTR fieldName, VARIANT* value) override;
  HRESULT get_Domain(LONG code, BSTR fieldName, IDomain** domain) override;

  // IInMemoryClassImpl
  HRESULT putref_Workspace(IWorkspace* workspace) override;
  HRESULT put_SaveRowsOnPersist(VARIANT_BOOL save) override;
  HRESULT get_SaveRowsOnPersist(VARIANT_BOOL* save) override;
  HRESULT put_LoadRowsOnPersist(VARIANT_BOOL load) override;
  HRESULT get_LoadRowsOnPersist(VARIANT_BOOL* load) override;
  HRESULT put_UseShapeCompression(VARIANT_BOOL use) override;
  HRESULT get_UseShapeCompression(VARIANT_BOOL* use) override;
  HRESULT put_UseSwapFile(VARIANT_BOOL use) override;
  HRESULT get_UseSwapFile(VARIANT_BOOL* use) override;
  HRESULT DeleteAllRows() override;
  HRESULT ResetOIDs() override;
  HRESULT TransfertRow(IRow* row) override;

  // The row paths behind the interfaces, each reached through the class's own table.
  virtual HRESULT GetRowBasic(LONG oid, IRow** row);
  virtual HRESULT CreateRowBasic(IRow** row);
  virtual HRESULT WriteRow(IRow* row);
  virtual HRESULT WriteRows(ISet* rows);
  virtual HRESULT RemoveRow(IRow* row);
  virtual HRESULT RemoveRows(ISet* rows);
  virtual HRESULT WriteRowBasic(IRow* row);
  virtual HRESULT WriteRowsBasic(ISet* rows);
  virtual HRESULT RemoveRowBasic(IRow* row);
  virtual HRESULT RemoveRowsBasic(ISet* rows);
  virtual HRESULT ExpandExtent(IEnvelope* envelope);

  // Record storage.
  HRESULT CreateRecord(RowRecord_st** record);
  void FreeRecord(RowRecord_st* record);
  HRESULT GetRecordByOID(LONG oid, RowRecord_st** record);
  HRESULT GetShapeBufferFromRowBuffer(RowRecord_st* record, StorageBuffer_st* shape);
  HRESULT CreateNewRecordFromOld(RowRecord_st* old, const StorageBuffer_st* shape,
                                 RowRecord_st** record);
  LONG GetRowCount() const { return m_liveRecords.Count(); }
  LONG GetOIDCounter() const { return m_oidCounter; }
  HRESULT DeleteRecord(LONG oid);

  // Value encoding: values are an array of tagFieldValue; a field map gives, for each field of the
  // class in order, its slot in the array or -1; without one, field i is slot i.
  HRESULT WriteRecord(tagFieldValue* values, RowRecord_st* record, const LONG* fieldMap);
  HRESULT ReadRecord(RowRecord_st* record, tagFieldValue* values, const LONG* fieldMap,
                     IGeometry* geometry, IMemoryBlobStream* blob);
  HRESULT InsertRecordWithOID(tagFieldValue* values, const LONG* fieldMap, LONG oid);
  HRESULT InsertRecord(tagFieldValue* values, const LONG* fieldMap, LONG* oid);
  HRESULT PutValues(LONG oid, tagFieldValue* values, const LONG* fieldMap);
  HRESULT GetValues(LONG oid, tagFieldValue* values, const LONG* fieldMap, IGeometry* geometry,
                    IMemoryBlobStream* blob);
  HRESULT RecordEnum(SwapFile::SwapRecordEnum* walk, IFIDSet* ids);
  HRESULT NextRecordEnum(SwapFile::SwapRecordEnum* walk, LONG* oid, tagFieldValue* values,
                         const LONG* fieldMap, IGeometry* geometry, IMemoryBlobStream* blob);

  // Geometry packing: the shape as stored in a record (no bytes for no geometry, two zero bytes for
  // an empty one, else the shape buffer, compressed while compression is on).
  HRESULT PackGeometry(IGeometry* geometry, StorageBuffer_st& packed);
  HRESULT UnPackGeometry(const uint8_t* data, LONG length, bool firstRead, IGeometry** geometry);
  HRESULT PackGeometryAs91(IGeometry* geometry, ISpatialReference* reference,
                           StorageBuffer_st& packed);
  HRESULT UnPack91Geometry(const uint8_t* data, LONG length, bool firstRead,
                           ISpatialReference* reference, IGeometry** geometry);
  // Release-9.1 shapes are read while a class of that release is being loaded.
  void SetLoadingRelease91(bool loading) { m_loadingVersion0 = loading; }

  // The class's own swap-file steps.
  HRESULT WriteRecord(SwapFile* swap, LONG* number, RowRecord_st* record);
  HRESULT ReadRecord(SwapFile* swap, LONG number);

 protected:
  // Enters a new row of that object ID: its record, its bytes (in the swap file when in use), the
  // extent and the object-ID index; on a failure nothing of it stays.
  HRESULT AddNewRecord(tagFieldValue* values, const LONG* fieldMap, LONG oid);
  // What both unpackers do first: make the geometry when none is given, and settle no bytes (the
  // geometry as it is) and two bytes (an empty geometry); S_FALSE when the geometry is done, S_OK
  // with its shape-buffer interface otherwise.
  HRESULT BeginUnpack(const uint8_t* data, LONG length, IGeometry** geometry,
                      ComPtr<IOVIXShape2>* shape);
  // The row object's value array, reached through the value carrier.
  HRESULT ValuesOf(IUnknown* row, tagFieldValue** values);
  HRESULT CreateEmptyGeometry(IGeometry** geometry);
  // The envelope of a packed shape; S_FALSE for one without extent.
  HRESULT QueryWKSEnvelope(const uint8_t* shape, LONG length, WKSEnvelope* envelope);
  void GrowExtentFrom(const RowRecord_st* record);
  void ApplyGrownExtent();
  void EmptyExtent();
  bool Busy() const { return m_isBeingUpdated || m_isBeingEdited; }
  // Resets the set and calls `visit` with each element until the set ends (S_OK) or a visit fails
  // (its failure); E_POINTER for a null set, the failure of the reset.
  template <class Visit>
  static HRESULT ForEachInSet(ISet* set, Visit&& visit) {
    if (!set) return E_POINTER;
    HRESULT hr = set->Reset();
    if (FAILED(hr)) return hr;
    for (;;) {
      ComPtr<IUnknown> element;
      if (set->Next(element.put()) != S_OK) return S_OK;
      if (FAILED(hr = visit(element.get()))) return hr;
    }
  }
  HRESULT WalkSet(ISet* rows, HRESULT (InMemoryClassBase::*step)(IRow*));
  HRESULT MessageWalk(ISet* rows, int kind);

  std::wstring m_name;
  std::wstring m_browseName;
  std::wstring m_aliasName;
  ComPtr<IFields> m_fields;
  ComPtr<IIndexes> m_indexes;
  ovixGeometryType m_shapeType = static_cast<ovixGeometryType>(0);
  GUID m_instanceCLSID{};
  ComPtr<IGeometry> m_templateGeometry;
  std::unique_ptr<pagestore::ShapeCompressor> m_shapeCompressor;
  std::unique_ptr<SwapFile> m_swapFile;
  StorageBuffer_st m_packBuffer;
  StorageBuffer_st m_expandBuffer;
  StorageBuffer_st m_shapeBuffer;
  StorageBuffer_st m_recordScratchBuffer;
  StorageBuffer_st m_mergeBuffer;
  bool m_isFeatureClass = false;
  ComPtr<IQueryDef> m_queryDef;
  bool m_isBeingUpdated = false;
  bool m_isBeingEdited = false;
  LONG m_oidCounter = 0;
  ComPtr<IWorkspace> m_workspace;
  ComPtr<IInvalidArea> m_invalidArea;
  ComPtr<IEnvelope> m_extent;
  // The extent that record writes have grown, applied to m_extent when it is asked for.
  WKSEnvelope m_grownExtent{};
  bool m_extentGrown = false;
  ComPtr<IEnvelope> m_scratchEnvelope;
  ComPtr<ISpatialReference> m_spatialReference;
  bool m_hasZ = false;
  bool m_hasM = false;
  bool m_saveRowsOnPersist = true;
  bool m_loadRowsOnPersist = true;
  bool m_useShapeCompression = false;
  bool m_useSwapFile = false;
  bool m_loadingVersion0 = false;
  std::wstring m_oidFieldName;
  std::wstring m_shapeFieldName;
  LONG m_oidFieldIndex = -1;
  LONG m_shapeFieldIndex = -1;
  LONG m_areaFieldIndex = -1;
  LONG m_lengthFieldIndex = -1;
  std::unique_ptr<SkipList> m_oidIndex;
  RowRecordArrayClass m_liveRecords;
  ComPtr<IMemoryBlobStream> m_blobStream;
};

}  // namespace geostore
