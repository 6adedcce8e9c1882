#include <recordkitlib/sql_node_leaf.h>

#include <recordkitlib/sql_format_helper.h>
#include <recordkitlib/sql_symbol_table.h>

#include <platform/guarded.h>

namespace recordkitlib {

namespace {

SqlType TypeOfValue(const SqlValue& value) {
  switch (value.GetType()) {
    case SqlValueType::Number: return SqlType::Number;
    case SqlValueType::Text: return SqlType::Text;
    case SqlValueType::Date: return SqlType::Date;
    case SqlValueType::Boolean: return SqlType::Boolean;
    case SqlValueType::Opaque: return SqlType::Opaque;
    case SqlValueType::Null: break;
  }
  return SqlType::Unknown;
}

}  // namespace

SqlNodeLiteral* SqlNodeLiteral::Text(std::wstring text) {
  return new SqlNodeLiteral(SqlNodeKindString, SqlValue::Text(std::move(text)));
}
SqlNodeLiteral* SqlNodeLiteral::Number(double number) {
  return new SqlNodeLiteral(SqlNodeKindNumber, SqlValue::Number(number));
}
SqlNodeLiteral* SqlNodeLiteral::Date(double date) {
  return new SqlNodeLiteral(SqlNodeKindDate, SqlValue::Date(date));
}
SqlNodeLiteral* SqlNodeLiteral::Null() { return new SqlNodeLiteral(SqlNodeKindNull, SqlValue()); }

SqlValue SqlNodeLiteral::Evaluate(const SqlSymbolTable&) const {
  // A text literal is viewed, not copied, for every row: the tree outlives the evaluation.
  return value_.GetType() == SqlValueType::Text ? SqlValue::TextView(value_.GetText()) : value_;
}

SqlType SqlNodeLiteral::Check(const SqlSymbolTable&, SqlCheck&) const {
  return TypeOfValue(value_);
}

void SqlNodeLiteral::Format(SqlFormatHelper&, std::wstring& text) const {
  switch (kind_) {
    case SqlNodeKindString: SqlFormatHelper::AppendText(value_.GetText(), text); break;
    case SqlNodeKindNumber: SqlFormatHelper::AppendNumber(value_.GetNumber(), text); break;
    case SqlNodeKindDate: SqlFormatHelper::AppendDate(value_.GetNumber(), text); break;
    default: text += L"NULL"; break;
  }
}

std::wstring SqlNodeColumn::GetQualifiedName() const {
  return qualifier_.empty() ? name_ : qualifier_ + L"." + name_;
}

SqlValue SqlNodeColumn::Evaluate(const SqlSymbolTable& symbols) const {
  return symbols.GetColumnValue(this);
}

SqlType SqlNodeColumn::Check(const SqlSymbolTable& symbols, SqlCheck& check) const {
  if (IsAllColumns()) {
    check.Fail(SqlStatusUsage, GetPosition(), L"\"*\" stands only in a select list");
    return SqlType::Unknown;
  }
  int32_t index = symbols.GetColumnIndex(this);
  if (index < 0 || !symbols.AreTypesSet() || symbols.IsTypeCheckDeferred()) {
    check.untyped = true;
    return SqlType::Unknown;
  }
  switch (symbols.GetColumnType(index)) {
    case DataTypeNumber: return SqlType::Number;
    case DataTypeDate: return SqlType::Date;
    case DataTypeText: return SqlType::Text;
    case DataTypeOpaque: return SqlType::Opaque;
    default: return SqlType::Unknown;
  }
}

void SqlNodeColumn::Format(SqlFormatHelper& helper, std::wstring& text) const {
  if (helper.IsSubFieldForm()) {
    text += GetQualifiedName();
    return;
  }
  // The qualifier's parts and the name each on its own, so that a delimited name keeps its dots.
  if (!qualifier_.empty()) {
    SqlFormatHelper::AppendQualifiedName(qualifier_, text);
    text += L'.';
  }
  if (IsAllColumns()) {
    text += L'*';
  } else {
    SqlFormatHelper::AppendName(name_, text);
  }
}

HRESULT SqlNodeParameter::SetValue(const VARIANT& value) {
  return Guarded([&] {
    SqlValue converted = SqlValue::FromVariant(value);
    if (converted.GetType() == SqlValueType::Opaque) return DISP_E_TYPEMISMATCH;
    value_ = std::move(converted);
    bound_ = true;
    return S_OK;
  });
}

SqlValue SqlNodeParameter::Evaluate(const SqlSymbolTable&) const { return value_; }

SqlType SqlNodeParameter::Check(const SqlSymbolTable&, SqlCheck&) const {
  return TypeOfValue(value_);
}

void SqlNodeParameter::Format(SqlFormatHelper&, std::wstring& text) const { text += L'?'; }

}  // namespace recordkitlib
