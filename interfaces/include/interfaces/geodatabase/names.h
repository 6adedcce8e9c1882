// Name objects: lightweight, persistent references to workspaces and datasets that open what they
// name on request.
#pragma once
#include <ids/geodatabase/names.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geometry/geometry.h>
#include <platform/oleauto.h>

struct IPropertySet;
struct IWorkspaceFactory;
struct IVersion;

// How a workspace is reached.
enum ovixWorkspaceType : int32_t {
  ovixFileSystemWorkspace = 0,
  ovixLocalDatabaseWorkspace = 1,
  ovixRemoteDatabaseWorkspace = 2,
};

// The kinds of features a feature class holds.
enum ovixFeatureType : int32_t {
  ovixFeatureTypeSimple = 1,
  ovixFeatureTypeSimpleJunction = 7,
  ovixFeatureTypeSimpleEdge = 8,
  ovixFeatureTypeComplexJunction = 9,
  ovixFeatureTypeComplexEdge = 10,
  ovixFeatureTypeAnnotation = 11,
  ovixFeatureTypeCoverageAnnotation = 12,
  ovixFeatureTypeDimension = 13,
  ovixFeatureTypeRasterCatalogItem = 14,
};

// Which time of a dataset's file a file-status value is.
enum ovixDatasetFileStatTimeMode : int32_t {
  ovixDatasetFileStatTimeLastAccess = 0,
  ovixDatasetFileStatTimeLastModification = 1,
  ovixDatasetFileStatTimeLastStatusChange = 2,
};

// The access mode of a dataset's file.
enum ovixDatasetFileStatAccessMode : int32_t {
  ovixDatasetFileStatAccessModeNone = 0,
  ovixDatasetFileStatAccessModeRead = 1,
  ovixDatasetFileStatAccessModeWrite = 2,
};

OVIX_INTERFACE_TYPE IName : IUnknown {
  OVIX_IID(IID_IName);
  virtual HRESULT get_NameString(BSTR * text) = 0;
  virtual HRESULT put_NameString(BSTR text) = 0;
  // Opens what the name stands for; the caller owns the reference.
  virtual HRESULT Open(IUnknown * *object) = 0;
};

struct IWorkspaceName;
struct IEnumDatasetName;

OVIX_INTERFACE_TYPE IDatasetName : IUnknown {
  OVIX_IID(IID_IDatasetName);
  virtual HRESULT get_Name(BSTR * name) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT get_Type(ovixDatasetType * type) = 0;
  virtual HRESULT get_Category(BSTR * category) = 0;
  virtual HRESULT put_Category(BSTR category) = 0;
  virtual HRESULT get_WorkspaceName(IWorkspaceName * *name) = 0;
  virtual HRESULT putref_WorkspaceName(IWorkspaceName * name) = 0;
  virtual HRESULT get_SubsetNames(IEnumDatasetName * *names) = 0;
};

// The names of the datasets that control a dataset (its feature dataset, its topology ...).
OVIX_INTERFACE_TYPE IDatasetName2 : IDatasetName {
  OVIX_IID(IID_IDatasetName2);
  virtual HRESULT get_ControllerNames(ovixDatasetType type, IEnumDatasetName * *names) = 0;
  virtual HRESULT putref_ControllerName(IDatasetName * name) = 0;
};

