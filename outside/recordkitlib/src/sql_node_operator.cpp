#include <recordkitlib/sql_node_operator.h>

#include <recordkitlib/sql_format_helper.h>
#include <recordkitlib/sql_node_leaf.h>
#include <recordkitlib/sql_parse.h>
#include <recordkitlib/sql_statement.h>

#include <platform/guarded.h>

#include <cmath>

namespace recordkitlib {

namespace {

const wchar_t* OperatorText(int32_t op) {
  switch (op) {
    case SqlOpEqual: return L"=";
    case SqlOpNotEqual: return L"<>";
    case SqlOpLess: return L"<";
    case SqlOpGreater: return L">";
    case SqlOpLessEqual: return L"<=";
    case SqlOpGreaterEqual: return L">=";
    case SqlOpLike: return L"LIKE";
    case SqlOpNotLike: return L"NOT LIKE";
    case SqlOpIn: return L"IN";
    case SqlOpNotIn: return L"NOT IN";
    case SqlOpBetween: return L"BETWEEN";
    case SqlOpNotBetween: return L"NOT BETWEEN";
    case SqlOpAnd: return L"AND";
    case SqlOpOr: return L"OR";
    case SqlOpNot: return L"NOT";
    case SqlOpAdd: return L"+";
    case SqlOpSubtract: return L"-";
    case SqlOpMultiply: return L"*";
    case SqlOpDivide: return L"/";
    case SqlOpConcat: return L"||";
    case SqlOpNegate: return L"-";
    default: return L"?";
  }
}

// Two operand types that a comparison may put side by side.
bool Comparable(SqlType a, SqlType b) {
  return a == SqlType::Unknown || b == SqlType::Unknown || a == b;
}

// The type of an operand that must be a value, failing the check for a condition or an opaque
// value (geometries and blobs are only tested for NULL).
SqlType ValueOperand(const SqlNode* node, const SqlSymbolTable& symbols, SqlCheck& check) {
  if (!node) return SqlType::Unknown;
  SqlType type = node->Check(symbols, check);
  if (type == SqlType::Boolean) {
    check.Fail(SqlStatusType, node->GetPosition(), L"a condition stands where a value is expected");
  } else if (type == SqlType::Opaque) {
    check.Fail(SqlStatusType, node->GetPosition(),
               L"a geometry or blob value can only be tested for NULL");
  }
  return type;
}

void ConditionOperand(const SqlNode* node, const SqlSymbolTable& symbols, SqlCheck& check) {
  if (!node) return;
  SqlType type = node->Check(symbols, check);
  if (type != SqlType::Boolean) {
    check.Fail(SqlStatusType, node->GetPosition(), L"a condition is expected here");
  }
}

SqlTruth Compare(int32_t op, const SqlValue& a, const SqlValue& b) {
  std::optional<int> order = SqlCompare(a, b);
  if (!order) return SqlTruth::Unknown;
  bool result = false;
  switch (op) {
    case SqlOpEqual: result = *order == 0; break;
    case SqlOpNotEqual: result = *order != 0; break;
    case SqlOpLess: result = *order < 0; break;
    case SqlOpGreater: result = *order > 0; break;
    case SqlOpLessEqual: result = *order <= 0; break;
    case SqlOpGreaterEqual: result = *order >= 0; break;
    default: return SqlTruth::Unknown;
  }
  return result ? SqlTruth::True : SqlTruth::False;
}

}  // namespace

SqlNode* SqlNodeBinary::GetOperand(int32_t index) const {
  return index == 0 ? left_.get() : index == 1 ? right_.get() : nullptr;
}

SqlTruth SqlNodeBoolean::EvaluateTruth(const SqlSymbolTable& symbols) const {
  switch (op_) {
    case SqlOpAnd: {
      SqlTruth a = SqlEvaluateTruth(left_.get(), symbols);
      if (a == SqlTruth::False) return a;
      return SqlAnd(a, SqlEvaluateTruth(right_.get(), symbols));
    }
    case SqlOpOr: {
      SqlTruth a = SqlEvaluateTruth(left_.get(), symbols);
      if (a == SqlTruth::True) return a;
      return SqlOr(a, SqlEvaluateTruth(right_.get(), symbols));
    }
    case SqlOpNot: return SqlNot(SqlEvaluateTruth(left_.get(), symbols));
    case SqlOpLike:
    case SqlOpNotLike: {
      if (!left_ || !right_) return SqlTruth::Unknown;
      SqlValue text = left_->Evaluate(symbols);
      SqlValue pattern = right_->Evaluate(symbols);
      if (text.GetType() != SqlValueType::Text || pattern.GetType() != SqlValueType::Text) {
        return SqlTruth::Unknown;
      }
      std::wstring_view t = text.GetText();
      std::wstring_view p = pattern.GetText();
      bool match = SqlParse::PatternMatch(t.data(), static_cast<int32_t>(t.size()), p.data(),
                                          static_cast<int32_t>(p.size()), true, escape_) != 0;
      return (match != (op_ == SqlOpNotLike)) ? SqlTruth::True : SqlTruth::False;
    }
    case SqlOpIn:
    case SqlOpNotIn: {
      if (!left_ || !right_) return SqlTruth::Unknown;
      SqlValue value = left_->Evaluate(symbols);
      SqlTruth found = SqlTruth::False;
      if (value.IsNull()) {
        found = SqlTruth::Unknown;
      } else {
        for (int32_t i = 0; i < right_->GetOperandCount() && found != SqlTruth::True; ++i) {
          const SqlNode* item = right_->GetOperand(i);
          if (!item) continue;
          found = SqlOr(found, Compare(SqlOpEqual, value, item->Evaluate(symbols)));
        }
      }
      return op_ == SqlOpIn ? found : SqlNot(found);
    }
    case SqlOpBetween:
    case SqlOpNotBetween: {
      if (!left_ || !right_ || right_->GetOperandCount() != 2) return SqlTruth::Unknown;
      SqlValue value = left_->Evaluate(symbols);
      const SqlNode* low = right_->GetOperand(0);
      const SqlNode* high = right_->GetOperand(1);
      if (!low || !high) return SqlTruth::Unknown;
      SqlTruth inside = SqlAnd(Compare(SqlOpGreaterEqual, value, low->Evaluate(symbols)),
                               Compare(SqlOpLessEqual, value, high->Evaluate(symbols)));
      return op_ == SqlOpBetween ? inside : SqlNot(inside);
    }
    default:
      if (!left_ || !right_) return SqlTruth::Unknown;
      return Compare(op_, left_->Evaluate(symbols), right_->Evaluate(symbols));
  }
}

SqlValue SqlNodeBoolean::Evaluate(const SqlSymbolTable& symbols) const {
  return SqlValue::Truth(EvaluateTruth(symbols));
}

SqlType SqlNodeBoolean::Check(const SqlSymbolTable& symbols, SqlCheck& check) const {
  switch (op_) {
    case SqlOpAnd:
    case SqlOpOr:
      ConditionOperand(left_.get(), symbols, check);
      ConditionOperand(right_.get(), symbols, check);
      break;
    case SqlOpNot: ConditionOperand(left_.get(), symbols, check); break;
    case SqlOpLike:
    case SqlOpNotLike: {
      SqlType a = ValueOperand(left_.get(), symbols, check);
      SqlType b = ValueOperand(right_.get(), symbols, check);
      if ((a != SqlType::Unknown && a != SqlType::Text) ||
          (b != SqlType::Unknown && b != SqlType::Text)) {
        check.Fail(SqlStatusType, GetPosition(), L"LIKE compares texts");
      }
      break;
    }
    case SqlOpIn:
    case SqlOpNotIn:
    case SqlOpBetween:
    case SqlOpNotBetween: {
      SqlType a = ValueOperand(left_.get(), symbols, check);
      if (!right_) break;
      for (int32_t i = 0; i < right_->GetOperandCount(); ++i) {
        const SqlNode* item = right_->GetOperand(i);
        SqlType b = ValueOperand(item, symbols, check);
        if (!Comparable(a, b)) {
          check.Fail(SqlStatusType, item ? item->GetPosition() : GetPosition(),
                     L"values of different types are compared");
        }
      }
      break;
    }
    default: {
      SqlType a = ValueOperand(left_.get(), symbols, check);
      SqlType b = ValueOperand(right_.get(), symbols, check);
      if (!Comparable(a, b)) {
        check.Fail(SqlStatusType, GetPosition(), L"values of different types are compared");
      }
      break;
    }
  }
  return SqlType::Boolean;
}

int32_t SqlNodeBoolean::GetPrecedence() const {
  switch (op_) {
    case SqlOpOr: return SqlPrecedenceOr;
    case SqlOpAnd: return SqlPrecedenceAnd;
    case SqlOpNot: return SqlPrecedenceNot;
    default: return SqlPrecedencePredicate;
  }
}

void SqlNodeBoolean::Format(SqlFormatHelper& helper, std::wstring& text) const {
  int32_t precedence = GetPrecedence();
  if (op_ == SqlOpNot) {
    text += L"NOT ";
    helper.AppendOperand(left_.get(), precedence, false, text);
    return;
  }
  bool logical = op_ == SqlOpAnd || op_ == SqlOpOr;
  helper.AppendOperand(left_.get(), precedence, !logical, text);
  text += L' ';
  text += OperatorText(op_);
  text += L' ';
  if (op_ == SqlOpBetween || op_ == SqlOpNotBetween) {
    if (right_ && right_->GetOperandCount() == 2) {
      helper.AppendOperand(right_->GetOperand(0), precedence, true, text);
      text += L" AND ";
      helper.AppendOperand(right_->GetOperand(1), precedence, true, text);
    }
    return;
  }
  if (op_ == SqlOpIn || op_ == SqlOpNotIn) {
    helper.Append(right_.get(), text);
    return;
  }
  helper.AppendOperand(right_.get(), precedence, true, text);
  if (escape_ && (op_ == SqlOpLike || op_ == SqlOpNotLike)) {
    text += L" ESCAPE ";
    SqlFormatHelper::AppendText(std::wstring(1, escape_), text);
  }
}

SqlNodeNullTest::SqlNodeNullTest(int32_t op, SqlNode* operand)
    : SqlNodeBinary(op, operand, SqlNodeLiteral::Null()) {}

SqlValue SqlNodeNullTest::Evaluate(const SqlSymbolTable& symbols) const {
  bool isNull = !left_ || left_->Evaluate(symbols).IsNull();
  return SqlValue::Truth((isNull == (op_ == SqlOpIs)) ? SqlTruth::True : SqlTruth::False);
}

SqlType SqlNodeNullTest::Check(const SqlSymbolTable& symbols, SqlCheck& check) const {
  if (left_ && left_->Check(symbols, check) == SqlType::Boolean) {
    check.Fail(SqlStatusType, left_->GetPosition(), L"a condition is tested for NULL");
  }
  return SqlType::Boolean;
}

void SqlNodeNullTest::Format(SqlFormatHelper& helper, std::wstring& text) const {
  helper.AppendOperand(left_.get(), SqlPrecedencePredicate, true, text);
  text += op_ == SqlOpIs ? L" IS NULL" : L" IS NOT NULL";
}

SqlValue SqlNodeArithmetic::Evaluate(const SqlSymbolTable& symbols) const {
  if (!left_) return SqlValue();
  SqlValue a = left_->Evaluate(symbols);
  if (op_ == SqlOpNegate) {
    return a.GetType() == SqlValueType::Number ? SqlValue::Number(-a.GetNumber()) : SqlValue();
  }
  if (!right_) return SqlValue();
  SqlValue b = right_->Evaluate(symbols);
  if (op_ == SqlOpConcat) {
    if (a.GetType() != SqlValueType::Text || b.GetType() != SqlValueType::Text) return SqlValue();
    return SqlValue::Text(std::wstring(a.GetText()).append(b.GetText()));
  }
  if (a.GetType() != SqlValueType::Number || b.GetType() != SqlValueType::Number) return SqlValue();
  double x = a.GetNumber(), y = b.GetNumber();
  switch (op_) {
    case SqlOpAdd: return SqlValue::Number(x + y);
    case SqlOpSubtract: return SqlValue::Number(x - y);
    case SqlOpMultiply: return SqlValue::Number(x * y);
    // Division by zero has no value: NULL, as for any other operation without a result.
    case SqlOpDivide: return y == 0 ? SqlValue() : SqlValue::Number(x / y);
    default: return SqlValue();
  }
}

SqlType SqlNodeArithmetic::Check(const SqlSymbolTable& symbols, SqlCheck& check) const {
  SqlType want = op_ == SqlOpConcat ? SqlType::Text : SqlType::Number;
  for (const SqlNode* operand : {left_.get(), right_.get()}) {
    if (!operand) continue;
    SqlType type = ValueOperand(operand, symbols, check);
    if (type != SqlType::Unknown && type != want) {
      check.Fail(SqlStatusType, operand->GetPosition(),
                 want == SqlType::Text ? L"|| joins texts" : L"arithmetic takes numbers");
    }
  }
  return want;
}

int32_t SqlNodeArithmetic::GetPrecedence() const {
  switch (op_) {
    case SqlOpMultiply:
    case SqlOpDivide: return SqlPrecedenceMultiplicative;
    case SqlOpNegate: return SqlPrecedenceUnary;
    default: return SqlPrecedenceAdditive;
  }
}

void SqlNodeArithmetic::Format(SqlFormatHelper& helper, std::wstring& text) const {
  int32_t precedence = GetPrecedence();
  if (op_ == SqlOpNegate) {
    text += L"- ";
    helper.AppendOperand(left_.get(), precedence, false, text);
    return;
  }
  helper.AppendOperand(left_.get(), precedence, false, text);
  text += L' ';
  text += OperatorText(op_);
  text += L' ';
  helper.AppendOperand(right_.get(), precedence, true, text);
}

SqlNodeValues::SqlNodeValues() = default;
SqlNodeValues::~SqlNodeValues() = default;

SqlNode* SqlNodeValues::GetOperand(int32_t index) const {
  return index >= 0 && index < GetOperandCount() ? items_[static_cast<size_t>(index)].get()
                                                 : nullptr;
}

void SqlNodeValues::SetQuery(SqlSelectStatement* query) { query_.reset(query); }

HRESULT SqlNodeValues::InsertValue(const VARIANT& value) {
  return Guarded([&] {
    SqlValue converted = SqlValue::FromVariant(value);
    std::unique_ptr<SqlNodeLiteral> literal;
    switch (converted.GetType()) {
      case SqlValueType::Null: literal.reset(SqlNodeLiteral::Null()); break;
      case SqlValueType::Number:
      case SqlValueType::Boolean:
        literal.reset(SqlNodeLiteral::Number(converted.GetNumber()));
        break;
      case SqlValueType::Date: literal.reset(SqlNodeLiteral::Date(converted.GetNumber())); break;
      case SqlValueType::Text:
        literal.reset(SqlNodeLiteral::Text(std::wstring(converted.GetText())));
        break;
      case SqlValueType::Opaque: return DISP_E_TYPEMISMATCH;
    }
    items_.push_back(std::move(literal));
    return S_OK;
  });
}

void SqlNodeValues::ClearValues() {
  if (query_) items_.clear();
}

SqlValue SqlNodeValues::Evaluate(const SqlSymbolTable&) const { return SqlValue(); }

SqlType SqlNodeValues::Check(const SqlSymbolTable&, SqlCheck&) const { return SqlType::Unknown; }

void SqlNodeValues::Format(SqlFormatHelper& helper, std::wstring& text) const {
  text += L'(';
  if (query_) {
    query_->Format(helper, text);
  } else {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (i) text += L", ";
      helper.AppendOperand(items_[i].get(), SqlPrecedencePredicate, true, text);
    }
  }
  text += L')';
}

}  // namespace recordkitlib
