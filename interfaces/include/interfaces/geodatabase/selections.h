// Selection sets: which rows of a table are chosen, kept in memory as row objects or stored (in
// selection tables, an ID set or a record-number set), combined, searched and walked.
#pragma once
#include <ids/geodatabase/selections.h>
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/id_sets.h>
#include <platform/oleauto.h>

struct IName;
struct IQueryFilter;
struct IWorkspace;

enum ovixSelectionType : int32_t {
  // Stored: selection tables, an ID set or a record-number set.
  ovixSelectionTypeIDSet = 1,
  // In memory as row objects.
  ovixSelectionTypeSnapshot = 2,
  // In memory first, stored once more than 100 rows match.
  ovixSelectionTypeHybrid = 3,
};

enum ovixSelectionOption : int32_t {
  ovixSelectionOptionNormal = 1,
  ovixSelectionOptionOnlyOne = 2,
  ovixSelectionOptionEmpty = 3,
};

enum ovixSetOperation : int32_t {
  ovixSetUnion = 1,
  ovixSetIntersection = 2,
  // This set minus the other.
  ovixSetDifference = 3,
  ovixSetSymDifference = 4,
};

OVIX_INTERFACE_TYPE ISelectionSet : IUnknown {
  OVIX_IID(IID_ISelectionSet);
  virtual HRESULT get_FullName(IName * *name) = 0;
  virtual HRESULT get_Target(ITable * *table) = 0;
  virtual HRESULT MakePermanent() = 0;
  virtual HRESULT get_Count(LONG * count) = 0;
  virtual HRESULT Add(LONG oid) = 0;
  virtual HRESULT AddList(LONG count, LONG * oids) = 0;
  virtual HRESULT Combine(ISelectionSet * other, ovixSetOperation operation,
                          ISelectionSet * *result) = 0;
  virtual HRESULT Search(IQueryFilter * filter, VARIANT_BOOL recycling, ICursor * *cursor) = 0;
  virtual HRESULT Select(IQueryFilter * filter, ovixSelectionType type, ovixSelectionOption option,
                         IWorkspace * workspace, ISelectionSet * *result) = 0;
  virtual HRESULT Refresh() = 0;
  virtual HRESULT get_IDs(IEnumIDs * *ids) = 0;
  virtual HRESULT RemoveList(LONG count, LONG * oids) = 0;
};

OVIX_INTERFACE_TYPE ISelectionSet2 : ISelectionSet {
  OVIX_IID(IID_ISelectionSet2);
  // An update cursor over the selected rows that meet the filter.
  virtual HRESULT Update(IQueryFilter * filter, VARIANT_BOOL recycling, ICursor * *cursor) = 0;
};

// How creators fill a selection, and how cursors, enumerators and combinations read one.
OVIX_INTERFACE_TYPE ISelectionSetImpl : IUnknown {
  OVIX_IID(IID_ISelectionSetImpl);
  virtual HRESULT InitNew(ITable * table, IWorkspace * workspace, ITable * idListTable) = 0;
  virtual HRESULT CreateNew(ITable * table, IQueryFilter * filter, ovixSelectionType type,
                            ovixSelectionOption option, IWorkspace * workspace) = 0;
  virtual HRESULT CreateFromCursor(ITable * table, ICursor * cursor, ovixSelectionOption option,
                                   IWorkspace * workspace) = 0;
  // Moves an in-memory selection to its stored form.
  virtual HRESULT Flush() = 0;
  virtual HRESULT UpdateCount() = 0;
  // The count as last computed, deletions not yet applied.
  virtual HRESULT RowCount(LONG * count) = 0;
  virtual HRESULT get_Row(LONG index, IRow * *row) = 0;
  virtual HRESULT AddRow(IRow * row) = 0;
  virtual HRESULT FindRow(IRow * row, VARIANT_BOOL * found) = 0;
  virtual HRESULT OpenExisting(IWorkspace * workspace, LONG id) = 0;
  virtual HRESULT get_Workspace(IWorkspace * *workspace) = 0;
  virtual HRESULT get_ID(LONG * id) = 0;
  // The table that stores the selected IDs, when there is one.
  virtual HRESULT get_Table(ITable * *table) = 0;
};

OVIX_INTERFACE_TYPE ISelectionSetImpl2 : ISelectionSetImpl {
  OVIX_IID(IID_ISelectionSetImpl2);
  virtual HRESULT UpdateBasic(IQueryFilter * filter, VARIANT_BOOL recycling, ICursor * *cursor) = 0;
  virtual HRESULT get_IsInMemory(VARIANT_BOOL * inMemory) = 0;
};

// What an ID-set selection tells a partner it is combined with.
OVIX_INTERFACE_TYPE IFIDSetSelectionImpl : IUnknown {
  OVIX_IID(IID_IFIDSetSelectionImpl);
  virtual HRESULT get_InMemory(VARIANT_BOOL * inMemory) = 0;
  virtual HRESULT get_FIDSet(IFIDSet * *set) = 0;
};

// What a file selection tells a partner it is combined with.
OVIX_INTERFACE_TYPE IFileSelectionSetImpl : IUnknown {
  OVIX_IID(IID_IFileSelectionSetImpl);
  virtual HRESULT get_RecordNumberSet(IRecordNumberSet * *set) = 0;
  virtual HRESULT get_InMemory(VARIANT_BOOL * inMemory) = 0;
};

// What a table records of the rows that its last undone or redone edit operation deleted, so that
// stored selections can let them go.
OVIX_INTERFACE_TYPE ILastUndoRedoInfo : IUnknown {
  OVIX_IID(IID_ILastUndoRedoInfo);
  virtual HRESULT GetUndoRedoInfoActive(VARIANT_BOOL * active) = 0;
  virtual HRESULT GetDeleteCount(LONG * count) = 0;
  // Fills `oids` with up to `count` deleted object IDs.
  virtual HRESULT GetDeleteOIDS(LONG count, LONG * oids) = 0;
};

// Answered by a table that is not stored as such (a query over other tables): its selections keep
// their stored IDs in the workspace their caller names and read its rows batch by batch.
OVIX_INTERFACE_TYPE IVirtualTable : IUnknown { OVIX_IID(IID_IVirtualTable); };

// How a table that is not stored as such wants to be searched for a selection's rows.
OVIX_INTERFACE_TYPE IVirtualTableImpl : IUnknown {
  OVIX_IID(IID_IVirtualTableImpl);
  // True: the whole selection goes into one query as an ID set on the filter, not as ID lists.
  virtual HRESULT get_SelectUsingFIDSet(VARIANT_BOOL * useIdSet) = 0;
};
