// The properties a workspace reports by group and number, such as the longest field name its
// database takes.
#pragma once
#include <ids/geodatabase/workspace_properties.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/oleauto.h>

enum ovixWorkspacePropertyGroupType : int32_t {
  ovixWorkspacePropertyGroup = 1,
  ovixDatabasePropertyGroup = 2,
};

// In the database group: the longest field name, in bytes.
inline constexpr LONG ovixDatabasePropMaxFieldNameLength = 7;

OVIX_INTERFACE_TYPE IWorkspaceProperties : IUnknown {
  OVIX_IID(IID_IWorkspaceProperties);
  // The property, or S_OK and null when the workspace has none of that number.
  virtual HRESULT get_Property(ovixWorkspacePropertyGroupType group, LONG property,
                               IWorkspaceProperty * *value) = 0;
};
