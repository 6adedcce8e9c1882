#include <recordkitlib/sql_node_where.h>

#include <recordkitlib/sql_format_helper.h>
#include <recordkitlib/sql_node_function.h>
#include <recordkitlib/sql_node_leaf.h>
#include <recordkitlib/sql_node_operator.h>
#include <recordkitlib/sql_node_subquery.h>
#include <recordkitlib/sql_predicates.h>
#include <recordkitlib/sql_statement.h>
#include <zyqcore/variant.h>

#include <platform/guarded.h>

#include <algorithm>
#include <cwctype>

namespace recordkitlib {

namespace {

// A node whose value is fixed before the scan: a literal, a bound parameter, a subquery's result.
bool IsConstant(const SqlNode* node) {
  if (!node) return false;
  switch (node->GetKind()) {
    case SqlNodeKindString:
    case SqlNodeKindNumber:
    case SqlNodeKindDate: return true;
    case SqlNodeKindParameter: {
      const auto* parameter = static_cast<const SqlNodeParameter*>(node);
      return parameter->IsBound() && !parameter->GetValue().IsNull();
    }
    case SqlNodeKindScalarSubquery: {
      const auto* scalar = static_cast<const SqlNodeScalarSubquery*>(node);
      return scalar->HasValue() && !scalar->GetValue().IsNull();
    }
    default: return false;  // NULL among the values is left to the scan's three-valued logic
  }
}

// The field of a term's side: a column, or LOWER or UPPER of a column.
SqlNodeColumn* FieldOf(SqlNode* node, SqlNodeFunction** function) {
  *function = nullptr;
  if (!node) return nullptr;
  if (node->GetKind() == SqlNodeKindColumn) {
    auto* column = static_cast<SqlNodeColumn*>(node);
    return column->IsAllColumns() ? nullptr : column;
  }
  if (node->GetKind() != SqlNodeKindFunction) return nullptr;
  auto* call = static_cast<SqlNodeFunction*>(node);
  if (call->FunctionName() != SqlFunctionLower && call->FunctionName() != SqlFunctionUpper) {
    return nullptr;
  }
  SqlNode* argument = call->GetArgument();
  if (!argument || argument->GetKind() != SqlNodeKindColumn) return nullptr;
  *function = call;
  return static_cast<SqlNodeColumn*>(argument);
}

bool IsTermOperator(int32_t op) {
  return op == SqlOpEqual || (op >= SqlOpNotEqual && op <= SqlOpLike) ||
         (op >= SqlOpIn && op <= SqlOpNotBetween);
}

void SplitConjuncts(SqlNode* node, std::vector<SqlNode*>& out) {
  std::vector<SqlNode*> stack{node};
  while (!stack.empty()) {
    SqlNode* current = stack.back();
    stack.pop_back();
    if (!current) continue;
    if (current->GetKind() == SqlNodeKindBoolean && current->GetOperator() == SqlOpAnd) {
      auto* binary = static_cast<SqlNodeBoolean*>(current);
      stack.push_back(binary->GetRight());
      stack.push_back(binary->GetLeft());
    } else {
      out.push_back(current);
    }
  }
}

bool SameNameNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towupper(static_cast<wint_t>(x)) == std::towupper(static_cast<wint_t>(y));
         });
}

}  // namespace

SqlSubClause2::SqlSubClause2(SqlNodeWhere* where, SqlNodeBoolean* node)
    : where_(where), node_(node) {
  column_ = FieldOf(node->GetLeft(), &function_);
  if (!column_ && node->IsComparison()) {
    column_ = FieldOf(node->GetRight(), &function_);
    fieldOnRight_ = column_ != nullptr;
  }
}

bool SqlSubClause2::ValuesFit() const {
  int32_t op = node_->GetOperator();
  if (op == SqlOpIn || op == SqlOpNotIn || op == SqlOpBetween || op == SqlOpNotBetween) {
    const SqlNode* list = node_->GetRight();
    if (!list || list->GetKind() != SqlNodeKindValues) return false;
    int32_t count = list->GetOperandCount();
    if ((op == SqlOpBetween || op == SqlOpNotBetween) && count != 2) return false;
    if (count == 0) return false;
    for (int32_t i = 0; i < count; ++i) {
      if (!IsConstant(list->GetOperand(i))) return false;
    }
    return true;
  }
  const SqlNode* value = fieldOnRight_ ? node_->GetLeft() : node_->GetRight();
  if (!IsConstant(value)) return false;
  if (op == SqlOpLike) {
    // Index searches match patterns with letter case and without escape character.
    return node_->GetEscape() == 0 &&
           value->Evaluate(*where_->GetSymbolTable()).GetType() == SqlValueType::Text;
  }
  return true;
}

