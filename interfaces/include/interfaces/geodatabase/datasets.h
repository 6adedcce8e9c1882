// Datasets, the classes of tables and feature classes as far as names and containers reach them,
// the containers that hold classes and networks, and the enumerators of datasets and dataset types.
#pragma once
#include <ids/geodatabase/datasets.h>
#include <platform/oleauto.h>

struct IName;
struct IWorkspace;
struct ICursor;
struct IQueryFilter;
struct IRow;
struct IRowBuffer;
struct ISelectionSet;
struct IFeature;
struct IFeatureCursor;
struct IEnumRelationshipClass;
enum ovixSelectionType : int32_t;
enum ovixSelectionOption : int32_t;
enum ovixGeometryType : int32_t;
enum ovixRelRole : int32_t;
enum ovixFeatureType : int32_t;

// The kinds of dataset.
enum ovixDatasetType : int32_t {
  ovixDatasetTypeAny = 1,
  ovixDatasetTypeContainer = 2,
  ovixDatasetTypeGeo = 3,
  ovixDatasetTypeFeatureDataset = 4,
  ovixDatasetTypeFeatureClass = 5,
  ovixDatasetTypePlanarGraph = 6,
  ovixDatasetTypeGeometricNetwork = 7,
  ovixDatasetTypeTopology = 8,
  ovixDatasetTypeText = 9,
  ovixDatasetTypeTable = 10,
  ovixDatasetTypeRelationshipClass = 11,
  // Datasets built over the classes of a feature dataset that control those classes.
  ovixDatasetTypeControllerDataset = 19,
};

OVIX_INTERFACE_TYPE IDataset : IUnknown {
  OVIX_IID(IID_IDataset);
  virtual HRESULT get_Name(BSTR * name) = 0;
  // The dataset's name object, from which the dataset can be opened again.
  virtual HRESULT get_FullName(IName * *name) = 0;
  virtual HRESULT get_Type(ovixDatasetType * type) = 0;
  virtual HRESULT get_Workspace(IWorkspace * *workspace) = 0;
  // The kind of dataset as its store describes it (a workspace: its factory's description).
  virtual HRESULT get_Category(BSTR * category) = 0;
  // Deletes the dataset from its store.
  virtual HRESULT Delete() = 0;
};

OVIX_INTERFACE_TYPE IEnumDataset : IUnknown {
  OVIX_IID(IID_IEnumDataset);
  // S_FALSE and null past the last dataset.
  virtual HRESULT Next(IDataset * *dataset) = 0;
  virtual HRESULT Reset() = 0;
};

// A table of rows. The table subsystems give it its operations.
OVIX_INTERFACE_TYPE ITable : IUnknown {
  OVIX_IID(IID_ITable);
  virtual HRESULT CreateRow(IRow * *row) = 0;
  virtual HRESULT GetRow(LONG oid, IRow * *row) = 0;
  // The rows of the object IDs in `oids` (a VT_ARRAY | VT_I4 array); IDs without a row are skipped.
  virtual HRESULT GetRows(VARIANT oids, VARIANT_BOOL recycling, ICursor * *cursor) = 0;
  virtual HRESULT CreateRowBuffer(IRowBuffer * *buffer) = 0;
  virtual HRESULT UpdateSearchedRows(IQueryFilter * filter, IRowBuffer * buffer) = 0;
  virtual HRESULT DeleteSearchedRows(IQueryFilter * filter) = 0;
  // The number of rows that meet the filter (every row for none).
  virtual HRESULT RowCount(IQueryFilter * filter, LONG * count) = 0;
  virtual HRESULT Search(IQueryFilter * filter, VARIANT_BOOL recycling, ICursor * *cursor) = 0;
  virtual HRESULT Update(IQueryFilter * filter, VARIANT_BOOL recycling, ICursor * *cursor) = 0;
  virtual HRESULT Insert(VARIANT_BOOL useBuffering, ICursor * *cursor) = 0;
  virtual HRESULT Select(IQueryFilter * filter, ovixSelectionType type, ovixSelectionOption option,
                         IWorkspace * selectionContainer, ISelectionSet * *selection) = 0;
};

// A table registered with the geodatabase.
OVIX_INTERFACE_TYPE IObjectClass : IUnknown {
  OVIX_IID(IID_IObjectClass);
  // -1 for a class that is not registered.
  virtual HRESULT get_ObjectClassID(LONG * id) = 0;
  // The relationship classes in which the class plays the role (any: either side).
  virtual HRESULT get_RelationshipClasses(ovixRelRole role, IEnumRelationshipClass * *classes) = 0;
};

// An object class with a shape field.
OVIX_INTERFACE_TYPE IFeatureClass : IObjectClass {
  OVIX_IID(IID_IFeatureClass);
  virtual HRESULT get_ShapeType(ovixGeometryType * type) = 0;
  virtual HRESULT get_FeatureType(ovixFeatureType * type) = 0;
  // The table's search handed out as a feature cursor.
  virtual HRESULT Search(IQueryFilter * filter, VARIANT_BOOL recycling,
                         IFeatureCursor * *cursor) = 0;
  // A new feature of the class, not yet stored.
  virtual HRESULT CreateFeature(IFeature * *feature) = 0;
};

