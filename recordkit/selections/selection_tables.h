// The two tables that keep stored database selections in a workspace, "Selections" (one row per
// selection, its object ID being the selection ID) and "SelectedObjects" (one row per selected
// object): choosing the workspace that holds them, opening or creating them, drawing a selection
// ID, writing and counting object IDs, and deleting one selection's rows.
#pragma once
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/workspaces.h>

#include <string>

namespace recordkit {

namespace selection_tables {

// Whether the workspace states itself read-only (workspace property 2 of group 1); a workspace
// that does not state it is writable.
HRESULT IsReadOnly(IWorkspace* workspace, bool* readOnly);
// The same test on the table's own workspace.
HRESULT TargetIsReadOnly(ITable* target, bool* readOnly);

// Chooses the workspace for the target's selection tables: the target's own database when it can
// hold them (writable, not a folder, not the enterprise store, not a virtual table), else the
// caller's database workspace. Hands out that workspace and both tables, opened or created.
HRESULT CreateTables(ITable* target, IWorkspace* callerWorkspace, IFeatureWorkspace** workspace,
                     ITable** selections, ITable** idList);
// Opens "Selections" or creates it; a read-only workspace is refused.
HRESULT OpenSelectionsTable(IFeatureWorkspace* workspace, ITable** table);
// Opens "SelectedObjects" or creates it.
HRESULT OpenIDListTable(IFeatureWorkspace* workspace, ITable** table);

// Writes the target's row into "Selections" and answers its object ID, the new selection ID.
HRESULT AddSelectionRecord(ITable* target, ITable* selections, LONG* id);

// Writes object IDs under a selection through one buffered insert; `inserted` tells how many were
// written, also when a failure stops the writing. With `firstOnly` at most one is written.
HRESULT InsertObjectIDs(bool firstOnly, ITable* idList, LONG selection, const LONG* ids, LONG count,
                        LONG* inserted);
// The same for the object IDs of a cursor's rows, skipping those the optional `keep` set lacks; a
// fetch that fails fails the call (E_FAIL) rather than ending the rows.
HRESULT InsertObjectIDs(bool firstOnly, ITable* idList, LONG selection, ICursor* rows,
                        IFIDSet* keep, LONG* inserted);

// The rows of "SelectedObjects" that meet the where clause.
HRESULT CountRows(ITable* idList, const std::wstring& where, LONG* count);

// Deletes a selection's rows and its "Selections" row inside one transaction (the caller's when
// one is open).
HRESULT DeleteSelection(IWorkspace* workspace, ITable* idList, LONG selection);

// The identity test of two workspaces: the same pointer or the same object.
bool SameWorkspace(IWorkspace* a, IWorkspace* b);

}  // namespace selection_tables

}  // namespace recordkit