bool SqlSubClause2::CanExtract() const { return column_ && ValuesFit(); }

int32_t SqlSubClause2::GetFunctionName() const {
  return function_ ? function_->FunctionName() : SqlFunctionNone;
}

std::wstring SqlSubClause2::GetFieldName() const {
  return column_ ? column_->GetName() : std::wstring();
}

HRESULT SqlSubClause2::GetValues(std::vector<Variant>* values) const {
  if (!values) return E_POINTER;
  values->clear();
  HRESULT hr = Guarded([&] {
    std::vector<const SqlNode*> nodes;
    int32_t op = node_->GetOperator();
    if (op == SqlOpIn || op == SqlOpNotIn || op == SqlOpBetween || op == SqlOpNotBetween) {
      const SqlNode* list = node_->GetRight();
      for (int32_t i = 0; list && i < list->GetOperandCount(); ++i)
        nodes.push_back(list->GetOperand(i));
    } else {
      nodes.push_back(fieldOnRight_ ? node_->GetLeft() : node_->GetRight());
    }
    for (const SqlNode* node : nodes) {
      if (!node) continue;
      // The slot first, so that a value made is always owned.
      values->emplace_back();
      HRESULT made = node->Evaluate(*where_->GetSymbolTable()).ToVariant(&values->back(), true);
      if (FAILED(made)) return made;
    }
    return S_OK;
  });
  // A failure hands out no values.
  if (FAILED(hr)) values->clear();
  return hr;
}

int32_t SqlSubClause2::GetClauseType() const {
  if (!column_) return 0;
  switch (node_->GetOperator()) {
    case SqlOpEqual: return ovixSQLPredicateEQ;
    case SqlOpNotEqual: return ovixSQLPredicateNotEQ;
    case SqlOpLess: return fieldOnRight_ ? ovixSQLPredicateGT : ovixSQLPredicateLT;
    case SqlOpGreater: return fieldOnRight_ ? ovixSQLPredicateLT : ovixSQLPredicateGT;
    case SqlOpLessEqual: return fieldOnRight_ ? ovixSQLPredicateGE : ovixSQLPredicateLE;
    case SqlOpGreaterEqual: return fieldOnRight_ ? ovixSQLPredicateLE : ovixSQLPredicateGE;
    case SqlOpBetween: return ovixSQLPredicateBetween;
    case SqlOpNotBetween: return ovixSQLPredicateNotBetween;
    case SqlOpIn: return ovixSQLPredicateIN;
    case SqlOpNotIn: return ovixSQLPredicateNotIN;
    case SqlOpLike: return ovixSQLPredicateLIKE;
    default: return 0;
  }
}

HRESULT SqlSubClauseEnumerator::Next(SqlSubClause2** term) {
  if (!term) return E_POINTER;
  if (next_ >= terms_.size()) {
    *term = nullptr;
    return S_FALSE;
  }
  *term = terms_[next_++];
  return S_OK;
}

HRESULT SqlSubQueryEnumerator::Next(SqlNode** node) {
  if (!node) return E_POINTER;
  if (next_ >= nodes_.size()) {
    *node = nullptr;
    return S_FALSE;
  }
  *node = nodes_[next_++];
  return S_OK;
}

SqlNodeWhere::SqlNodeWhere(SqlNode* root) : root_(root) { Rebuild(); }
SqlNodeWhere::~SqlNodeWhere() = default;

void SqlNodeWhere::SetRoot(SqlNode* root) {
  root_.reset(root);
  Rebuild();
}

SqlNode* SqlNodeWhere::DetachRoot() {
  SqlNode* root = root_.release();
  Rebuild();
  return root;
}

void SqlNodeWhere::Rebuild() {
  symbols_.Clear();
  conjuncts_.clear();
  terms_.clear();
  conjunctTerms_.clear();
  extracted_ = false;
  if (root_) root_->AddColumnsTo(symbols_);
  // Every parameter of the clause's text, those of its subqueries too, so that the n-th "?" of
  // the text is parameter n. Numbered in text order by the parser; nodes a caller made keep the
  // order of the walk.
  std::vector<SqlNodeParameter*> parameters;
  SqlWalkWithSubqueries(root_.get(), [&](SqlNode* node) {
    if (node->GetKind() == SqlNodeKindParameter) {
      parameters.push_back(static_cast<SqlNodeParameter*>(node));
    }
  });
  std::stable_sort(parameters.begin(), parameters.end(),
                   [](const SqlNodeParameter* a, const SqlNodeParameter* b) {
                     return a->GetNumber() < b->GetNumber();
                   });
  for (SqlNodeParameter* parameter : parameters) symbols_.AddParameter(parameter);
  SplitConjuncts(root_.get(), conjuncts_);
  for (SqlNode* conjunct : conjuncts_) {
    SqlSubClause2* term = nullptr;
    if (conjunct->GetKind() == SqlNodeKindBoolean && IsTermOperator(conjunct->GetOperator())) {
      auto candidate =
          std::make_unique<SqlSubClause2>(this, static_cast<SqlNodeBoolean*>(conjunct));
      if (candidate->GetColumn()) {
        terms_.push_back(std::move(candidate));
        term = terms_.back().get();
      }
    }
    conjunctTerms_.push_back(term);
  }
}

