#include <recordkitlib/sql_statement.h>

#include <recordkitlib/sql_format_helper.h>
#include <recordkitlib/sql_node_clause.h>
#include <recordkitlib/sql_node_function.h>
#include <recordkitlib/sql_node_leaf.h>
#include <recordkitlib/sql_node_where.h>

namespace recordkitlib {

namespace {

int32_t Finish(const SqlCheck& check) {
  if (check.status != SqlStatusOk) return check.status;
  return check.untyped ? SqlStatusUntyped : SqlStatusOk;
}

// A value expression outside any symbol table (assigned values, inserted values, ON conditions):
// its failures count, its columns are untyped.
SqlType CheckLoose(const SqlNode* node, SqlCheck& check) {
  SqlSymbolTable none;
  SqlCheck local;
  SqlType type = node ? node->Check(none, local) : SqlType::Unknown;
  if (local.status != SqlStatusOk) check.Fail(local.status, local.position, local.message);
  return type;
}

// An assigned or inserted value against the type a caller wrote into its column node.
void CheckAssigned(const SqlNodeColumn* column, const SqlNode* value, SqlCheck& check) {
  SqlType type = CheckLoose(value, check);
  if (type == SqlType::Boolean || type == SqlType::Opaque) {
    check.Fail(SqlStatusType, value->GetPosition(), L"a value is expected");
    return;
  }
  SqlType want = SqlType::Unknown;
  switch (column ? column->GetDataType() : DataTypeNone) {
    case DataTypeNumber: want = SqlType::Number; break;
    case DataTypeDate: want = SqlType::Date; break;
    case DataTypeText: want = SqlType::Text; break;
    default: break;
  }
  if (want != SqlType::Unknown && type != SqlType::Unknown && type != want) {
    check.Fail(SqlStatusType, value->GetPosition(),
               L"the value does not fit the type of column " + column->GetName());
  }
}

void AppendWhere(const SqlNodeWhere* where, SqlFormatHelper& helper, std::wstring& text) {
  if (!where || !where->GetRoot()) return;
  text += L" WHERE ";
  helper.Append(where, text);
}

template <typename T>
T* At(const std::vector<std::unique_ptr<T>>& items, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < items.size()
             ? items[static_cast<size_t>(index)].get()
             : nullptr;
}

}  // namespace

SqlStatement::~SqlStatement() = default;

int32_t SqlStatement::SemanticCheck(SqlCheck* check) const {
  (void)check;
  return SqlStatusOk;
}

bool SqlStatement::IsWhereClauseRefused() const {
  SqlNodeWhere* where = GetWhereClause();
  if (!where) return false;
  if (where->HasCorrelatedSubquery()) return true;
  int32_t status = where->SemanticCheck();
  return status != SqlStatusOk && status != SqlStatusUntyped;
}

std::wstring SqlStatement::ToString() const {
  SqlFormatHelper helper;
  std::wstring text;
  Format(helper, text);
  return text;
}

SqlSelectStatement::SqlSelectStatement() = default;
SqlSelectStatement::~SqlSelectStatement() = default;

const std::wstring& SqlSelectStatement::GetTableName() const {
  return tables_ ? tables_->GetTableName(0) : table_;
}

SqlNodeOrderBy* SqlSelectStatement::GetOrderBy(int32_t index) const { return At(orderBy_, index); }

int32_t SqlSelectStatement::SemanticCheck(SqlCheck* check) const {
  SqlCheck local;
  SqlCheck& result = check ? *check : local;
  int32_t aggregates = 0, values = 0;
  for (int32_t i = 0; selectList_ && i < selectList_->GetItemCount(); ++i) {
    const SqlNode* item = selectList_->GetItem(i);
    if (item->GetKind() == SqlNodeKindColumn &&
        static_cast<const SqlNodeColumn*>(item)->IsAllColumns()) {
      ++values;
      continue;
    }
    SqlType type;
    if (item->GetKind() == SqlNodeKindFunction &&
        static_cast<const SqlNodeFunction*>(item)->IsAggregate()) {
      ++aggregates;
      const auto* call = static_cast<const SqlNodeFunction*>(item);
      type = call->GetArgument() ? call->GetArgument()->Check(symbols_, result) : SqlType::Number;
      bool numeric =
          call->FunctionName() == SqlFunctionSum || call->FunctionName() == SqlFunctionAvg;
      if (type == SqlType::Boolean ||
          (type == SqlType::Opaque && call->FunctionName() != SqlFunctionCount) ||
          (numeric && type != SqlType::Number && type != SqlType::Unknown)) {
        result.Fail(SqlStatusType, item->GetPosition(),
                    L"the aggregate's argument has the wrong type");
      }
    } else {
      ++values;
      type = item->Check(symbols_, result);
      if (type == SqlType::Boolean) {
        result.Fail(SqlStatusType, item->GetPosition(), L"a condition stands in the select list");
      }
    }
  }
  if (aggregates && values) {
    result.Fail(SqlStatusUsage, selectList_->GetPosition(),
                L"a select list mixes aggregates with other items");
  }
  for (int32_t i = 0; tables_ && i < tables_->GetTableCount(); ++i) {
    if (const SqlNode* condition = tables_->GetJoinCondition(i)) {
      if (CheckLoose(condition, result) != SqlType::Boolean) {
        result.Fail(SqlStatusType, condition->GetPosition(), L"ON takes a condition");
      }
    }
  }
  if (where_) where_->SemanticCheck(&result);
  return Finish(result);
}

void SqlSelectStatement::Format(SqlFormatHelper& helper, std::wstring& text) const {
  text += L"SELECT ";
  if (distinct_) text += L"DISTINCT ";
  if (all_) text += L"ALL ";
  helper.Append(selectList_.get(), text);
  text += L" FROM ";
  helper.Append(tables_.get(), text);
  AppendWhere(where_.get(), helper, text);
  for (size_t i = 0; i < orderBy_.size(); ++i) {
    text += i ? L", " : L" ORDER BY ";
    helper.Append(orderBy_[i].get(), text);
  }
}

SqlInsertStatement::SqlInsertStatement() = default;
SqlInsertStatement::~SqlInsertStatement() = default;
SqlNodeColumn* SqlInsertStatement::GetColumn(int32_t index) const { return At(columns_, index); }
SqlNode* SqlInsertStatement::GetValue(int32_t index) const { return At(values_, index); }

int32_t SqlInsertStatement::SemanticCheck(SqlCheck* check) const {
  SqlCheck local;
  SqlCheck& result = check ? *check : local;
  for (size_t i = 0; i < values_.size(); ++i) {
    CheckAssigned(i < columns_.size() ? columns_[i].get() : nullptr, values_[i].get(), result);
  }
  return Finish(result);
}

void SqlInsertStatement::Format(SqlFormatHelper& helper, std::wstring& text) const {
  text += L"INSERT INTO ";
  SqlNodeTables name;
  name.Append(table_, JoinOperatorNone, nullptr, false);
  helper.Append(&name, text);
  if (!columns_.empty()) {
    text += L" (";
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (i) text += L", ";
      helper.Append(columns_[i].get(), text);
    }
    text += L")";
  }
  text += L" VALUES (";
  for (size_t i = 0; i < values_.size(); ++i) {
    if (i) text += L", ";
    helper.AppendOperand(values_[i].get(), SqlPrecedencePredicate, true, text);
  }
  text += L")";
}

