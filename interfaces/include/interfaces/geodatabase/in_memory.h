// In-memory workspaces: the cache that the factory keeps of its workspaces, the creation of a
// workspace, the settings of an in-memory table or feature class, and the events a workspace
// announces about its datasets.
#pragma once
#include <ids/geodatabase/in_memory.h>
#include <platform/oleauto.h>

struct IWorkspace;
struct IWorkspaceName;
struct IDataset;
struct IRow;

// The factory's cache of live workspaces, keyed by each workspace's unique name.
OVIX_INTERFACE_TYPE IInMemoryWorkspaceFactoryImpl : IUnknown {
  OVIX_IID(IID_IInMemoryWorkspaceFactoryImpl);
  // Caches the workspace under its "CLSID" connection property; E_FAIL when it has none.
  virtual HRESULT AddToCache(IWorkspace * workspace) = 0;
  // A new unique name in registry form (a braced GUID).
  virtual HRESULT get_UniqueName(BSTR * name) = 0;
  // The cached workspace of exactly that unique name; S_FALSE and null when none.
  virtual HRESULT OpenFromName(BSTR uniqueName, IWorkspace * *workspace) = 0;
};

// Creation of a new, empty in-memory workspace; it lives in the factory's cache until its
// IDataset::Delete.
OVIX_INTERFACE_TYPE IInMemoryWorkspaceFactory : IUnknown {
  OVIX_IID(IID_IInMemoryWorkspaceFactory);
  // The workspace's name object; opening it gives the workspace.
  virtual HRESULT Create(BSTR name, IWorkspaceName * *workspaceName) = 0;
};

// The settings of an in-memory table or feature class. A setting counts as on only when it is
// VARIANT_TRUE.
OVIX_INTERFACE_TYPE IInMemoryClassImpl : IUnknown {
  OVIX_IID(IID_IInMemoryClassImpl);
  virtual HRESULT putref_Workspace(IWorkspace * workspace) = 0;
  virtual HRESULT put_SaveRowsOnPersist(VARIANT_BOOL save) = 0;
  virtual HRESULT get_SaveRowsOnPersist(VARIANT_BOOL * save) = 0;
  virtual HRESULT put_LoadRowsOnPersist(VARIANT_BOOL load) = 0;
  virtual HRESULT get_LoadRowsOnPersist(VARIANT_BOOL * load) = 0;
  // Only while the class holds no row and is neither updated nor edited (E_FAIL else).
  virtual HRESULT put_UseShapeCompression(VARIANT_BOOL use) = 0;
  virtual HRESULT get_UseShapeCompression(VARIANT_BOOL * use) = 0;
  // Moves the bytes of every row into a temporary swap file, or back into memory.
  virtual HRESULT put_UseSwapFile(VARIANT_BOOL use) = 0;
  virtual HRESULT get_UseSwapFile(VARIANT_BOOL * use) = 0;
  virtual HRESULT DeleteAllRows() = 0;
  // Restarts the object IDs at 1; E_FAIL while the class holds rows or is updated or edited.
  virtual HRESULT ResetOIDs() = 0;
  // Copies a row of another table with the same fields in, under the row's own object ID.
  virtual HRESULT TransfertRow(IRow * row) = 0;
};

// The events a workspace announces about its datasets.
OVIX_INTERFACE_TYPE IWorkspaceEventsImpl : IUnknown {
  OVIX_IID(IID_IWorkspaceEventsImpl);
  virtual HRESULT BroadcastDatasetCreated(IDataset * dataset) = 0;
  virtual HRESULT BroadcastDatasetRenamed(IDataset * dataset, BSTR oldName, BSTR newName) = 0;
  virtual HRESULT BroadcastDatasetDeleted(IDataset * dataset) = 0;
  virtual HRESULT BroadcastDatasetModified(IDataset * dataset) = 0;
};
