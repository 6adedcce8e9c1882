// The common part of the selections that keep their rows in memory or their IDs in a set of their
// own (the ID-set selection and the file selection): the rows held in memory (at most 100 from a
// query), the move to the ID set when an operation needs it, the table's deletions and the
// workspace's edit session followed through the event helpers, adding and removing IDs, combining
// in memory, re-reading the rows and walking their IDs. What the ID set is, how it is searched
// and how two of them combine is the kind's own.
#pragma once
#include <interfaces/geodatabase/events.h>
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/selections.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/com_ptr.h>

#include <vector>

#include <framework/unknown.h>

namespace recordkit {

class IdSetSelection : public framework::Unknown,
                       public ISelectionSet2,
                       public ISelectionSetImpl2,
                       public IObjectClassEvents,
                       public IWorkspaceEditEvents {
 public:
  explicit IdSetSelection(IUnknown* outer);
  // A selection in the ID-set form over the given set, connected to no events.
  IdSetSelection(ITable* table, IFIDSet* ids);
  ~IdSetSelection() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;

  // ISelectionSet, ISelectionSet2
  HRESULT get_FullName(IName** name) override;
  HRESULT get_Target(ITable** table) override;
  HRESULT MakePermanent() override;
  HRESULT get_Count(LONG* count) override;
  HRESULT Add(LONG oid) override;
  HRESULT AddList(LONG count, LONG* oids) override;
  HRESULT Combine(ISelectionSet* other, ovixSetOperation operation,
                  ISelectionSet** result) override;
  HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
  HRESULT Select(IQueryFilter* filter, ovixSelectionType type, ovixSelectionOption option,
                 IWorkspace* workspace, ISelectionSet** result) override;
  HRESULT Refresh() override;
  HRESULT get_IDs(IEnumIDs** ids) override;
  HRESULT RemoveList(LONG count, LONG* oids) override;
  HRESULT Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;

  // ISelectionSetImpl, ISelectionSetImpl2
  HRESULT InitNew(ITable* table, IWorkspace* workspace, ITable* idListTable) override;
  HRESULT CreateNew(ITable* table, IQueryFilter* filter, ovixSelectionType type,
                    ovixSelectionOption option, IWorkspace* workspace) override;
  HRESULT CreateFromCursor(ITable* table, ICursor* cursor, ovixSelectionOption option,
                           IWorkspace* workspace) override;
  HRESULT Flush() override;
  HRESULT UpdateCount() override;
  HRESULT RowCount(LONG* count) override;
  HRESULT get_Row(LONG index, IRow** row) override;
  HRESULT AddRow(IRow* row) override;
  HRESULT FindRow(IRow* row, VARIANT_BOOL* found) override;
  HRESULT OpenExisting(IWorkspace* workspace, LONG id) override;
  HRESULT get_Workspace(IWorkspace** workspace) override;
  HRESULT get_ID(LONG* id) override;
  HRESULT get_Table(ITable** table) override;
  HRESULT UpdateBasic(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
  HRESULT get_IsInMemory(VARIANT_BOOL* inMemory) override;

  // IObjectClassEvents
  HRESULT OnCreate(IObject* object) override;
  HRESULT OnDelete(IObject* object) override;
  HRESULT OnChange(IObject* object) override;

  // IWorkspaceEditEvents
  HRESULT OnStartEditing(VARIANT_BOOL withUndoRedo) override;
  HRESULT OnStopEditing(VARIANT_BOOL saveEdits) override;
  HRESULT OnStartEditOperation() override;
  HRESULT OnAbortEditOperation() override;
  HRESULT OnStopEditOperation() override;
  HRESULT OnUndoEditOperation() override;
  HRESULT OnRedoEditOperation() override;

 protected:
  ISelectionSet* Self() { return static_cast<ISelectionSet2*>(this); }

  // A new, empty ID set of the kind, held as the selection's set.
  virtual HRESULT CreateIdSet() = 0;
  // A new selection of the same kind made by its plain constructor.
  virtual IdSetSelection* NewSelection() = 0;
  // Whether another selection is of the same kind, and whether it holds its rows in memory.
  virtual bool IsPartner(ISelectionSet* other, bool* inMemory) = 0;
  // The combination of this set's IDs with the other's (both in the ID-set form) as a new
  // selection.
  virtual HRESULT CombineIdSets(ISelectionSet* other, ovixSetOperation operation,
                                ISelectionSet** result) = 0;
  // A cursor over the selected rows that pass the filter, in the ID-set form.
  virtual HRESULT SearchIdSet(IQueryFilter* filter, VARIANT_BOOL recycling, bool update, bool basic,
                              ICursor** cursor) = 0;
  // Fills the new, empty ID set with the rows that meet the filter (its sub-fields may be changed).
  virtual HRESULT FillIdSet(IQueryFilter* filter, ovixSelectionOption option);

  HRESULT InsertObjectIDs(bool firstOnly, ICursor* cursor);

  ComPtr<ITable> table_;
  bool inMemory_ = false;
  LONG count_ = 0;
  ComPtr<IFIDSet> ids_;

  // Whether a search with the filter needs the stored form; in memory, others are answered by the
  // memory cursor.
  virtual bool Restricts(IQueryFilter* filter);
  // Makes sure the stored form exists before it is searched, counted or walked.
  virtual HRESULT EnsureStore();
  // The workspace an in-memory combination's result is given.
  virtual IWorkspace* CallerWorkspace() { return nullptr; }
  // What a sub-selection answers when this set cannot be stored first or the new set cannot be
  // filled: the failure itself here.
  virtual HRESULT SubSelectionFailure(HRESULT hr) { return hr; }

  void TakeTable(ITable* table);
  HRESULT CreateInMemorySelection(IQueryFilter* filter, ovixSelectionOption option);
  void ReleaseInMemorySelection();
  HRESULT ConnectToEvents();
  void DisconnectEvents();
  HRESULT CombineInMemory(ISelectionSet* other, ovixSetOperation operation, ISelectionSet** result);

  std::vector<ComPtr<IRow>> rows_;

 private:
  HRESULT CreateIdSetSelection(IQueryFilter* filter, ovixSelectionOption option);
  HRESULT RemoveDeletedOIDs();
  HRESULT OpenCursor(IQueryFilter* filter, VARIANT_BOOL recycling, bool update, bool basic,
                     ICursor** cursor);
  HRESULT IndexOfId(LONG oid, LONG* index);

  ComPtr<IWorkspace> workspace_;
  ComPtr<ILastUndoRedoInfo> undoRedoInfo_;
  ComPtr<IConnectionHelper> editEventsHelper_;
  std::vector<LONG> pendingDeletions_;
  ComPtr<IConnectionHelper> classEventsHelper_;
};

}  // namespace recordkit
