// A feature-class double over a SqliteTable: SQLite evaluates the where clause and ID set of a
// search, a spatial filter's relation is evaluated on the kept shapes through the geometry library,
// and each row comes out as a real feature (CLSID_Feature, set up with SetupRow and SetupFeature)
// whose value slots are filled from the SQLite row and whose shape slot holds a copy of the
// row's kept shape, as a store hands out its features.
//
// Field layout: the field set given holds the object-ID field and the SQLite table's columns in
// their order (field i is value i of the SQLite row, 0 being the object ID), then the shape field,
// last. The feature rows come from recordkit's data-access core (RecordkitUtil::CreateRowBuffer):
// a test program using this double links ovix_recordkitlib and has CLSID_Feature and the memory
// blob stream available.
#pragma once
#include <test_support/table_operations.h>
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/features.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geometry/geometry.h>
#include <platform/com_ptr.h>
#include <test_support/double_unknown.h>
#include <test_support/sqlite_table.h>

#include <map>
#include <vector>

namespace test_support {

class ShapeTable final : public DoubleUnknown<ITable, IFeatureClass, IClass, IDataset, IGeoDataset,
                                              IConnectionPointContainer> {
 public:
  // A feature class over the rows of `rows`, described by `fields` (see the layout above), whose
  // shapes are of `shapeType`.
  static ComPtr<ShapeTable> Create(SqliteTable* rows, IFields* fields, ovixGeometryType shapeType);

  SqliteTable& Rows() { return *rows_; }
  // A new row with the column values and the shape (kept as given; none for null); its object ID.
  LONG AddFeature(const SqlRow& values, IGeometry* shape);
  // Replaces a row's kept shape (null removes it).
  void SetShape(LONG oid, IGeometry* shape);

  // What the test sets: the class's spatial reference (none when null); a failure that every
  // search answers (S_OK: none); the number of features a cursor hands out before its NextRow fails
  // with E_FAIL (-1: never).
  ComPtr<ISpatialReference> spatialReference;
  HRESULT searchFailure = S_OK;
  LONG cursorFailsAfter = -1;

  // ITable: searches, row counts and row reads; no writes.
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
                 IWorkspace* container, ISelectionSet** selection) override;

  // IObjectClass, IFeatureClass
  HRESULT get_ObjectClassID(LONG* id) override;
  OVIX_TEST_RELATIONSHIP_CLASSES_REFUSED
  HRESULT get_ShapeType(ovixGeometryType* type) override;
  HRESULT get_FeatureType(ovixFeatureType* type) override;
  HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor) override;
  HRESULT CreateFeature(IFeature** feature) override;

  // IClass
  HRESULT get_Fields(IFields** fields) override;
  HRESULT get_HasOID(VARIANT_BOOL* hasOID) override;
  HRESULT get_OIDFieldName(BSTR* name) override;
  HRESULT get_Extension(IUnknown** extension) override;
  OVIX_TEST_ADD_INDEX_REFUSED

  // IDataset
  HRESULT get_Name(BSTR* name) override;
  HRESULT get_FullName(IName** name) override;
  HRESULT get_Type(ovixDatasetType* type) override;
  HRESULT get_Workspace(IWorkspace** workspace) override;
  OVIX_TEST_DATASET_UPKEEP_REFUSED

  // IGeoDataset
  HRESULT get_SpatialReference(ISpatialReference** reference) override;
  HRESULT get_Extent(IEnvelope** extent) override;

  // IConnectionPointContainer: the SQLite table's class events.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

  // A feature of the row: null when the row is gone or the feature cannot be set up.
  ComPtr<IFeature> MakeFeature(LONG oid);

 private:
  ShapeTable(SqliteTable* rows, IFields* fields, ovixGeometryType shapeType);
  ~ShapeTable() override = default;
  // ITable for IUnknown; IFeatureClass also for IObjectClass.
  void* Offered(REFIID riid) override;
  // The object IDs that pass the filter: its where clause and ID set through SQLite, then its
  // spatial relation, when it has one, on the kept shapes.
  HRESULT Matching(IQueryFilter* filter, std::vector<LONG>* oids);
  HRESULT OpenCursor(std::vector<LONG> oids, ICursor** cursor);

  ComPtr<SqliteTable> rows_;
  ComPtr<IFields> fields_;
  ovixGeometryType shapeType_;
  std::map<LONG, ComPtr<IGeometry>> shapes_;
};

}  // namespace test_support
