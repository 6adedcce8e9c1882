// Subqueries of conditions: EXISTS (query) and a query used as one value. (IN (query) is a list
// node, SqlNodeValues, holding its query.) Each is run ahead of the scan that evaluates the
// condition, which then sees its result as a constant.
#pragma once
#include <recordkitlib/sql_node.h>

#include <memory>

namespace recordkitlib {

class SqlSelectStatement;

// Kind 6: EXISTS (query). Its value (1.0 when the query gave a row, 0.0 otherwise) is set by the
// caller that ran the query; unknown until then.
class OVIX_EXPORT SqlNodeExists : public SqlNode {
 public:
  explicit SqlNodeExists(SqlSelectStatement* query);
  ~SqlNodeExists() override;

  SqlNodeKind GetKind() const override { return SqlNodeKindExists; }
  SqlSelectStatement* GetQuery() const { return query_.get(); }
  void SetValue(double value) {
    value_ = value;
    hasValue_ = true;
  }
  bool HasValue() const { return hasValue_; }
  double GetValue() const { return value_; }

  SqlValue Evaluate(const SqlSymbolTable& symbols) const override;
  SqlType Check(const SqlSymbolTable& symbols, SqlCheck& check) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;
  int32_t GetPrecedence() const override { return SqlPrecedencePredicate; }

 private:
  std::unique_ptr<SqlSelectStatement> query_;
  double value_ = 0;
  bool hasValue_ = false;
};

// Kind 10: (query) as a value; NULL until the caller that ran the query sets its value.
class OVIX_EXPORT SqlNodeScalarSubquery : public SqlNode {
 public:
  explicit SqlNodeScalarSubquery(SqlSelectStatement* query);
  ~SqlNodeScalarSubquery() override;

  SqlNodeKind GetKind() const override { return SqlNodeKindScalarSubquery; }
  SqlSelectStatement* GetQuery() const { return query_.get(); }
  // Keeps a copy of the value (numbers, dates, texts, NULL; DISP_E_TYPEMISMATCH for others).
  HRESULT SetValue(const VARIANT& value);
  bool HasValue() const { return hasValue_; }
  const SqlValue& GetValue() const { return value_; }

  SqlValue Evaluate(const SqlSymbolTable& symbols) const override;
  SqlType Check(const SqlSymbolTable& symbols, SqlCheck& check) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  std::unique_ptr<SqlSelectStatement> query_;
  SqlValue value_;
  bool hasValue_ = false;
};

// The query of a subquery node: EXISTS, a scalar subquery, or the list of IN (query); null for any
// other node.
OVIX_EXPORT SqlSelectStatement* SqlSubqueryOf(const SqlNode* node);

// Visits like SqlWalk, then the nodes of every subquery met (its select list, its FROM list with
// the ON conditions and its where clause), and so on into the subqueries those hold.
OVIX_EXPORT void SqlWalkWithSubqueries(SqlNode* node, const std::function<void(SqlNode*)>& visit);

}  // namespace recordkitlib
