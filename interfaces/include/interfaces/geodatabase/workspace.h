// Descriptions of workspace fields. The name-object subsystem gives IWorkspaceFieldInfo its methods; here it names the element of workspace-field-info collections.
#pragma once
#include <ids/geodatabase.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IWorkspaceFieldInfo : IUnknown {
  OVIX_IID(IID_IWorkspaceFieldInfo);
};
