// The five event-forwarding helpers of object classes and workspaces. Each forwards an event to the
// same method of its listener and returns the listener's answer; called with no listener (by a
// client that calls the helper directly, never by a connected source) each answers E_FAIL.
#pragma once
#include "events/connection_helper.h"

namespace recordkit {

class ObjectClassEventsHelper final : public ConnectionHelper<IObjectClassEvents>,
                                      public IObjectClassEvents {
 public:
  explicit ObjectClassEventsHelper(IUnknown* outer) : ConnectionHelper(outer) {}
  OVIX_DELEGATING_UNKNOWN
  const wchar_t* GetClassNameW() override { return L"ObjectClassEventsHelper"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT OnCreate(IObject* object) override;
  HRESULT OnDelete(IObject* object) override;
  HRESULT OnChange(IObject* object) override;

 protected:
  IObjectClassEvents* GetThis() override { return this; }
};

class ObjectClassSchemaEventsHelper final : public ConnectionHelper<IObjectClassSchemaEvents>,
                                            public IObjectClassSchemaEvents {
 public:
  explicit ObjectClassSchemaEventsHelper(IUnknown* outer) : ConnectionHelper(outer) {}
  OVIX_DELEGATING_UNKNOWN
  const wchar_t* GetClassNameW() override { return L"ObjectClassSchemaEventsHelper"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT OnAddField(BSTR fieldName) override;
  HRESULT OnDeleteField(BSTR fieldName) override;
  HRESULT OnBehaviorChanged() override;

 protected:
  IObjectClassSchemaEvents* GetThis() override { return this; }
};

class WorkspaceEditEventsHelper final : public ConnectionHelper<IWorkspaceEditEvents>,
                                        public IWorkspaceEditEvents {
 public:
  explicit WorkspaceEditEventsHelper(IUnknown* outer) : ConnectionHelper(outer) {}
  OVIX_DELEGATING_UNKNOWN
  const wchar_t* GetClassNameW() override { return L"WorkspaceEditEventsHelper"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT OnStartEditing(VARIANT_BOOL withUndoRedo) override;
  HRESULT OnStopEditing(VARIANT_BOOL saveEdits) override;
  HRESULT OnStartEditOperation() override;
  HRESULT OnAbortEditOperation() override;
  HRESULT OnStopEditOperation() override;
  HRESULT OnUndoEditOperation() override;
  HRESULT OnRedoEditOperation() override;

 protected:
  IWorkspaceEditEvents* GetThis() override { return this; }
};

class WorkspaceEventsHelper final : public ConnectionHelper<IWorkspaceEvents>,
                                    public IWorkspaceEvents {
 public:
  explicit WorkspaceEventsHelper(IUnknown* outer) : ConnectionHelper(outer) {}
  OVIX_DELEGATING_UNKNOWN
  const wchar_t* GetClassNameW() override { return L"WorkspaceEventsHelper"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT OnCreateDataset(IDataset* dataset) override;
  HRESULT OnRenameDataset(IDataset* dataset, BSTR oldName, BSTR newName) override;
  HRESULT OnDeleteDataset(IDataset* dataset) override;

 protected:
  IWorkspaceEvents* GetThis() override { return this; }
};

class WorkspaceEvents2Helper final : public ConnectionHelper<IWorkspaceEvents2>,
                                     public IWorkspaceEvents2 {
 public:
  explicit WorkspaceEvents2Helper(IUnknown* outer) : ConnectionHelper(outer) {}
  OVIX_DELEGATING_UNKNOWN
  const wchar_t* GetClassNameW() override { return L"WorkspaceEvents2Helper"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT OnCreateDataset(IDataset* dataset) override;
  HRESULT OnRenameDataset(IDataset* dataset, BSTR oldName, BSTR newName) override;
  HRESULT OnDeleteDataset(IDataset* dataset) override;
  HRESULT OnModifyDataset(IDataset* dataset) override;

 protected:
  IWorkspaceEvents2* GetThis() override { return this; }
};

}  // namespace recordkit
