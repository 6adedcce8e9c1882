// Event interfaces of object classes and workspaces, and the helper that forwards them to a
// listener without the event source holding the listener.
#pragma once
#include <ids/geodatabase/events.h>
#include <interfaces/geodatabase/rows.h>
#include <platform/oleauto.h>

struct IDataset;

OVIX_INTERFACE_TYPE IConnectionHelper : IUnknown {
  OVIX_IID(IID_IConnectionHelper);
  // Connects the helper to the source's connection point for `iid` and forwards each event to the
  // listener's implementation of that interface. The helper holds neither the listener nor the
  // source.
  virtual HRESULT Advise(IUnknown * listener, const IID* iid, IUnknown* source) = 0;
  virtual HRESULT Unadvise(IUnknown * source) = 0;
  // The listener's IUnknown, or null while unconnected.
  virtual HRESULT get_Sink(IUnknown * *listener) = 0;
};

OVIX_INTERFACE_TYPE IObjectClassEvents : IUnknown {
  OVIX_IID(IID_IObjectClassEvents);
  virtual HRESULT OnCreate(IObject * object) = 0;
  virtual HRESULT OnDelete(IObject * object) = 0;
  virtual HRESULT OnChange(IObject * object) = 0;
};

OVIX_INTERFACE_TYPE IObjectClassSchemaEvents : IUnknown {
  OVIX_IID(IID_IObjectClassSchemaEvents);
  virtual HRESULT OnAddField(BSTR fieldName) = 0;
  virtual HRESULT OnDeleteField(BSTR fieldName) = 0;
  virtual HRESULT OnBehaviorChanged() = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceEditEvents : IUnknown {
  OVIX_IID(IID_IWorkspaceEditEvents);
  virtual HRESULT OnStartEditing(VARIANT_BOOL withUndoRedo) = 0;
  virtual HRESULT OnStopEditing(VARIANT_BOOL saveEdits) = 0;
  virtual HRESULT OnStartEditOperation() = 0;
  virtual HRESULT OnAbortEditOperation() = 0;
  virtual HRESULT OnStopEditOperation() = 0;
  virtual HRESULT OnUndoEditOperation() = 0;
  virtual HRESULT OnRedoEditOperation() = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceEvents : IUnknown {
  OVIX_IID(IID_IWorkspaceEvents);
  virtual HRESULT OnCreateDataset(IDataset * dataset) = 0;
  virtual HRESULT OnRenameDataset(IDataset * dataset, BSTR oldName, BSTR newName) = 0;
  virtual HRESULT OnDeleteDataset(IDataset * dataset) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceEvents2 : IWorkspaceEvents {
  OVIX_IID(IID_IWorkspaceEvents2);
  virtual HRESULT OnModifyDataset(IDataset * dataset) = 0;
};
