#include <recordkitlib/sql_node_subquery.h>

#include <recordkitlib/sql_format_helper.h>
#include <recordkitlib/sql_node_clause.h>
#include <recordkitlib/sql_node_operator.h>
#include <recordkitlib/sql_node_where.h>
#include <recordkitlib/sql_statement.h>

#include <platform/guarded.h>

#include <vector>

namespace recordkitlib {

namespace {

void FormatQuery(const SqlSelectStatement* query, SqlFormatHelper& helper, std::wstring& text) {
  text += L'(';
  if (query) query->Format(helper, text);
  text += L')';
}

}  // namespace

SqlNodeExists::SqlNodeExists(SqlSelectStatement* query) : query_(query) {}
SqlNodeExists::~SqlNodeExists() = default;

SqlValue SqlNodeExists::Evaluate(const SqlSymbolTable&) const {
  return hasValue_ ? SqlValue::Truth(value_ != 0 ? SqlTruth::True : SqlTruth::False) : SqlValue();
}

SqlType SqlNodeExists::Check(const SqlSymbolTable&, SqlCheck&) const { return SqlType::Boolean; }

void SqlNodeExists::Format(SqlFormatHelper& helper, std::wstring& text) const {
  text += L"EXISTS ";
  FormatQuery(query_.get(), helper, text);
}

SqlNodeScalarSubquery::SqlNodeScalarSubquery(SqlSelectStatement* query) : query_(query) {}
SqlNodeScalarSubquery::~SqlNodeScalarSubquery() = default;

HRESULT SqlNodeScalarSubquery::SetValue(const VARIANT& value) {
  return Guarded([&] {
    SqlValue converted = SqlValue::FromVariant(value);
    if (converted.GetType() == SqlValueType::Opaque) return DISP_E_TYPEMISMATCH;
    value_ = std::move(converted);
    hasValue_ = true;
    return S_OK;
  });
}

SqlValue SqlNodeScalarSubquery::Evaluate(const SqlSymbolTable&) const { return value_; }

SqlType SqlNodeScalarSubquery::Check(const SqlSymbolTable&, SqlCheck&) const {
  switch (value_.GetType()) {
    case SqlValueType::Number: return SqlType::Number;
    case SqlValueType::Text: return SqlType::Text;
    case SqlValueType::Date: return SqlType::Date;
    default: return SqlType::Unknown;
  }
}

void SqlNodeScalarSubquery::Format(SqlFormatHelper& helper, std::wstring& text) const {
  FormatQuery(query_.get(), helper, text);
}

SqlSelectStatement* SqlSubqueryOf(const SqlNode* node) {
  if (!node) return nullptr;
  switch (node->GetKind()) {
    case SqlNodeKindExists: return static_cast<const SqlNodeExists*>(node)->GetQuery();
    case SqlNodeKindScalarSubquery:
      return static_cast<const SqlNodeScalarSubquery*>(node)->GetQuery();
    case SqlNodeKindValues: return static_cast<const SqlNodeValues*>(node)->GetQuery();
    default: return nullptr;
  }
}

void SqlWalkWithSubqueries(SqlNode* node, const std::function<void(SqlNode*)>& visit) {
  // Queries met on the way are walked after the tree that holds them, each with an explicit list,
  // so that subqueries nested as deep as the parser allows never exhaust the call stack.
  std::vector<SqlSelectStatement*> queries;
  auto walk = [&](SqlNode* part) {
    SqlWalk(part, [&](SqlNode* current) {
      visit(current);
      if (SqlSelectStatement* query = SqlSubqueryOf(current)) queries.push_back(query);
    });
  };
  walk(node);
  while (!queries.empty()) {
    SqlSelectStatement* query = queries.back();
    queries.pop_back();
    walk(query->GetSelectList());
    walk(query->GetTables());
    walk(query->GetWhereClause() ? query->GetWhereClause()->GetRoot() : nullptr);
  }
}

}  // namespace recordkitlib
