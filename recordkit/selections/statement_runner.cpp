#include "selections/statement_runner.h"

#include <interfaces/geodatabase/transactions.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>

namespace selection_statements {

HRESULT RunAsOneUnit(IWorkspace* workspace, const std::function<HRESULT()>& work) {
  if (!workspace) return E_POINTER;
  ComPtr<ITransactions> transactions;
  bool owned = false;
  if (SUCCEEDED(workspace->QueryInterface(IID_ITransactions, transactions.put_void())) && transactions) {
    HRESULT hr = transactions->StartTransaction();
    if (FAILED(hr)) return E_FAIL;
    owned = hr == S_OK;
  }
  if (FAILED(work())) {
    if (owned) transactions->AbortTransaction();
    return E_FAIL;
  }
  if (owned && FAILED(transactions->CommitTransaction())) return E_FAIL;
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