bool SqlNodeWhere::Evaluate(const VARIANT* values, int32_t count) {
  symbols_.SetColumnValues(values, count);
  return EvaluateTruth() == SqlTruth::True;
}

bool SqlNodeWhere::Evaluate(const Variant* values, int32_t count) {
  symbols_.SetColumnValues(values, count);
  return EvaluateTruth() == SqlTruth::True;
}

SqlTruth SqlNodeWhere::EvaluateTruth() const {
  if (extracted_ || !root_) return SqlTruth::True;
  bool anyExtracted = false;
  for (const SqlSubClause2* term : conjunctTerms_) anyExtracted |= term && term->IsExtracted();
  if (!anyExtracted) return SqlEvaluateTruth(root_.get(), symbols_);
  SqlTruth result = SqlTruth::True;
  for (size_t i = 0; i < conjuncts_.size() && result != SqlTruth::False; ++i) {
    if (conjunctTerms_[i] && conjunctTerms_[i]->IsExtracted()) continue;
    result = SqlAnd(result, SqlEvaluateTruth(conjuncts_[i], symbols_));
  }
  return result;
}

SqlValue SqlNodeWhere::Evaluate(const SqlSymbolTable&) const {
  return SqlValue::Truth(EvaluateTruth());
}

void SqlNodeWhere::UnExtract() {
  extracted_ = false;
  for (auto& term : terms_) term->UnExtract();
}

bool SqlNodeWhere::IsExtracted() const {
  if (extracted_) return true;
  if (conjuncts_.empty()) return false;
  for (const SqlSubClause2* term : conjunctTerms_) {
    if (!term || !term->IsExtracted()) return false;
  }
  return true;
}

std::unique_ptr<SqlSubClauseEnumerator> SqlNodeWhere::GetSubClauses() {
  std::vector<SqlSubClause2*> terms;
  for (auto& term : terms_) terms.push_back(term.get());
  return std::make_unique<SqlSubClauseEnumerator>(std::move(terms));
}

std::unique_ptr<SqlSubQueryEnumerator> SqlNodeWhere::GetSubQueries() const {
  std::vector<SqlNode*> nodes;
  SqlWalk(root_.get(), [&](SqlNode* node) {
    if (SqlSubqueryOf(node)) nodes.push_back(node);
  });
  return std::make_unique<SqlSubQueryEnumerator>(std::move(nodes));
}

bool SqlNodeWhere::HasCorrelatedSubquery() const {
  auto subqueries = GetSubQueries();
  SqlNode* node = nullptr;
  while (subqueries->Next(&node) == S_OK) {
    SqlSelectStatement* query = SqlSubqueryOf(node);
    SqlNodeWhere* inner = query ? query->GetWhereClause() : nullptr;
    if (!inner) continue;
    std::vector<std::wstring> qualifiers;
    inner->GetSymbolTable()->GetColumnQualifiers(&qualifiers);
    for (const std::wstring& qualifier : qualifiers) {
      if (!qualifier.empty() && !SameNameNoCase(qualifier, query->GetTableName())) return true;
    }
  }
  return false;
}

HRESULT SqlNodeWhere::SetParameterValue(int32_t number, const VARIANT& value) {
  SqlNodeParameter* parameter = symbols_.GetParameter(number - 1);
  if (!parameter) return E_INVALIDARG;
  return parameter->SetValue(value);
}

int32_t SqlNodeWhere::SemanticCheck(SqlCheck* check) const {
  SqlCheck local;
  SqlCheck& result = check ? *check : local;
  if (root_ && root_->Check(symbols_, result) != SqlType::Boolean) {
    result.Fail(SqlStatusType, root_->GetPosition(), L"the where clause is not a condition");
  }
  if (result.status != SqlStatusOk) return result.status;
  return result.untyped ? SqlStatusUntyped : SqlStatusOk;
}

void SqlNodeWhere::Format(SqlFormatHelper& helper, std::wstring& text) const {
  helper.Append(root_.get(), text);
}

}  // namespace recordkitlib
