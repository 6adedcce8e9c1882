// FIDSetSelection: the selection of tables that keep no selection table of their own. It holds its
// rows in memory (at most 100 from a query) or their IDs in an ID set, moves to the ID set when an
// operation needs it, follows its table's deletions and its workspace's edit session through the
// event helpers, combines with another ID-set selection, and answers searches with cursors.
#pragma once
#include <interfaces/geodatabase/events.h>
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/selections.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/com_ptr.h>

#include <vector>

#include <framework/unknown.h>

class FIDSetSelection final : public Unknown,
                              public ISelectionSet2,
                              public ISelectionSetImpl2,
                              public IFIDSetSelectionImpl,
                              public IObjectClassEvents,
                              public IWorkspaceEditEvents {
 public:
  explicit FIDSetSelection(IUnknown* outer);
  // A selection in the ID-set form over the given set, connected to no events.
  FIDSetSelection(ITable* table, IFIDSet* ids);
  ~FIDSetSelection() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FIDSetSelection"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // ISelectionSet, ISelectionSet2
  HRESULT get_FullName(IName** name) override;
  HRESULT get_Target(ITable** table) override;
  HRESULT MakePermanent() override;
  HRESULT get_Count(LONG* count) override;
  HRESULT Add(LONG oid) override;
  HRESULT AddList(LONG count, LONG* oids) override;
  HRESULT Combine(ISelectionSet* other, ovixSetOperation operation, ISelectionSet** result) override;
  HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
  HRESULT Select(IQueryFilter* filter, ovixSelectionType type, ovixSelectionOption option, IWorkspace* workspace,
                 ISelectionSet** result) override;
  HRESULT Refresh() override;
  HRESULT get_IDs(IEnumIDs** ids) override;
  HRESULT RemoveList(LONG count, LONG* oids) override;
  HRESULT Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;

  // ISelectionSetImpl, ISelectionSetImpl2
  HRESULT InitNew(ITable* table, IWorkspace* workspace, ITable* idListTable) override;
  HRESULT CreateNew(ITable* table, IQueryFilter* filter, ovixSelectionType type, ovixSelectionOption option,
                    IWorkspace* workspace) override;
  HRESULT CreateFromCursor(ITable* table, ICursor* cursor, ovixSelectionOption option, IWorkspace* workspace) override;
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

  // IFIDSetSelectionImpl
  HRESULT get_InMemory(VARIANT_BOOL* inMemory) override;
  HRESULT get_FIDSet(IFIDSet** set) override;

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

 private:
  ISelectionSet* Self() { return static_cast<ISelectionSet2*>(this); }
  void TakeTable(ITable* table);
  HRESULT CreateFIDSet();
  HRESULT CreateInMemorySelection(IQueryFilter* filter, ovixSelectionOption option);
  HRESULT CreateFIDSetSelection(IQueryFilter* filter, ovixSelectionOption option);
  HRESULT InsertObjectIDs(bool firstOnly, ICursor* cursor);
  void ReleaseInMemorySelection();
  HRESULT RemoveDeletedOIDs();
  HRESULT ConnectToEvents();
  void DisconnectEvents();
  HRESULT OpenCursor(IQueryFilter* filter, VARIANT_BOOL recycling, bool update, bool basic, ICursor** cursor);
  // The first held row with that object ID, or -1.
  HRESULT IndexOfId(LONG oid, LONG* index);
  HRESULT CombineInMemory(ISelectionSet* other, ovixSetOperation operation, ISelectionSet** result);
  HRESULT CombineInFIDSet(ISelectionSet* other, ovixSetOperation operation, ISelectionSet** result);

  ComPtr<ITable> table_;
  ComPtr<IWorkspace> workspace_;
  ComPtr<IConnectionHelper> editEventsHelper_;
  bool inMemory_ = false;
  LONG count_ = 0;
  std::vector<ComPtr<IRow>> rows_;
  std::vector<LONG> pendingDeletions_;
  ComPtr<IConnectionHelper> classEventsHelper_;
  ComPtr<IFIDSet2> ids_;
};
