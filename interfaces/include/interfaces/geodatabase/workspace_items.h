// The items of a workspace as clients present or publish them: an item's display information, and
// the maps from item keys and item IDs to display names.
#pragma once
#include <ids/geodatabase/workspace_items.h>
#include <interfaces/framework/enum_bstr.h>
#include <interfaces/geodatabase/collections.h>
#include <interfaces/geodatabase/names.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IWorkspaceItemInfo : IUnknown {
  OVIX_IID(IID_IWorkspaceItemInfo);
  virtual HRESULT get_Name(BSTR * name) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT get_Alias(BSTR * alias) = 0;
  virtual HRESULT put_Alias(BSTR alias) = 0;
  virtual HRESULT get_DefinitionQuery(BSTR * query) = 0;
  virtual HRESULT put_DefinitionQuery(BSTR query) = 0;
  virtual HRESULT get_FieldInfos(IWorkspaceFieldInfos * *infos) = 0;
  virtual HRESULT putref_FieldInfos(IWorkspaceFieldInfos * infos) = 0;
  virtual HRESULT get_IName(IName * *name) = 0;
  virtual HRESULT putref_IName(IName * name) = 0;
};

// Item keys and display names in both directions; letter case is ignored when looking up.
OVIX_INTERFACE_TYPE IWorkspaceItemToNameMap : IUnknown {
  OVIX_IID(IID_IWorkspaceItemToNameMap);
  virtual HRESULT SetName(BSTR key, BSTR name) = 0;
  // S_FALSE and null when the key is not in the map.
  virtual HRESULT GetName(BSTR key, BSTR * name) = 0;
  virtual HRESULT GetKey(BSTR name, BSTR * key) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceItemToNameMap2 : IWorkspaceItemToNameMap {
  OVIX_IID(IID_IWorkspaceItemToNameMap2);
  virtual HRESULT GetKeys(IEnumBSTR * *keys) = 0;
  virtual HRESULT GetNames(IEnumBSTR * *names) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceItemToNameMap3 : IWorkspaceItemToNameMap2 {
  OVIX_IID(IID_IWorkspaceItemToNameMap3);
  virtual HRESULT GetWorkspaceItemInfo(BSTR key, IWorkspaceItemInfo * *info) = 0;
  // S_FALSE, keeping the held info, for a key already present.
  virtual HRESULT SetWorkspaceItemInfo(BSTR key, IWorkspaceItemInfo * info) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceItemIDToNameMap : IUnknown {
  OVIX_IID(IID_IWorkspaceItemIDToNameMap);
  virtual HRESULT SetNameByID(LONG id, BSTR name) = 0;
  virtual HRESULT GetNameByID(LONG id, BSTR * name) = 0;
};