SqlUpdateStatement::SqlUpdateStatement() = default;
SqlUpdateStatement::~SqlUpdateStatement() = default;
SqlNodeColumn* SqlUpdateStatement::GetAssignedColumn(int32_t index) const {
  return At(columns_, index);
}
SqlNode* SqlUpdateStatement::GetAssignedValue(int32_t index) const { return At(values_, index); }

int32_t SqlUpdateStatement::SemanticCheck(SqlCheck* check) const {
  SqlCheck local;
  SqlCheck& result = check ? *check : local;
  for (size_t i = 0; i < values_.size(); ++i) {
    CheckAssigned(columns_[i].get(), values_[i].get(), result);
  }
  if (where_) where_->SemanticCheck(&result);
  return Finish(result);
}

void SqlUpdateStatement::Format(SqlFormatHelper& helper, std::wstring& text) const {
  text += L"UPDATE ";
  SqlNodeTables name;
  name.Append(table_, JoinOperatorNone, nullptr, false);
  helper.Append(&name, text);
  for (size_t i = 0; i < columns_.size(); ++i) {
    text += i ? L", " : L" SET ";
    helper.Append(columns_[i].get(), text);
    text += L" = ";
    helper.AppendOperand(values_[i].get(), SqlPrecedencePredicate, true, text);
  }
  AppendWhere(where_.get(), helper, text);
}

