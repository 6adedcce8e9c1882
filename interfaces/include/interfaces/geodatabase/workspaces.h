// Workspaces as their names, caches, helpers and extensions see them: connection, dataset opening,
// the listing services of the system's own code, extensions and their helpers, workspace
// properties and the cache of open workspaces.
#pragma once
#include <ids/geodatabase/workspaces.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/names.h>
#include <platform/oleauto.h>

struct IPropertySet;
struct IWorkspaceFactory;
struct IFields;
struct IUID;

OVIX_INTERFACE_TYPE IWorkspace : IUnknown {
  OVIX_IID(IID_IWorkspace);
  virtual HRESULT get_ConnectionProperties(IPropertySet * *properties) = 0;
  virtual HRESULT get_WorkspaceFactory(IWorkspaceFactory * *factory) = 0;
  virtual HRESULT get_PathName(BSTR * path) = 0;
  virtual HRESULT get_Type(ovixWorkspaceType * type) = 0;
  // VARIANT_TRUE for a folder of files.
  virtual HRESULT IsDirectory(VARIANT_BOOL * directory) = 0;
  // Runs one SQL statement that returns no rows.
  virtual HRESULT ExecuteSQL(BSTR statement) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceConnection : IUnknown {
  OVIX_IID(IID_IWorkspaceConnection);
  // Points an opened workspace at the path it was named by.
  virtual HRESULT put_PathName(BSTR path) = 0;
  // VARIANT_TRUE when the workspace is connected as those properties say.
  virtual HRESULT IsConnectedAs(IPropertySet * properties, VARIANT_BOOL * connected) = 0;
};

OVIX_INTERFACE_TYPE IFeatureWorkspace : IUnknown {
  OVIX_IID(IID_IFeatureWorkspace);
  virtual HRESULT OpenTable(BSTR name, ITable * *table) = 0;
  virtual HRESULT OpenFeatureClass(BSTR name, IFeatureClass * *featureClass) = 0;
  virtual HRESULT OpenFeatureDataset(BSTR name, IFeatureDataset * *dataset) = 0;
  // Creates and opens a table; the class identifiers and the configuration keyword may be null.
  virtual HRESULT CreateTable(BSTR name, IFields * fields, IUID * instanceClass,
                              IUID * extensionClass, BSTR configKeyword, ITable * *table) = 0;
  // Creates and opens a feature class whose shape field is the field of that name.
  virtual HRESULT CreateFeatureClass(BSTR name, IFields * fields, IUID * instanceClass,
                                     IUID * extensionClass, ovixFeatureType featureType,
                                     BSTR shapeFieldName, BSTR configKeyword,
                                     IFeatureClass * *featureClass) = 0;
};

// The member names of a container (a feature dataset), kind by kind; each enumeration may be null.
OVIX_INTERFACE_TYPE IFeatureWorkspaceImpl : IUnknown {
  OVIX_IID(IID_IFeatureWorkspaceImpl);
  virtual HRESULT get_TableNames(IDatasetName * container, IEnumDatasetName * *names) = 0;
  virtual HRESULT get_FeatureClassNames(IDatasetName * container, IEnumDatasetName * *names) = 0;
  virtual HRESULT get_RelationshipClassNames(IDatasetName * container,
                                             IEnumDatasetName * *names) = 0;
  virtual HRESULT get_GeometricNetworkNames(IDatasetName * container,
                                            IEnumDatasetName * *names) = 0;
  // The workspace's registry of open tables, by name: S_FALSE and null when none has the name.
  virtual HRESULT FindTable(BSTR name, ITable * *table) = 0;
  virtual HRESULT RegisterTable(BSTR name, ITable * table) = 0;
  // S_FALSE when no table has the name.
  virtual HRESULT UnregisterTable(BSTR name) = 0;
};

OVIX_INTERFACE_TYPE IFeatureWorkspaceTopologyImpl : IUnknown {
  OVIX_IID(IID_IFeatureWorkspaceTopologyImpl);
  virtual HRESULT get_TopologyNames(IDatasetName * container, IEnumDatasetName * *names) = 0;
};

OVIX_INTERFACE_TYPE IGeodatabaseReleaseImpl : IUnknown {
  OVIX_IID(IID_IGeodatabaseReleaseImpl);
  // VARIANT_TRUE when the workspace keeps its datasets in the item catalog.
  virtual HRESULT get_CatalogSchemaSupported(VARIANT_BOOL * supported) = 0;
};

// What every geodatabase workspace offers the geodatabase's own code; its store implements the
// hooks.
OVIX_INTERFACE_TYPE IGeodatabaseWorkspaceImpl : IUnknown {
  OVIX_IID(IID_IGeodatabaseWorkspaceImpl);
  // Creates a plain table with exactly these fields under the name (which the store qualifies),
  // with the configuration keyword ("" for the default), without registering it with the
  // geodatabase.
  virtual HRESULT CreateTableBasic(BSTR name, IFields * fields, BSTR configurationKeyword) = 0;
};

// A workspace extension; the extension subsystems give it its operations.
OVIX_INTERFACE_TYPE IWorkspaceExtension : IUnknown { OVIX_IID(IID_IWorkspaceExtension); };

// An extension that keeps datasets of its own.
OVIX_INTERFACE_TYPE IWorkspaceDatasetExtension : IUnknown {
  OVIX_IID(IID_IWorkspaceDatasetExtension);
  // The names of the extension's datasets of a type inside a container; may be null.
  virtual HRESULT get_DatasetNames(ovixDatasetType type, IDatasetName * container,
                                   IEnumDatasetName * *names) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceExtensionManagerImpl : IUnknown {
  OVIX_IID(IID_IWorkspaceExtensionManagerImpl);
  virtual HRESULT get_ExtensionCountEx(VARIANT_BOOL registered, VARIANT_BOOL required,
                                       LONG * count) = 0;
  virtual HRESULT get_ExtensionEx(LONG index, VARIANT_BOOL registered, VARIANT_BOOL required,
                                  IWorkspaceExtension * *extension) = 0;
  // The extension that handles a dataset type; S_OK and null when none does.
  virtual HRESULT get_ExtensionDatasetByType(ovixDatasetType type, VARIANT_BOOL any,
                                             IWorkspaceExtension * *extension) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceHelper : IUnknown {
  OVIX_IID(IID_IWorkspaceHelper);
  virtual HRESULT get_Workspace(IWorkspace * *workspace) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceExtensionControl : IUnknown {
  OVIX_IID(IID_IWorkspaceExtensionControl);
  // The extension reaches its workspace through the helper.
  virtual HRESULT Init(IWorkspaceHelper * helper) = 0;
  virtual HRESULT Shutdown() = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceHelperImpl : IUnknown {
  OVIX_IID(IID_IWorkspaceHelperImpl);
  virtual HRESULT Init(IWorkspace * workspace, IWorkspaceExtension * extension) = 0;
  virtual HRESULT get_Extension(IWorkspaceExtension * *extension) = 0;
  virtual HRESULT Shutdown() = 0;
};

// One workspace property as a workspace reports it.
OVIX_INTERFACE_TYPE IWorkspaceProperty : IUnknown {
  OVIX_IID(IID_IWorkspaceProperty);
  virtual HRESULT get_PropertyValue(VARIANT * value) = 0;
  virtual HRESULT put_PropertyValue(VARIANT value) = 0;
  virtual HRESULT get_IsReadOnly(VARIANT_BOOL * readOnly) = 0;
  virtual HRESULT put_IsReadOnly(VARIANT_BOOL readOnly) = 0;
  virtual HRESULT get_IsSupported(VARIANT_BOOL * supported) = 0;
  virtual HRESULT put_IsSupported(VARIANT_BOOL supported) = 0;
};

// Open workspaces found again by their connection properties.
OVIX_INTERFACE_TYPE IWorkspaceCache : IUnknown {
  OVIX_IID(IID_IWorkspaceCache);
  virtual HRESULT Add(IWorkspace * workspace) = 0;
  virtual HRESULT Remove(IWorkspace * workspace) = 0;
  // S_FALSE and null when no workspace is connected as those properties.
  virtual HRESULT Search(IPropertySet * properties, IWorkspace * *workspace) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceCache2 : IWorkspaceCache {
  OVIX_IID(IID_IWorkspaceCache2);
  virtual HRESULT get_Count(LONG * count) = 0;
  virtual HRESULT get_Workspace(LONG index, IWorkspace * *workspace) = 0;
};

// The enumerator of the names that the item catalog records under a parent.
OVIX_INTERFACE_TYPE ICatalogDatasetEnumImpl : IUnknown {
  OVIX_IID(IID_ICatalogDatasetEnumImpl);
  virtual HRESULT Init(IWorkspace * workspace, ovixDatasetType type, IDatasetName * parent) = 0;
};

// A named version of a versioned workspace; the version subsystems give it its operations. Its
// dataset answers IDataset, whose full name is the version's workspace name.
OVIX_INTERFACE_TYPE IVersion : IUnknown { OVIX_IID(IID_IVersion); };
