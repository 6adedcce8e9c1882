// A workspace's SQL syntax: how it splits qualified names, its reserved words and the characters
// its names may not hold. The workspace subsystems add the rest of ISQLSyntax after these.
#pragma once
#include <ids/geodatabase/sql_syntax.h>
#include <interfaces/framework/enum_bstr.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE ISQLSyntax : IUnknown {
  OVIX_IID(IID_ISQLSyntax);
  // Splits a qualified column name into its parts; parts that the name lacks come back null.
  virtual HRESULT ParseColumnName(BSTR fullName, BSTR * database, BSTR * owner, BSTR * table,
                                  BSTR * column) = 0;
  // The reserved words of the database.
  virtual HRESULT GetKeywords(IEnumBSTR * *keywords) = 0;
  // Characters a name may not hold after its first, and characters it may not start with.
  virtual HRESULT GetInvalidCharacters(BSTR * characters) = 0;
  virtual HRESULT GetInvalidStartingCharacters(BSTR * characters) = 0;
  // The database's name of a function (ovixSQLFunctionName: 12 substring, 14 upper case); S_FALSE
  // with null when it has none.
  virtual HRESULT GetFunctionName(LONG function, BSTR * name) = 0;
  // A special character of its SQL (ovixSQLSpecialCharacters: 3 and 4 open and close a delimited
  // identifier).
  virtual HRESULT GetSpecialCharacter(LONG character, BSTR * text) = 0;
  // VARIANT_TRUE when the database compares texts with case.
  virtual HRESULT GetStringComparisonCase(VARIANT_BOOL * caseSensitive) = 0;
};

// What the system's own code asks of a workspace's syntax.
OVIX_INTERFACE_TYPE ISQLSyntaxImpl : IUnknown {
  OVIX_IID(IID_ISQLSyntaxImpl);
  // The name under which a field of that name is queried.
  virtual HRESULT GetQueryFieldName(BSTR name, BSTR * queryName) = 0;
};
