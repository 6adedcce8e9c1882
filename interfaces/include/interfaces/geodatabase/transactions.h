// Database transactions of a workspace.
#pragma once
#include <ids/geodatabase/transactions.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE ITransactions : IUnknown {
  OVIX_IID(IID_ITransactions);
  // S_OK when this call opened the transaction; another success when one is open already.
  virtual HRESULT StartTransaction() = 0;
  virtual HRESULT CommitTransaction() = 0;
  virtual HRESULT AbortTransaction() = 0;
  virtual HRESULT InTransaction(VARIANT_BOOL * inTransaction) = 0;
};
