// Operator nodes of the parse tree: comparisons and logic (Boolean nodes), null tests, arithmetic,
// and lists of operands (IN lists, BETWEEN bounds, the values an IN subquery yields).
#pragma once
#include <recordkitlib/sql_node.h>

#include <memory>
#include <vector>

namespace recordkitlib {

class SqlSelectStatement;

// An operator over a left and a right operand (the right one absent for NOT and unary minus). The
// node owns its operands; a caller that builds nodes over operands it does not own detaches them
// again before deleting the node.
class OVIX_EXPORT SqlNodeBinary : public SqlNode {
 public:
  SqlNodeBinary(int32_t op, SqlNode* left, SqlNode* right) : op_(op), left_(left), right_(right) {}

  int32_t GetOperator() const override { return op_; }
  SqlNode* GetLeft() const { return left_.get(); }
  SqlNode* GetRight() const { return right_.get(); }
  // Replace an operand (the node takes the new one over) or take one back (the node lets go).
  void SetLeft(SqlNode* node) { left_.reset(node); }
  void SetRight(SqlNode* node) { right_.reset(node); }
  SqlNode* DetachLeft() { return left_.release(); }
  SqlNode* DetachRight() { return right_.release(); }

  int32_t GetOperandCount() const override { return 2; }
  SqlNode* GetOperand(int32_t index) const override;

 protected:
  int32_t op_;
  std::unique_ptr<SqlNode> left_;
  std::unique_ptr<SqlNode> right_;
};

// Kind 4: =, <>, <, >, <=, >= (left and right), [NOT] LIKE (right the pattern, with an optional
// escape character), [NOT] IN (right a list), [NOT] BETWEEN (right a list of the two bounds),
// AND, OR, NOT (left only).
class OVIX_EXPORT SqlNodeBoolean : public SqlNodeBinary {
 public:
  SqlNodeBoolean(int32_t op, SqlNode* left, SqlNode* right) : SqlNodeBinary(op, left, right) {}

  SqlNodeKind GetKind() const override { return SqlNodeKindBoolean; }
  // The escape character of LIKE; 0 when none.
  wchar_t GetEscape() const { return escape_; }
  void SetEscape(wchar_t escape) { escape_ = escape; }
  bool IsComparison() const {
    return op_ == SqlOpEqual || (op_ >= SqlOpNotEqual && op_ <= SqlOpGreaterEqual);
  }

  SqlValue Evaluate(const SqlSymbolTable& symbols) const override;
  SqlTruth EvaluateTruth(const SqlSymbolTable& symbols) const;
  SqlType Check(const SqlSymbolTable& symbols, SqlCheck& check) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;
  int32_t GetPrecedence() const override;

 private:
  wchar_t escape_ = 0;
};

// Kind 5: IS NULL (operator 1) and IS NOT NULL (operator 2); the right operand is the NULL literal.
class OVIX_EXPORT SqlNodeNullTest : public SqlNodeBinary {
 public:
  SqlNodeNullTest(int32_t op, SqlNode* operand);

  SqlNodeKind GetKind() const override { return SqlNodeKindNullTest; }
  SqlValue Evaluate(const SqlSymbolTable& symbols) const override;
  SqlType Check(const SqlSymbolTable& symbols, SqlCheck& check) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;
  int32_t GetPrecedence() const override { return SqlPrecedencePredicate; }
};

// Kind 7: + - * / on numbers, || on texts, and unary minus (left only).
class OVIX_EXPORT SqlNodeArithmetic : public SqlNodeBinary {
 public:
  SqlNodeArithmetic(int32_t op, SqlNode* left, SqlNode* right) : SqlNodeBinary(op, left, right) {}

  SqlNodeKind GetKind() const override { return SqlNodeKindArithmetic; }
  SqlValue Evaluate(const SqlSymbolTable& symbols) const override;
  SqlType Check(const SqlSymbolTable& symbols, SqlCheck& check) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;
  int32_t GetPrecedence() const override;
};

// Kind 9: a list of operands. As the list of IN (query) it also holds the query; the values the
// query yields are appended with InsertValue before the clause is evaluated.
class OVIX_EXPORT SqlNodeValues : public SqlNode {
 public:
  SqlNodeValues();
  ~SqlNodeValues() override;

  SqlNodeKind GetKind() const override { return SqlNodeKindValues; }
  void Append(SqlNode* node) { items_.emplace_back(node); }
  int32_t GetOperandCount() const override { return static_cast<int32_t>(items_.size()); }
  SqlNode* GetOperand(int32_t index) const override;

  // The query of IN (query), owned; null for a plain list.
  SqlSelectStatement* GetQuery() const { return query_.get(); }
  void SetQuery(SqlSelectStatement* query);
  // Appends a copy of a value that the query yielded (numbers, dates, texts, NULL).
  HRESULT InsertValue(const VARIANT& value);
  // Drops the values the query yielded.
  void ClearValues();

  SqlValue Evaluate(const SqlSymbolTable& symbols) const override;
  SqlType Check(const SqlSymbolTable& symbols, SqlCheck& check) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  std::vector<std::unique_ptr<SqlNode>> items_;
  std::unique_ptr<SqlSelectStatement> query_;
};

}  // namespace recordkitlib
