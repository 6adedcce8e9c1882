#include "events/event_helpers.h"

namespace recordkit {

namespace {

HRESULT AnswerClsid(CLSID* clsid, REFCLSID value) {
  if (!clsid) return E_POINTER;
  *clsid = value;
  return S_OK;
}

// Calls the listener's method when there is a listener.
template <class I, class Call>
HRESULT Forward(I* listener, Call call) {
  return listener ? call(listener) : E_FAIL;
}

}  // namespace

HRESULT ObjectClassEventsHelper::GetCLSID(CLSID* clsid) {
  return AnswerClsid(clsid, CLSID_ObjectClassEventsHelper);
}
HRESULT ObjectClassEventsHelper::OnCreate(IObject* object) {
  return Forward(Listener(), [&](IObjectClassEvents* l) { return l->OnCreate(object); });
}
HRESULT ObjectClassEventsHelper::OnDelete(IObject* object) {
  return Forward(Listener(), [&](IObjectClassEvents* l) { return l->OnDelete(object); });
}
HRESULT ObjectClassEventsHelper::OnChange(IObject* object) {
  return Forward(Listener(), [&](IObjectClassEvents* l) { return l->OnChange(object); });
}

HRESULT ObjectClassSchemaEventsHelper::GetCLSID(CLSID* clsid) {
  return AnswerClsid(clsid, CLSID_ObjectClassSchemaEventsHelper);
}
HRESULT ObjectClassSchemaEventsHelper::OnAddField(BSTR fieldName) {
  return Forward(Listener(), [&](IObjectClassSchemaEvents* l) { return l->OnAddField(fieldName); });
}
HRESULT ObjectClassSchemaEventsHelper::OnDeleteField(BSTR fieldName) {
  return Forward(Listener(),
                 [&](IObjectClassSchemaEvents* l) { return l->OnDeleteField(fieldName); });
}
HRESULT ObjectClassSchemaEventsHelper::OnBehaviorChanged() {
  return Forward(Listener(), [](IObjectClassSchemaEvents* l) { return l->OnBehaviorChanged(); });
}

HRESULT WorkspaceEditEventsHelper::GetCLSID(CLSID* clsid) {
  return AnswerClsid(clsid, CLSID_WorkspaceEditEventsHelper);
}
HRESULT WorkspaceEditEventsHelper::OnStartEditing(VARIANT_BOOL withUndoRedo) {
  return Forward(Listener(),
                 [&](IWorkspaceEditEvents* l) { return l->OnStartEditing(withUndoRedo); });
}
HRESULT WorkspaceEditEventsHelper::OnStopEditing(VARIANT_BOOL saveEdits) {
  return Forward(Listener(), [&](IWorkspaceEditEvents* l) { return l->OnStopEditing(saveEdits); });
}
HRESULT WorkspaceEditEventsHelper::OnStartEditOperation() {
  return Forward(Listener(), [](IWorkspaceEditEvents* l) { return l->OnStartEditOperation(); });
}
HRESULT WorkspaceEditEventsHelper::OnAbortEditOperation() {
  return Forward(Listener(), [](IWorkspaceEditEvents* l) { return l->OnAbortEditOperation(); });
}
HRESULT WorkspaceEditEventsHelper::OnStopEditOperation() {
  return Forward(Listener(), [](IWorkspaceEditEvents* l) { return l->OnStopEditOperation(); });
}
HRESULT WorkspaceEditEventsHelper::OnUndoEditOperation() {
  return Forward(Listener(), [](IWorkspaceEditEvents* l) { return l->OnUndoEditOperation(); });
}
HRESULT WorkspaceEditEventsHelper::OnRedoEditOperation() {
  return Forward(Listener(), [](IWorkspaceEditEvents* l) { return l->OnRedoEditOperation(); });
}

HRESULT WorkspaceEventsHelper::GetCLSID(CLSID* clsid) {
  return AnswerClsid(clsid, CLSID_WorkspaceEventsHelper);
}
HRESULT WorkspaceEventsHelper::OnCreateDataset(IDataset* dataset) {
  return Forward(Listener(), [&](IWorkspaceEvents* l) { return l->OnCreateDataset(dataset); });
}
HRESULT WorkspaceEventsHelper::OnRenameDataset(IDataset* dataset, BSTR oldName, BSTR newName) {
  return Forward(Listener(), [&](IWorkspaceEvents* l) {
    return l->OnRenameDataset(dataset, oldName, newName);
  });
}
HRESULT WorkspaceEventsHelper::OnDeleteDataset(IDataset* dataset) {
  return Forward(Listener(), [&](IWorkspaceEvents* l) { return l->OnDeleteDataset(dataset); });
}

HRESULT WorkspaceEvents2Helper::GetCLSID(CLSID* clsid) {
  return AnswerClsid(clsid, CLSID_WorkspaceEvents2Helper);
}
HRESULT WorkspaceEvents2Helper::OnCreateDataset(IDataset* dataset) {
  return Forward(Listener(), [&](IWorkspaceEvents2* l) { return l->OnCreateDataset(dataset); });
}
HRESULT WorkspaceEvents2Helper::OnRenameDataset(IDataset* dataset, BSTR oldName, BSTR newName) {
  return Forward(Listener(), [&](IWorkspaceEvents2* l) {
    return l->OnRenameDataset(dataset, oldName, newName);
  });
}
HRESULT WorkspaceEvents2Helper::OnDeleteDataset(IDataset* dataset) {
  return Forward(Listener(), [&](IWorkspaceEvents2* l) { return l->OnDeleteDataset(dataset); });
}
HRESULT WorkspaceEvents2Helper::OnModifyDataset(IDataset* dataset) {
  return Forward(Listener(), [&](IWorkspaceEvents2* l) { return l->OnModifyDataset(dataset); });
}

}  // namespace recordkit
