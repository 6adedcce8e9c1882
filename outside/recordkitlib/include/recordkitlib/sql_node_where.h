// A where clause: its condition with its own symbol table, evaluation of one row, its terms for the
// index searches (sub-clauses), its parameters and its subqueries.
#pragma once
#include <recordkitlib/sql_node.h>
#include <recordkitlib/sql_symbol_table.h>

#include <memory>
#include <vector>

class Variant;

namespace recordkitlib {

class SqlNodeBoolean;
class SqlNodeColumn;
class SqlNodeFunction;
class SqlNodeWhere;

// One term of a where clause that an index may answer: a comparison, [NOT] IN, [NOT] BETWEEN or
// LIKE between a field (or LOWER of a field) and values, standing as a conjunct of the clause
// (joined to the rest by AND only), so that the rows an index finds for it are exactly the rows
// for which it holds.
class OVIX_EXPORT SqlSubClause2 {
 public:
  SqlSubClause2(SqlNodeWhere* where, SqlNodeBoolean* node);

  // Whether an index may answer the term: one side a field (or LOWER of a field), the other
  // literals or bound parameters or values a subquery gave; a LIKE with an escape character is
  // left to the scan, since indexes match patterns without one.
  bool CanExtract() const;
  bool HasFunction() const { return function_ != nullptr; }
  // The function applied to the field (SqlFunction; 10 is LOWER); 0 without one.
  int32_t GetFunctionName() const;
  // The field's name without qualifier.
  std::wstring GetFieldName() const;
  const SqlNodeColumn* GetColumn() const { return column_; }
  // The term's values in order (numbers as VT_I4 when whole and in range, else VT_R8; dates
  // VT_DATE; texts VT_BSTR; NULL VT_NULL), replacing the vector's contents.
  HRESULT GetValues(std::vector<Variant>* values) const;
  // The predicate (ovixSQLPredicates), turned around when the field stands on the right (5 < x is
  // x > 5); 0 when the term cannot be extracted.
  int32_t GetClauseType() const;

  // Marks the term answered by an index: the clause then takes it as true for every row it is
  // asked about.
  void Extract() { extracted_ = true; }
  void UnExtract() { extracted_ = false; }
  bool IsExtracted() const { return extracted_; }
  SqlNodeBoolean* GetNode() const { return node_; }

 private:
  bool ValuesFit() const;
  SqlNodeWhere* where_;
  SqlNodeBoolean* node_;
  SqlNodeColumn* column_ = nullptr;
  SqlNodeFunction* function_ = nullptr;
  bool fieldOnRight_ = false;
  bool extracted_ = false;
};

// Walks the terms of a where clause.
class OVIX_EXPORT SqlSubClauseEnumerator {
 public:
  explicit SqlSubClauseEnumerator(std::vector<SqlSubClause2*> terms) : terms_(std::move(terms)) {}
  void Reset() { next_ = 0; }
  // S_OK and the next term; S_FALSE and null when there is none.
  HRESULT Next(SqlSubClause2** term);

 private:
  std::vector<SqlSubClause2*> terms_;
  size_t next_ = 0;
};

// Walks the subqueries of a where clause (EXISTS nodes, IN lists over a query, scalar subqueries)
// in the order they stand, not those nested inside them: those belong to their own queries.
class OVIX_EXPORT SqlSubQueryEnumerator {
 public:
  explicit SqlSubQueryEnumerator(std::vector<SqlNode*> nodes) : nodes_(std::move(nodes)) {}
  void Reset() { next_ = 0; }
  HRESULT Next(SqlNode** node);

 private:
  std::vector<SqlNode*> nodes_;
  size_t next_ = 0;
};

// Kind 3. Owns its condition (the root). A caller that builds a where clause over a condition it
// does not own takes it back with DetachRoot before deleting the clause.
class OVIX_EXPORT SqlNodeWhere : public SqlNode {
 public:
  explicit SqlNodeWhere(SqlNode* root = nullptr);
  ~SqlNodeWhere() override;

  SqlNodeKind GetKind() const override { return SqlNodeKindWhere; }
  SqlNode* GetRoot() const { return root_.get(); }
  // Takes over a new condition (deleting the one it had) and registers its columns and parameters
  // anew; the column types and extraction marks start over.
  void SetRoot(SqlNode* root);
  SqlNode* DetachRoot();
  SqlSymbolTable* GetSymbolTable() { return &symbols_; }
  const SqlSymbolTable* GetSymbolTable() const { return &symbols_; }

  // True when the condition holds for the row whose values (one per column, in the symbol table's
  // column order) are given; false when it is false or unknown.
  bool Evaluate(const VARIANT* values, int32_t count);
  bool Evaluate(const Variant* values, int32_t count);
  // The condition over the values the symbol table holds.
  SqlTruth EvaluateTruth() const;

  // The whole clause marked answered (by a sort that read only rows that met it), or cleared with
  // every term's mark.
  void Extract() { extracted_ = true; }
  void UnExtract();
  // True when the clause or every one of its conjuncts was marked answered.
  bool IsExtracted() const;

  // The terms an index may answer, in the order they stand.
  std::unique_ptr<SqlSubClauseEnumerator> GetSubClauses();
  std::unique_ptr<SqlSubQueryEnumerator> GetSubQueries() const;
  // Whether a subquery names columns of a table other than its own (it depends on the outer row
  // and cannot be run ahead of the scan).
  bool HasCorrelatedSubquery() const;

  // Parameter `number` (1-based) of the clause: E_INVALIDARG when there is no such parameter,
  // DISP_E_TYPEMISMATCH for a value type a condition cannot hold.
  HRESULT SetParameterValue(int32_t number, const VARIANT& value);
  int32_t GetParameterCount() const { return symbols_.GetParameterCount(); }

  // The semantic check: SqlStatusOk, SqlStatusUntyped while column types are not all set, or the
  // failure (with its position and message in `check`).
  int32_t SemanticCheck(SqlCheck* check = nullptr) const;

  SqlValue Evaluate(const SqlSymbolTable& symbols) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;
  int32_t GetOperandCount() const override { return 1; }
  SqlNode* GetOperand(int32_t) const override { return root_.get(); }

 private:
  void Rebuild();
  std::unique_ptr<SqlNode> root_;
  SqlSymbolTable symbols_;
  // The conjuncts of the root (split at AND), each with its term when it is one.
  std::vector<SqlNode*> conjuncts_;
  std::vector<std::unique_ptr<SqlSubClause2>> terms_;
  std::vector<SqlSubClause2*> conjunctTerms_;
  bool extracted_ = false;
};

}  // namespace recordkitlib