SqlDeleteStatement::SqlDeleteStatement() = default;
SqlDeleteStatement::~SqlDeleteStatement() = default;

int32_t SqlDeleteStatement::SemanticCheck(SqlCheck* check) const {
  SqlCheck local;
  SqlCheck& result = check ? *check : local;
  if (where_) where_->SemanticCheck(&result);
  return Finish(result);
}

void SqlDeleteStatement::Format(SqlFormatHelper& helper, std::wstring& text) const {
  text += L"DELETE FROM ";
  SqlNodeTables name;
  name.Append(table_, JoinOperatorNone, nullptr, false);
  helper.Append(&name, text);
  AppendWhere(where_.get(), helper, text);
}

SqlCreateTableStatement::SqlCreateTableStatement() = default;
SqlCreateTableStatement::~SqlCreateTableStatement() = default;
SqlNodeColumnDefinition* SqlCreateTableStatement::GetColumnDefinition(int32_t index) const {
  return At(definitions_, index);
}

void SqlCreateTableStatement::Format(SqlFormatHelper& helper, std::wstring& text) const {
  text += L"CREATE TABLE ";
  SqlNodeTables name;
  name.Append(table_, JoinOperatorNone, nullptr, false);
  helper.Append(&name, text);
  text += L" (";
  for (size_t i = 0; i < definitions_.size(); ++i) {
    if (i) text += L", ";
    helper.Append(definitions_[i].get(), text);
  }
  text += L")";
}

SqlAlterTableStatement::SqlAlterTableStatement() = default;
SqlAlterTableStatement::~SqlAlterTableStatement() = default;
SqlNodeColumnDefinition* SqlAlterTableStatement::GetAddedColumn(int32_t index) const {
  return At(added_, index);
}

void SqlAlterTableStatement::Format(SqlFormatHelper& helper, std::wstring& text) const {
  text += L"ALTER TABLE ";
  SqlNodeTables name;
  name.Append(table_, JoinOperatorNone, nullptr, false);
  helper.Append(&name, text);
  size_t add = 0, drop = 0;
  for (size_t i = 0; i < order_.size(); ++i) {
    text += i ? L", " : L" ";
    if (order_[i]) {
      text += L"ADD ";
      helper.Append(added_[add++].get(), text);
    } else {
      text += L"DROP ";
      SqlFormatHelper::AppendName(dropped_[drop++], text);
    }
  }
}

void SqlDropTableStatement::Format(SqlFormatHelper& helper, std::wstring& text) const {
  text += L"DROP TABLE ";
  SqlNodeTables name;
  name.Append(table_, JoinOperatorNone, nullptr, false);
  helper.Append(&name, text);
}

SqlCreateIndexStatement::SqlCreateIndexStatement() = default;
SqlCreateIndexStatement::~SqlCreateIndexStatement() = default;
SqlNodeColumn* SqlCreateIndexStatement::GetColumn(int32_t index) const {
  return At(columns_, index);
}

void SqlCreateIndexStatement::Format(SqlFormatHelper& helper, std::wstring& text) const {
  text += unique_ ? L"CREATE UNIQUE INDEX " : L"CREATE INDEX ";
  SqlFormatHelper::AppendName(index_, text);
  text += L" ON ";
  SqlNodeTables name;
  name.Append(table_, JoinOperatorNone, nullptr, false);
  helper.Append(&name, text);
  text += L" (";
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (i) text += L", ";
    helper.Append(columns_[i].get(), text);
  }
  text += L")";
}

void SqlDropIndexStatement::Format(SqlFormatHelper& helper, std::wstring& text) const {
  text += L"DROP INDEX ";
  SqlFormatHelper::AppendName(index_, text);
  text += L" ON ";
  SqlNodeTables name;
  name.Append(table_, JoinOperatorNone, nullptr, false);
  helper.Append(&name, text);
}

}  // namespace recordkitlib