OVIX_INTERFACE_TYPE IEnumDatasetName : IUnknown {
  OVIX_IID(IID_IEnumDatasetName);
  // S_FALSE and null past the last name.
  virtual HRESULT Next(IDatasetName * *name) = 0;
  virtual HRESULT Reset() = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceName : IUnknown {
  OVIX_IID(IID_IWorkspaceName);
  virtual HRESULT get_PathName(BSTR * path) = 0;
  virtual HRESULT put_PathName(BSTR path) = 0;
  virtual HRESULT get_WorkspaceFactoryProgID(BSTR * progId) = 0;
  virtual HRESULT put_WorkspaceFactoryProgID(BSTR progId) = 0;
  virtual HRESULT get_BrowseName(BSTR * name) = 0;
  virtual HRESULT put_BrowseName(BSTR name) = 0;
  virtual HRESULT get_WorkspaceFactory(IWorkspaceFactory * *factory) = 0;
  // Holds a copy of the set.
  virtual HRESULT put_ConnectionProperties(IPropertySet * properties) = 0;
  // A copy of the held set (read from the path's file through the factory when none is held).
  virtual HRESULT get_ConnectionProperties(IPropertySet * *properties) = 0;
  virtual HRESULT get_Type(ovixWorkspaceType * type) = 0;
  virtual HRESULT get_Category(BSTR * category) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceName2 : IWorkspaceName {
  OVIX_IID(IID_IWorkspaceName2);
  virtual HRESULT get_ConnectionString(BSTR * text) = 0;
  virtual HRESULT put_ConnectionString(BSTR text) = 0;
};

// How a workspace fills its own full name.
OVIX_INTERFACE_TYPE IWorkspaceNameImpl : IUnknown {
  OVIX_IID(IID_IWorkspaceNameImpl);
  virtual HRESULT Init(BSTR path, IPropertySet * properties, IWorkspaceFactory * factory) = 0;
  // Leave the user and password out of persisted copies.
  virtual HRESULT put_HideUserProperty(VARIANT_BOOL hide) = 0;
  // Leave the version out of persisted copies.
  virtual HRESULT put_HideVersionProperty(VARIANT_BOOL hide) = 0;
  // Leave the historical marker's name and time stamp out of persisted copies.
  virtual HRESULT put_HideHistoricalProperties(VARIANT_BOOL hide) = 0;
};

// Points a name at another version of the same database.
OVIX_INTERFACE_TYPE INameChangeVersionImpl : IUnknown {
  OVIX_IID(IID_INameChangeVersionImpl);
  virtual HRESULT ChangeVersion(IVersion * oldVersion, IVersion * newVersion) = 0;
};

OVIX_INTERFACE_TYPE IDatabaseCompact : IUnknown {
  OVIX_IID(IID_IDatabaseCompact);
  virtual HRESULT Compact() = 0;
  virtual HRESULT CanCompact(VARIANT_BOOL * can) = 0;
};

// The status values of a dataset's file, kept by the file-based stores in its name.
OVIX_INTERFACE_TYPE IDatasetNameFileStat : IUnknown {
  OVIX_IID(IID_IDatasetNameFileStat);
  virtual HRESULT put_StatTime(ovixDatasetFileStatTimeMode mode, LONG time) = 0;
  virtual HRESULT get_StatTime(ovixDatasetFileStatTimeMode mode, LONG * time) = 0;
  virtual HRESULT put_StatSize(LONG size) = 0;
  virtual HRESULT get_StatSize(LONG * size) = 0;
  virtual HRESULT put_StatMode(ovixDatasetFileStatAccessMode mode) = 0;
  virtual HRESULT get_StatMode(ovixDatasetFileStatAccessMode * mode) = 0;
};

// Marks the name of a table; it has no operations of its own.
OVIX_INTERFACE_TYPE ITableName : IUnknown { OVIX_IID(IID_ITableName); };

OVIX_INTERFACE_TYPE IObjectClassName : IUnknown {
  OVIX_IID(IID_IObjectClassName);
  virtual HRESULT get_ObjectClassID(LONG * id) = 0;
};

OVIX_INTERFACE_TYPE IObjectClassNameImpl : IUnknown {
  OVIX_IID(IID_IObjectClassNameImpl);
  // -1 marks a class that is not registered; lower values are refused.
  virtual HRESULT put_ObjectClassID(LONG id) = 0;
};

OVIX_INTERFACE_TYPE IFeatureClassName : IUnknown {
  OVIX_IID(IID_IFeatureClassName);
  virtual HRESULT get_ShapeType(ovixGeometryType * type) = 0;
  virtual HRESULT put_ShapeType(ovixGeometryType type) = 0;
  virtual HRESULT get_FeatureType(ovixFeatureType * type) = 0;
  virtual HRESULT put_FeatureType(ovixFeatureType type) = 0;
  virtual HRESULT get_FeatureDatasetName(IDatasetName * *name) = 0;
  virtual HRESULT putref_FeatureDatasetName(IDatasetName * name) = 0;
  virtual HRESULT get_ShapeFieldName(BSTR * name) = 0;
  virtual HRESULT put_ShapeFieldName(BSTR name) = 0;
};

// The name of a topology; the topology subsystem gives it its operations.
OVIX_INTERFACE_TYPE ITopologyName : IUnknown { OVIX_IID(IID_ITopologyName); };

OVIX_INTERFACE_TYPE ITopologyClassName : IUnknown {
  OVIX_IID(IID_ITopologyClassName);
  virtual HRESULT get_TopologyName(ITopologyName * *name) = 0;
  virtual HRESULT putref_TopologyName(ITopologyName * name) = 0;
};

// The names of a feature dataset's members, kind by kind.
OVIX_INTERFACE_TYPE IFeatureDatasetName : IUnknown {
  OVIX_IID(IID_IFeatureDatasetName);
  virtual HRESULT get_FeatureClassNames(IEnumDatasetName * *names) = 0;
  virtual HRESULT get_GeometricNetworkNames(IEnumDatasetName * *names) = 0;
  virtual HRESULT get_TableNames(IEnumDatasetName * *names) = 0;
  virtual HRESULT get_RelationshipClassNames(IEnumDatasetName * *names) = 0;
};

OVIX_INTERFACE_TYPE IFeatureDatasetName2 : IFeatureDatasetName {
  OVIX_IID(IID_IFeatureDatasetName2);
  virtual HRESULT get_TopologyNames(IEnumDatasetName * *names) = 0;
};

OVIX_INTERFACE_TYPE IDatasetContainerName : IUnknown {
  OVIX_IID(IID_IDatasetContainerName);
  virtual HRESULT get_DatasetNames(ovixDatasetType type, IEnumDatasetName * *names) = 0;
};

OVIX_INTERFACE_TYPE IFeatureDatasetNameImpl : IUnknown {
  OVIX_IID(IID_IFeatureDatasetNameImpl);
  virtual HRESULT get_FeatureClassCategory(BSTR * category) = 0;
  virtual HRESULT put_FeatureClassCategory(BSTR category) = 0;
  virtual HRESULT get_IsVirtual(VARIANT_BOOL * isVirtual) = 0;
  virtual HRESULT put_IsVirtual(VARIANT_BOOL isVirtual) = 0;
  // The names that the workspace's extensions keep in this feature dataset.
  virtual HRESULT get_ExtensionDatasetNames(IEnumDatasetName * *names) = 0;
};

OVIX_INTERFACE_TYPE IGeometricNetworkName : IUnknown {
  OVIX_IID(IID_IGeometricNetworkName);
  virtual HRESULT get_FeatureDatasetName(IDatasetName * *name) = 0;
  virtual HRESULT putref_FeatureDatasetName(IDatasetName * name) = 0;
};