// A container of feature classes, relationship classes and networks under one spatial reference.
OVIX_INTERFACE_TYPE IFeatureDataset : IUnknown { OVIX_IID(IID_IFeatureDataset); };

// What the system's own code asks of a feature dataset.
OVIX_INTERFACE_TYPE IFeatureDatasetImpl : IUnknown {
  OVIX_IID(IID_IFeatureDatasetImpl);
  // The member class of that name, read again from the schema when `refresh` is true.
  virtual HRESULT get_ClassByNameRefreshSchema(BSTR name, VARIANT_BOOL refresh,
                                               IFeatureClass * *featureClass) = 0;
};

OVIX_INTERFACE_TYPE IFeatureClassContainer : IUnknown {
  OVIX_IID(IID_IFeatureClassContainer);
  virtual HRESULT get_ClassCount(LONG * count) = 0;
  virtual HRESULT get_Class(LONG index, IFeatureClass * *featureClass) = 0;
  virtual HRESULT get_ClassByName(BSTR name, IFeatureClass * *featureClass) = 0;
};

// The same walk over a container's classes as the container itself counts them for its own use.
OVIX_INTERFACE_TYPE IFeatureClassContainerEx : IUnknown {
  OVIX_IID(IID_IFeatureClassContainerEx);
  virtual HRESULT get_ClassCountEx(LONG * count) = 0;
  virtual HRESULT get_ClassEx(LONG index, IFeatureClass * *featureClass) = 0;
  virtual HRESULT get_ClassByNameEx(BSTR name, IFeatureClass * *featureClass) = 0;
};

OVIX_INTERFACE_TYPE IObjectClassContainer : IUnknown {
  OVIX_IID(IID_IObjectClassContainer);
  virtual HRESULT get_ObjectClassCount(LONG * count) = 0;
};

OVIX_INTERFACE_TYPE IObjectClassContainerImpl : IUnknown {
  OVIX_IID(IID_IObjectClassContainerImpl);
  virtual HRESULT get_ObjectClass(LONG index, IObjectClass * *objectClass) = 0;
};

OVIX_INTERFACE_TYPE IEnumFeatureClass : IUnknown {
  OVIX_IID(IID_IEnumFeatureClass);
  virtual HRESULT Next(IFeatureClass * *featureClass) = 0;
  virtual HRESULT Reset() = 0;
};

OVIX_INTERFACE_TYPE IEnumObjectClass : IUnknown {
  OVIX_IID(IID_IEnumObjectClass);
  virtual HRESULT Next(IObjectClass * *objectClass) = 0;
  virtual HRESULT Reset() = 0;
};

// Binds a class enumerator to the container it walks: through IFeatureClassContainer when the
// flag is non-zero, else through IFeatureClassContainerEx.
OVIX_INTERFACE_TYPE IFeatureClassContainerEnumImpl : IUnknown {
  OVIX_IID(IID_IFeatureClassContainerEnumImpl);
  virtual HRESULT putref_FeatureClassContainer(SHORT walkPlain,
                                               IFeatureClassContainer * container) = 0;
};

OVIX_INTERFACE_TYPE IObjectClassContainerEnumImpl : IUnknown {
  OVIX_IID(IID_IObjectClassContainerEnumImpl);
  virtual HRESULT putref_ObjectClassContainer(IObjectClassContainer * container) = 0;
};

// Chains enumerators into one; each added enumerator is walked from where it stands.
OVIX_INTERFACE_TYPE IAggregateDatasetEnumImpl : IUnknown {
  OVIX_IID(IID_IAggregateDatasetEnumImpl);
  virtual HRESULT AddEnumerator(IEnumDataset * enumerator) = 0;
};

struct IEnumDatasetName;
OVIX_INTERFACE_TYPE IAggregateDatasetNameEnumImpl : IUnknown {
  OVIX_IID(IID_IAggregateDatasetNameEnumImpl);
  virtual HRESULT AddEnumerator(IEnumDatasetName * enumerator) = 0;
};

OVIX_INTERFACE_TYPE IEnumDatasetType : IUnknown {
  OVIX_IID(IID_IEnumDatasetType);
  // S_FALSE past the last type, the out-value untouched.
  virtual HRESULT Next(ovixDatasetType * type) = 0;
  virtual HRESULT Reset() = 0;
};

OVIX_INTERFACE_TYPE IEnumDatasetTypeImpl : IUnknown {
  OVIX_IID(IID_IEnumDatasetTypeImpl);
  virtual HRESULT Add(ovixDatasetType type) = 0;
};

// A geometric network. The network subsystems give it its operations.
OVIX_INTERFACE_TYPE IGeometricNetwork : IUnknown { OVIX_IID(IID_IGeometricNetwork); };

// The networks of a feature dataset.
OVIX_INTERFACE_TYPE INetworkCollection : IUnknown {
  OVIX_IID(IID_INetworkCollection);
  virtual HRESULT get_GeometricNetworkByName(BSTR name, IGeometricNetwork * *network) = 0;
};
