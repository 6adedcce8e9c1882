#include "nameobjects/workspace_item_info.h"

namespace recordkit {

HRESULT WorkspaceItemInfo::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IWorkspaceItemInfo)
    return AnswerInterface(static_cast<IWorkspaceItemInfo*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT WorkspaceItemInfo::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_WorkspaceItemInfo;
  return S_OK;
}

HRESULT WorkspaceItemInfo::putref_FieldInfos(IWorkspaceFieldInfos* infos) {
  if (!infos) return E_POINTER;
  fieldInfos_ = ComPtr<IWorkspaceFieldInfos>(infos);
  return S_OK;
}

HRESULT WorkspaceItemInfo::putref_IName(IName* name) {
  if (!name) return E_POINTER;
  nameObject_ = ComPtr<IName>(name);
  return S_OK;
}

}  // namespace recordkit
