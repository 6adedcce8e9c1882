// Runs the statements of one selection-table operation in the workspace as one unit: inside a
// transaction that this call opens and ends (committed when every statement succeeds, aborted at
// the first failure), or inside the caller's transaction when one is already open.
#pragma once
#include <interfaces/geodatabase/workspaces.h>

#include <functional>
#include <string>
#include <vector>

namespace recordkit {

namespace selection_statements {

// Runs the work as one unit in the workspace, as RunStatements runs its statements: E_FAIL when the
// work fails or its commit is refused (after aborting the transaction this call opened), or when no
// transaction can be opened.
HRESULT RunAsOneUnit(IWorkspace* workspace, const std::function<HRESULT()>& work);

// E_FAIL when a statement fails (after aborting the transaction this call opened) or when the
// workspace cannot open one.
HRESULT RunStatements(IWorkspace* workspace, const std::vector<std::wstring>& statements);

}  // namespace selection_statements

}  // namespace recordkit
