// SQLCheck: screens the SQL fragments that clients pass to the services (select lists, where
// clauses, definition expressions, whole statements) before they reach a database.
//
// The screen rejects what has no business in a fragment: text that does not split into tokens, a
// NUL before the end, statement separators, comments, escapes in braces, and, in select lists and
// where clauses, a set operator (UNION, INTERSECT, EXCEPT, MINUS) followed by anything. It is a
// screen that narrows what callers can pass on, not a security boundary: the database must still
// be reached through accounts and queries that limit what a fragment can do.
#pragma once
#include <interfaces/geodatabase/name_checking.h>

#include <framework/unknown.h>

namespace recordkit {

class SQLCheck final : public framework::Unknown, public ISQLCheck2 {
 public:
  explicit SQLCheck(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"SQLCheck"; }
  HRESULT GetCLSID(CLSID* clsid) override;
  const wchar_t* GetProgID() override { return L"\"ovix.SQLCheck\""; }

  HRESULT CheckSelectList(BSTR fragment) override;
  HRESULT CheckWhereClause(BSTR fragment) override;
  HRESULT CheckSelectStatement(BSTR fragment) override;

  // True when the fragment passes the screen; `compoundTest` rejects set operators.
  static bool Accepts(const wchar_t* fragment, int32_t length, bool compoundTest);

 private:
  static HRESULT Check(BSTR fragment, bool compoundTest);
};

}  // namespace recordkit
