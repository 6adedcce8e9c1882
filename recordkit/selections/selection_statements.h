// The SQL statements that keep stored selections in the two selection tables of a workspace:
// "Selections", one row per selection whose object ID is the selection ID, and "SelectedObjects",
// one row per selected object ("SelectionID", "ObjectID"). Every number is written as a decimal
// integer and no text from outside enters a statement. The statements of one operation are
// returned together so that the caller can run them inside one transaction.
#pragma once
#include <platform/types.h>

#include <string>
#include <vector>

namespace recordkit {

namespace selection_statements {

inline constexpr const wchar_t* kSelectionsTable = L"Selections";
inline constexpr const wchar_t* kSelectedObjectsTable = L"SelectedObjects";
inline constexpr const wchar_t* kSelectionIdColumn = L"SelectionID";
inline constexpr const wchar_t* kTargetNameColumn = L"TargetName";
inline constexpr const wchar_t* kObjectIdColumn = L"ObjectID";
// The most object IDs one DELETE statement lists.
inline constexpr size_t kIdsPerStatement = 1000;

// The where clause of one selection's rows in "SelectedObjects", as counting uses it.
std::wstring CountWhereClause(LONG selection);
// The where clause of one selection's rows, as deletion uses it.
std::wstring RowsWhereClause(LONG selection);
// The where clause of one selection's row for one object ID.
std::wstring MemberWhereClause(LONG selection, LONG oid);
// What follows a target's object-ID field name in a where clause true for the selection's members
// (" IN (SELECT ObjectID FROM SelectedObjects WHERE SelectionID = n)").
std::wstring MembersClause(LONG selection);

// Statements that delete the IDs from a selection, at most kIdsPerStatement IDs each, walking the
// IDs from the last to the first.
std::vector<std::wstring> Remove(LONG selection, const LONG* ids, size_t count);

// Statements that write into selection c the combination of selections a and b; c is empty
// before they run. Each ID of the result is stored once.
std::vector<std::wstring> Union(LONG a, LONG b, LONG c);
std::vector<std::wstring> Intersect(LONG a, LONG b, LONG c);
// a minus b.
std::vector<std::wstring> Difference(LONG a, LONG b, LONG c);
std::vector<std::wstring> SymmetricDifference(LONG a, LONG b, LONG c);

}  // namespace selection_statements

}  // namespace recordkit
