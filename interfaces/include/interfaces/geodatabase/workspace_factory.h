// Workspace factories: the objects that open workspaces from a path or from connection properties.
#pragma once
#include <ids/geodatabase/workspace_factory.h>
#include <interfaces/geodatabase/names.h>
#include <platform/oleauto.h>

struct IPropertySet;
struct IUID;
struct IWorkspace;

OVIX_INTERFACE_TYPE IWorkspaceFactory : IUnknown {
  OVIX_IID(IID_IWorkspaceFactory);
  // `window` is the caller's window for any prompt, or null.
  virtual HRESULT Open(IPropertySet * properties, HANDLE window, IWorkspace * *workspace) = 0;
  virtual HRESULT OpenFromFile(BSTR path, HANDLE window, IWorkspace * *workspace) = 0;
  // The connection properties that a connection file holds.
  virtual HRESULT ReadConnectionPropertiesFromFile(BSTR path, IPropertySet * *properties) = 0;
  // The factory's own class identifier as an identifier object.
  virtual HRESULT GetClassID(IUID * *clsid) = 0;
  virtual HRESULT get_WorkspaceType(ovixWorkspaceType * type) = 0;
  // The display name of the kind of workspace, in the plural when `plural` is true.
  virtual HRESULT get_WorkspaceDescription(VARIANT_BOOL plural, BSTR * description) = 0;
};

// Connection strings of a factory's workspaces.
OVIX_INTERFACE_TYPE IWorkspaceFactoryImpl : IUnknown {
  OVIX_IID(IID_IWorkspaceFactoryImpl);
  // The text form of connection properties (which may be absent).
  virtual HRESULT get_ConnectionString(IPropertySet * properties, BSTR * text) = 0;
  // The connection properties of a text.
  virtual HRESULT get_ConnectionProperties(BSTR text, IPropertySet * *properties) = 0;
  // Drops the workspace from the factory's cache of open workspaces; S_FALSE when it is not there.
  virtual HRESULT RemoveFromCache(IWorkspace * workspace) = 0;
};

// Compaction of a local database, named by its workspace name.
OVIX_INTERFACE_TYPE ILocalDatabaseCompact : IUnknown {
  OVIX_IID(IID_ILocalDatabaseCompact);
  virtual HRESULT CompactDatabase(IWorkspaceName * name) = 0;
};
