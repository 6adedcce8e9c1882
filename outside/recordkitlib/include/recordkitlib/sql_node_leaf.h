// Leaves of the parse tree: literals (text, number, date, NULL), columns and parameters.
#pragma once
#include <recordkitlib/sql_node.h>

#include <string>

namespace recordkitlib {

// A literal: kind 17 text, 18 number, 19 date (VT_DATE scale), 20 NULL.
class OVIX_EXPORT SqlNodeLiteral : public SqlNode {
 public:
  static SqlNodeLiteral* Text(std::wstring text);
  static SqlNodeLiteral* Number(double number);
  static SqlNodeLiteral* Date(double date);
  static SqlNodeLiteral* Null();

  SqlNodeKind GetKind() const override { return kind_; }
  const SqlValue& GetValue() const { return value_; }
  std::wstring GetText() const { return std::wstring(value_.GetText()); }
  double GetNumber() const { return value_.GetNumber(); }

  SqlValue Evaluate(const SqlSymbolTable& symbols) const override;
  SqlType Check(const SqlSymbolTable& symbols, SqlCheck& check) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  SqlNodeLiteral(SqlNodeKind kind, SqlValue value) : kind_(kind), value_(std::move(value)) {}
  SqlNodeKind kind_;
  SqlValue value_;
};

// A column: its name ("*" for all columns) and its table qualifier (empty when unqualified; the
// parts before the name joined by dots).
class OVIX_EXPORT SqlNodeColumn : public SqlNode {
 public:
  SqlNodeColumn(std::wstring qualifier, std::wstring name)
      : qualifier_(std::move(qualifier)), name_(std::move(name)) {}

  SqlNodeKind GetKind() const override { return SqlNodeKindColumn; }
  const std::wstring& GetName() const { return name_; }
  const std::wstring& GetQualifier() const { return qualifier_; }
  // The qualifier, a dot and the name; the name alone without qualifier.
  std::wstring GetQualifiedName() const;
  bool IsAllColumns() const { return name_ == L"*"; }
  // The data type code a caller wrote into the node (DataType); DataTypeNone until then.
  int32_t GetDataType() const { return dataType_; }
  void SetDataType(int32_t type) { dataType_ = type; }
  // The position a symbol table gave the column, remembered with the table's generation so that
  // evaluation finds it without a lookup (SqlSymbolTable only).
  void SetSlot(uint64_t generation, int32_t slot) const {
    slotGeneration_ = generation;
    slot_ = slot;
  }
  int32_t GetSlot(uint64_t generation) const { return slotGeneration_ == generation ? slot_ : -1; }

  SqlValue Evaluate(const SqlSymbolTable& symbols) const override;
  SqlType Check(const SqlSymbolTable& symbols, SqlCheck& check) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  std::wstring qualifier_;
  std::wstring name_;
  int32_t dataType_ = DataTypeNone;
  mutable uint64_t slotGeneration_ = 0;
  mutable int32_t slot_ = -1;
};

// A parameter "?": a value bound by number before evaluation (1, 2, ... in the order the
// parameters stand in the text); NULL until bound.
class OVIX_EXPORT SqlNodeParameter : public SqlNode {
 public:
  explicit SqlNodeParameter(int32_t number = 0) : number_(number) {}

  SqlNodeKind GetKind() const override { return SqlNodeKindParameter; }
  int32_t GetNumber() const { return number_; }
  void SetNumber(int32_t number) { number_ = number; }
  // Binds a value (numbers, dates, texts, NULL); other types give DISP_E_TYPEMISMATCH.
  HRESULT SetValue(const VARIANT& value);
  void Unset() {
    value_ = SqlValue();
    bound_ = false;
  }
  bool IsBound() const { return bound_; }
  const SqlValue& GetValue() const { return value_; }

  SqlValue Evaluate(const SqlSymbolTable& symbols) const override;
  SqlType Check(const SqlSymbolTable& symbols, SqlCheck& check) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  int32_t number_;
  SqlValue value_;
  bool bound_ = false;
};

}  // namespace recordkitlib
