// Selection: the database selection. Small selections are held in memory as row objects (at most
// 100 from a query), everything else is stored as rows of the selection tables of a database
// workspace under a selection ID of its own. The set moves to the tables when an operation needs
// them and never back; a stored selection is temporary (its rows go when it is released) until
// MakePermanent, and a permanent one is reopened by its workspace and ID.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "selections/id_set_selection.h"

namespace recordkit {

class Selection final : public IdSetSelection {
 public:
  explicit Selection(IUnknown* outer) : IdSetSelection(outer) {}
  ~Selection() override;

  const wchar_t* GetClassNameW() override { return L"Selection"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_FullName(IName** name) override;
  HRESULT MakePermanent() override;
  HRESULT Add(LONG oid) override;
  HRESULT AddList(LONG count, LONG* oids) override;
  HRESULT RemoveList(LONG count, LONG* oids) override;
  HRESULT Combine(ISelectionSet* other, ovixSetOperation operation,
                  ISelectionSet** result) override;
  HRESULT get_IDs(IEnumIDs** ids) override;

  HRESULT InitNew(ITable* table, IWorkspace* workspace, ITable* idListTable) override;
  HRESULT CreateNew(ITable* table, IQueryFilter* filter, ovixSelectionType type,
                    ovixSelectionOption option, IWorkspace* workspace) override;
  HRESULT CreateFromCursor(ITable* table, ICursor* cursor, ovixSelectionOption option,
                           IWorkspace* workspace) override;
  HRESULT Flush() override;
  HRESULT UpdateCount() override;
  HRESULT OpenExisting(IWorkspace* workspace, LONG id) override;
  HRESULT get_Workspace(IWorkspace** workspace) override;
  HRESULT get_ID(LONG* id) override;
  HRESULT get_Table(ITable** table) override;

 protected:
  // A fresh stored form: the tables set up and a new selection ID drawn.
  HRESULT CreateIdSet() override;
  IdSetSelection* NewSelection() override;
  bool IsPartner(ISelectionSet* other, bool* inMemory) override;
  // The combination of two stored selections of the same tables, run as SQL in the database.
  HRESULT CombineIdSets(ISelectionSet* other, ovixSetOperation operation,
                        ISelectionSet** result) override;
  // The stored rows through one query when the tables share the target's workspace, else in
  // batches.
  HRESULT SearchIdSet(IQueryFilter* filter, VARIANT_BOOL recycling, bool update, bool basic,
                      ICursor** cursor) override;
  // Only a where clause makes an in-memory selection go to the tables; an ID set or a spatial part
  // is applied by the memory cursor.
  bool Restricts(IQueryFilter* filter) override;
  HRESULT EnsureStore() override { return idListTable_ ? S_OK : E_FAIL; }
  IWorkspace* CallerWorkspace() override { return callerWorkspace_.get(); }
  // A database selection reports either failure of a sub-selection as E_FAIL.
  HRESULT SubSelectionFailure(HRESULT) override { return E_FAIL; }

 private:
  HRESULT SetupSelectionTables();
  HRESULT CreateTabularSelection(IQueryFilter* filter, ovixSelectionOption option);
  // Runs the statements the function builds as one unit in the tables' workspace.
  HRESULT RunStored(const std::function<std::vector<std::wstring>()>& statements);
  // The IDs of the list that are not stored for this selection yet, each once, in list order.
  HRESULT NotYetStored(LONG count, const LONG* oids, std::vector<LONG>* fresh);
  void DropStoredForm();
  // Moves the held rows into a newly drawn stored form; Flush's steps.
  HRESULT StoreHeldRows();
  // Deletes the stored form drawn by a failed move and forgets it.
  void AbandonStoredForm();

  bool temporary_ = true;
  ComPtr<IWorkspace> callerWorkspace_;
  ComPtr<IWorkspace> tablesWorkspace_;
  LONG selectionId_ = -1;
  ComPtr<ITable> idListTable_;
};

}  // namespace recordkit
