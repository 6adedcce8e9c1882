// libFuzzer target of the SQL parser: any text either fails with a status or parses into a
// statement whose rendering parses again into the same rendering and the same parts (kind, table,
// FROM list with its joins, select list, DISTINCT, ORDER BY, the lists of INSERT and UPDATE, the
// definitions, parameters and the semantic check); every where clause evaluates over fixed values
// without failing, untyped and with types given to its columns, and its terms give their values.
#include <recordkitlib/sql_node_clause.h>
#include <recordkitlib/sql_node_leaf.h>
#include <recordkitlib/sql_node_where.h>
#include <recordkitlib/sql_parse.h>
#include <recordkitlib/sql_statement.h>
#include <zyqcore/variant.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace recordkitlib;

namespace {

// What callers read of a statement, written out so that two statements can be compared.
std::wstring Parts(SqlStatement& statement) {
  std::wstring parts = std::to_wstring(statement.GetStatementType()) + L"|" +
                       statement.GetTableName() + L"|" +
                       std::to_wstring(statement.GetSymbolTable()->GetParameterCount()) + L"|" +
                       std::to_wstring(statement.SemanticCheck()) + L"|";
  std::vector<std::wstring> names;
  statement.GetSymbolTable()->GetColumnNames(&names);
  for (const std::wstring& name : names) parts += name + L",";
  switch (statement.GetStatementType()) {
    case SqlStatementSelect: {
      auto& select = static_cast<SqlSelectStatement&>(statement);
      parts += select.IsDistinct() ? L"|distinct|" : L"|";
      SqlNodeSelectList* list = select.GetSelectList();
      for (int32_t i = 0; i < list->GetItemCount(); ++i) {
        parts += std::to_wstring(list->GetItem(i)->GetKind()) + L",";
      }
      std::wstring qualifier;
      parts += list->AllFieldsSelected(&qualifier) ? L"|all " + qualifier + L"|" : L"|";
      SqlNodeTables* tables = select.GetTables();
      for (int32_t i = 0; i < tables->GetTableCount(); ++i) {
        parts += tables->GetTableName(i) + L":" + std::to_wstring(tables->GetJoinOperator(i)) +
                 (tables->GetJoinCondition(i) ? L":on," : L",");
      }
      for (int32_t i = 0; i < select.GetOrderByCount(); ++i) {
        SqlNodeOrderBy* order = select.GetOrderBy(i);
        parts += L"|" + order->GetColumn()->GetQualifiedName() +
                 (order->IsAscending() ? L" asc " : L" desc ") + order->GetCollation();
      }
      break;
    }
    case SqlStatementInsert: {
      auto& insert = static_cast<SqlInsertStatement&>(statement);
      parts += std::to_wstring(insert.GetColumnCount()) + L"|";
      for (int32_t i = 0; i < insert.GetValueCount(); ++i) {
        parts += std::to_wstring(insert.GetValue(i)->GetKind()) + L",";
      }
      break;
    }
    case SqlStatementUpdate: {
      auto& update = static_cast<SqlUpdateStatement&>(statement);
      for (int32_t i = 0; i < update.GetAssignmentCount(); ++i) {
        parts += update.GetAssignedColumn(i)->GetQualifiedName() + L"=" +
                 std::to_wstring(update.GetAssignedValue(i)->GetKind()) + L",";
      }
      break;
    }
    case SqlStatementCreateTable: {
      auto& create = static_cast<SqlCreateTableStatement&>(statement);
      for (int32_t i = 0; i < create.GetColumnDefinitionCount(); ++i) {
        SqlNodeColumnDefinition* column = create.GetColumnDefinition(i);
        parts += column->GetName() + L":" + std::to_wstring(column->GetFieldType()) + L":" +
                 std::to_wstring(column->GetLength()) + (column->IsNullable() ? L":null:" : L":") +
                 std::to_wstring(column->GetDefaultKind()) + L",";
      }
      break;
    }
    case SqlStatementAlterTable: {
      auto& alter = static_cast<SqlAlterTableStatement&>(statement);
      for (int32_t i = 0; i < alter.GetAddedColumnCount(); ++i) {
        parts += alter.GetAddedColumn(i)->GetName() + L",";
      }
      for (const std::wstring& name : alter.GetDroppedColumns()) parts += L"-" + name + L",";
      break;
    }
    case SqlStatementCreateIndex: {
      auto& index = static_cast<SqlCreateIndexStatement&>(statement);
      parts += index.GetIndexName() + (index.IsUnique() ? L":unique:" : L":") +
               std::to_wstring(index.GetColumnCount());
      break;
    }
    case SqlStatementDropIndex:
      parts += static_cast<SqlDropIndexStatement&>(statement).GetIndexName();
      break;
    default: break;
  }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes below 0x80 as they are; higher bytes as characters beyond ASCII.
  std::wstring text;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) continue;
    text += static_cast<wchar_t>(data[i] < 0x80 ? data[i] : 0xC0 + data[i]);
  }
  SqlStatement* raw = nullptr;
  SqlParseError error;
  if (SqlParse::ParseSqlStatement(text.c_str(), &raw, &error) != SqlStatusOk) {
    if (raw) std::abort();
    return 0;
  }
  std::unique_ptr<SqlStatement> statement(raw);
  std::wstring rendered = statement->ToString();
  SqlStatement* again = nullptr;
  if (SqlParse::ParseSqlStatement(rendered.c_str(), &again, &error) != SqlStatusOk) std::abort();
  std::unique_ptr<SqlStatement> reparsed(again);
  if (reparsed->ToString() != rendered) std::abort();
  if (Parts(*reparsed) != Parts(*statement)) std::abort();

  SqlNodeWhere* where = statement->GetWhereClause();
  SqlNodeWhere* twin = reparsed->GetWhereClause();
  if (!where != !twin) std::abort();
  if (where) {
    static const Variant kValues[] = {Variant(5), Variant(L"abc"), Variant(2.5), Variant(),
                                      Variant(L"")};
    std::vector<Variant> row;
    for (int32_t i = 0; i < where->GetSymbolTable()->GetColumnCount(); ++i) {
      row.push_back(kValues[i % 5]);
    }
    if (twin->GetSymbolTable()->GetColumnCount() != static_cast<int32_t>(row.size()) ||
        twin->GetParameterCount() != where->GetParameterCount()) {
      std::abort();
    }
    for (int32_t i = 1; i <= where->GetParameterCount(); ++i) {
      where->SetParameterValue(i, kValues[i % 5]);
      twin->SetParameterValue(i, kValues[i % 5]);
    }
    // The rendered text means what the parsed one does.
    int32_t count = static_cast<int32_t>(row.size());
    where->GetSymbolTable()->SetColumnValues(row.data(), count);
    twin->GetSymbolTable()->SetColumnValues(row.data(), count);
    SqlTruth truth = where->EvaluateTruth();
    if (twin->EvaluateTruth() != truth) std::abort();
    auto terms = where->GetSubClauses();
    SqlSubClause2* term = nullptr;
    while (terms->Next(&term) == S_OK) {
      std::vector<Variant> values;
      if (term->CanExtract()) term->GetValues(&values);
    }
    if (where->Evaluate(row.data(), count) != (truth == SqlTruth::True)) std::abort();
    statement->IsWhereClauseRefused();

    // Typed as a scan types the columns: the check answers a status of its own and the clause
    // still evaluates.
    static const int32_t kTypes[] = {DataTypeNumber, DataTypeText, DataTypeDate, DataTypeNone,
                                     DataTypeOpaque};
    SqlSymbolTable* symbols = where->GetSymbolTable();
    for (int32_t i = 0; i < symbols->GetColumnCount(); ++i)
      symbols->SetColumnType(i, kTypes[i % 5]);
    symbols->SetTypesSet(true);
    symbols->SetTypeCheckDeferred(false);
    int32_t status = where->SemanticCheck();
    if (status < SqlStatusOk || status > SqlStatusUntyped) std::abort();
    statement->IsWhereClauseRefused();
    where->Evaluate(row.data(), count);
  }
  return 0;
}
