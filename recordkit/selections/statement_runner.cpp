#include "selections/statement_runner.h"

#include <interfaces/geodatabase/transactions.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>

namespace recordkit {

namespace selection_statements {

HRESULT RunAsOneUnit(IWorkspace* workspace, const std::function<HRESULT()>& work) {
  if (!workspace) return E_POINTER;
  ComPtr<ITransactions> transactions;
  bool owned = false;
  if (SUCCEEDED(workspace->QueryInterface(IID_ITransactions, transactions.put_void())) &&
      transactions) {
    HRESULT hr = transactions->StartTransaction();
    if (FAILED(hr)) return E_FAIL;
    owned = hr == S_OK;
  }
  HRESULT hr = Guarded(work);
  // A commit the workspace refuses leaves the transaction open: it is aborted like a failed step,
  // so that no half-done unit stays pending in the workspace.
  if (SUCCEEDED(hr) && owned && FAILED(transactions->CommitTransaction())) hr = E_FAIL;
  if (FAILED(hr)) {
    if (owned) transactions->AbortTransaction();
    return hr == E_OUTOFMEMORY ? hr : E_FAIL;
  }
  return S_OK;
}

HRESULT RunStatements(IWorkspace* workspace, const std::vector<std::wstring>& statements) {
  return RunAsOneUnit(workspace, [&]() -> HRESULT {
    for (const std::wstring& statement : statements) {
      if (FAILED(workspace->ExecuteSQL(BString(statement.c_str())))) return E_FAIL;
    }
    return S_OK;
  });
}

}  // namespace selection_statements

}  // namespace recordkit
