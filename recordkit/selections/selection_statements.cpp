#include "selections/selection_statements.h"

namespace recordkit {

namespace selection_statements {

namespace {

std::wstring Number(LONG value) { return std::to_wstring(value); }

const std::wstring kInsertHead = L"INSERT INTO SelectedObjects (SelectionID, ObjectID) ";

}  // namespace

std::wstring CountWhereClause(LONG selection) {
  return L"SelectionID = " + Number(selection) + L" ";
}

std::wstring RowsWhereClause(LONG selection) { return L"SelectionID = " + Number(selection); }

std::wstring MemberWhereClause(LONG selection, LONG oid) {
  return RowsWhereClause(selection) + L" AND ObjectID = " + Number(oid);
}

std::wstring MembersClause(LONG selection) {
  return L" IN (SELECT ObjectID FROM SelectedObjects WHERE " + RowsWhereClause(selection) + L")";
}

std::vector<std::wstring> Remove(LONG selection, const LONG* ids, size_t count) {
  std::vector<std::wstring> statements;
  const std::wstring head = L"DELETE FROM SelectedObjects WHERE SelectionID = " +
                            Number(selection) + L" AND ObjectID IN (";
  std::wstring list;
  size_t inBatch = 0;
  for (size_t i = count; i-- > 0;) {
    list += Number(ids[i]) + L",";
    if (++inBatch == kIdsPerStatement || i == 0) {
      list.back() = L')';
      statements.push_back(head + list);
      list.clear();
      inBatch = 0;
    }
  }
  return statements;
}

std::vector<std::wstring> Difference(LONG a, LONG b, LONG c) {
  return {kInsertHead + L"SELECT " + Number(c) +
              L", ObjectID FROM SelectedObjects WHERE SelectionID = " + Number(a),
          L"DELETE FROM SelectedObjects WHERE SelectionID = " + Number(c) +
              L" AND ObjectID IN (SELECT ObjectID FROM SelectedObjects WHERE SelectionID = " +
              Number(b) + L")"};
}

std::vector<std::wstring> Union(LONG a, LONG b, LONG c) {
  std::vector<std::wstring> statements = Difference(b, a, c);
  statements.push_back(kInsertHead + L"SELECT " + Number(c) +
                       L", ObjectID FROM SelectedObjects WHERE SelectionID = " + Number(a) + L" ");
  return statements;
}

std::vector<std::wstring> Intersect(LONG a, LONG b, LONG c) {
  return {kInsertHead + L"SELECT " + Number(c) +
          L", ObjectID FROM SelectedObjects WHERE SelectionID = " + Number(a) +
          L"  AND ObjectID IN (SELECT ObjectID FROM SelectedObjects WHERE SelectionID = " +
          Number(b) + L" ) "};
}

std::vector<std::wstring> SymmetricDifference(LONG a, LONG b, LONG c) {
  const std::wstring both = L"SELECT ObjectID FROM SelectedObjects WHERE SelectionID IN (" +
                            Number(a) + L", " + Number(b) + L") GROUP BY ObjectID ";
  return {kInsertHead + L"SELECT " + Number(c) +
              L", ObjectID FROM SelectedObjects WHERE SelectionID IN (" + Number(a) + L", " +
              Number(b) + L") GROUP BY ObjectID",
          L"DELETE FROM SelectedObjects WHERE SelectionID = " + Number(c) +
              L" AND ObjectID IN (SELECT ObjectID FROM SelectedObjects WHERE ObjectID IN (" + both +
              L"HAVING Count(*) > 1))"};
}

}  // namespace selection_statements

}  // namespace recordkit
