// A workspace's SQL syntax: how it splits qualified names. The workspace subsystems add the rest of
// ISQLSyntax after ParseColumnName.
#pragma once
#include <ids/geodatabase.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE ISQLSyntax : IUnknown {
  OVIX_IID(IID_ISQLSyntax);
  // Splits a qualified column name into its parts; parts that the name lacks come back null.
  virtual HRESULT ParseColumnName(BSTR fullName, BSTR* database, BSTR* owner, BSTR* table, BSTR* column) = 0;
};
