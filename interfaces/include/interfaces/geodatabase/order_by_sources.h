// What a table sort asks of its row source before it hands the ordering to the database: whether
// the workspace is in an edit session, whether a selection is held in memory or belongs to a joined
// table, and whether the table is a source of route events; and the table a joined table is based
// on.
#pragma once
#include <ids/geodatabase/order_by_sources.h>
#include <platform/oleauto.h>

struct ITable;

OVIX_INTERFACE_TYPE IWorkspaceEdit : IUnknown {
  OVIX_IID(IID_IWorkspaceEdit);
  // VARIANT_TRUE while an edit session is open.
  virtual HRESULT IsBeingEdited(VARIANT_BOOL * beingEdited) = 0;
};

// A selection of the enterprise store.
OVIX_INTERFACE_TYPE IKvzSelectionSetImpl : IUnknown {
  OVIX_IID(IID_IKvzSelectionSetImpl);
  // VARIANT_TRUE when the selection is held in memory.
  virtual HRESULT get_InMemory(VARIANT_BOOL * inMemory) = 0;
};

// The selection of a joined table; offered, not called.
OVIX_INTERFACE_TYPE IRelQueryTableSelectionSet : IUnknown {
  OVIX_IID(IID_IRelQueryTableSelectionSet);
};

// A table whose rows are route events computed on the fly; offered, not called.
OVIX_INTERFACE_TYPE IRouteEventSource : IUnknown { OVIX_IID(IID_IRouteEventSource); };

// A joined table: a table formed by joining another table to the one it is based on.
OVIX_INTERFACE_TYPE IRelQueryTable : IUnknown {
  OVIX_IID(IID_IRelQueryTable);
  // The table the join is based on (with an added reference); it may itself be a joined table.
  virtual HRESULT get_SourceTable(ITable * *table) = 0;
};
