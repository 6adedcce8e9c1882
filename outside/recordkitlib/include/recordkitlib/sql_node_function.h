// Function calls: aggregates of select lists (MIN, MAX, COUNT, SUM, AVG) and the text, number and
// date functions of conditions and expressions.
#pragma once
#include <recordkitlib/sql_node.h>

#include <memory>

namespace recordkitlib {

// Parts of a date that EXTRACT takes.
enum SqlDatePart : int32_t {
  SqlDatePartYear = 1,
  SqlDatePartMonth = 2,
  SqlDatePartDay = 3,
  SqlDatePartHour = 4,
  SqlDatePartMinute = 5,
  SqlDatePartSecond = 6,
};

// Which ends TRIM cuts.
enum SqlTrimEnds : int32_t { SqlTrimBoth = 0, SqlTrimLeading = 1, SqlTrimTrailing = 2 };

// Kind 12: a function (SqlFunction code) with up to three operands: SUBSTRING (text, start,
// length), TRIM (text, character), POSITION (sought text, text), MOD and POWER and ROUND (two
// numbers), EXTRACT (date; the part apart), COUNT(*) (no operand, all-rows flag), the others one.
class OVIX_EXPORT SqlNodeFunction : public SqlNode {
 public:
  SqlNodeFunction(int32_t function, SqlNode* a = nullptr, SqlNode* b = nullptr,
                  SqlNode* c = nullptr);

  SqlNodeKind GetKind() const override { return SqlNodeKindFunction; }
  int32_t FunctionName() const { return function_; }
  bool IsAggregate() const { return function_ >= SqlFunctionMin && function_ <= SqlFunctionAvg; }
  // COUNT(*).
  bool IsAllRows() const { return allRows_; }
  void SetAllRows(bool allRows) { allRows_ = allRows; }
  int32_t GetDatePart() const { return datePart_; }
  void SetDatePart(int32_t part) { datePart_ = part; }
  int32_t GetTrimEnds() const { return trimEnds_; }
  void SetTrimEnds(int32_t ends) { trimEnds_ = ends; }
  // The first operand: the argument of an aggregate.
  SqlNode* GetArgument() const { return operands_[0].get(); }

  int32_t GetOperandCount() const override { return 3; }
  SqlNode* GetOperand(int32_t index) const override;

  SqlValue Evaluate(const SqlSymbolTable& symbols) const override;
  SqlType Check(const SqlSymbolTable& symbols, SqlCheck& check) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

  // The text name of a function code ("UPPER"); null when the dialect has no such function.
  static const wchar_t* NameOf(int32_t function);
  // The function of a name, without regard to case; SqlFunctionNone when there is none.
  static int32_t FromName(const std::wstring& name);

 private:
  int32_t function_;
  std::unique_ptr<SqlNode> operands_[3];
  bool allRows_ = false;
  int32_t datePart_ = 0;
  int32_t trimEnds_ = SqlTrimBoth;
};

}  // namespace recordkitlib
