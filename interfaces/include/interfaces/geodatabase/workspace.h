// The display information of one field of a workspace item (name, alias, visibility); the element
// of workspace-field-info collections.
#pragma once
#include <ids/geodatabase/workspace.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IWorkspaceFieldInfo : IUnknown {
  OVIX_IID(IID_IWorkspaceFieldInfo);
  virtual HRESULT Init(BSTR name, BSTR alias, VARIANT_BOOL visible) = 0;
  virtual HRESULT get_Name(BSTR * name) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT get_Alias(BSTR * alias) = 0;
  virtual HRESULT put_Alias(BSTR alias) = 0;
  virtual HRESULT get_Visible(VARIANT_BOOL * visible) = 0;
  virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
};
