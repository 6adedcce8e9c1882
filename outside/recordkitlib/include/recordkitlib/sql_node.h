// The parse tree of the SQL parser: the node base, node kinds, operator and function codes, the
// data type codes of columns and the statuses of parsing and checking.
#pragma once
#include <platform/api.h>
#include <recordkitlib/sql_value.h>

#include <cstdint>
#include <functional>
#include <string>

namespace recordkitlib {

class SqlFormatHelper;
class SqlSymbolTable;

// Statuses of parsing and of the semantic check. Ok and Untyped are success: Untyped says that
// some column has no type yet, so that its comparisons could not be checked.
enum SqlStatus : int32_t {
  SqlStatusOk = 0,
  SqlStatusSyntax = 1,      // the text does not follow the grammar
  SqlStatusType = 2,        // operands of incompatible types
  SqlStatusUsage = 3,       // a construct where it is not allowed (an aggregate in a condition)
  SqlStatusTooComplex = 4,  // nested deeper than the parser follows
  SqlStatusNoMemory = 5,
  SqlStatusUntyped = 8,
};

// The node kinds.
enum SqlNodeKind : int32_t {
  SqlNodeKindSelectList = 1,
  SqlNodeKindTables = 2,
  SqlNodeKindWhere = 3,
  SqlNodeKindBoolean = 4,          // comparisons, LIKE, IN, BETWEEN, AND, OR, NOT
  SqlNodeKindNullTest = 5,         // IS [NOT] NULL
  SqlNodeKindExists = 6,           // EXISTS (query)
  SqlNodeKindArithmetic = 7,       // + - * / || and unary minus
  SqlNodeKindOrderBy = 8,          // one ORDER BY item
  SqlNodeKindValues = 9,           // a list of operands; the list of IN (query)
  SqlNodeKindScalarSubquery = 10,  // (query) as a value
  SqlNodeKindParameter = 11,       // ?
  SqlNodeKindFunction = 12,
  SqlNodeKindColumn = 13,
  SqlNodeKindColumnDefinition = 14,
  SqlNodeKindString = 17,
  SqlNodeKindNumber = 18,
  SqlNodeKindDate = 19,
  SqlNodeKindNull = 20,
};

// Operator codes of Boolean, null-test and arithmetic nodes.
enum SqlOperator : int32_t {
  SqlOpNone = 0,
  SqlOpIs = 1,  // IS NULL
  SqlOpIsNot = 2,
  SqlOpAdd = 3,
  SqlOpSubtract = 4,
  SqlOpMultiply = 5,
  SqlOpDivide = 6,
  SqlOpConcat = 7,
  SqlOpNegate = 8,
  SqlOpEqual = 14,
  SqlOpAnd = 15,
  SqlOpOr = 16,
  SqlOpNot = 17,
  SqlOpNotEqual = 18,
  SqlOpLess = 19,
  SqlOpGreater = 20,
  SqlOpLessEqual = 21,
  SqlOpGreaterEqual = 22,
  SqlOpLike = 23,
  SqlOpNotLike = 24,
  SqlOpIn = 25,
  SqlOpNotIn = 26,
  SqlOpBetween = 27,
  SqlOpNotBetween = 28,
};

// Function codes: the numbers of the SQL function names that the dialect answers go by.
enum SqlFunction : int32_t {
  SqlFunctionNone = 0,
  SqlFunctionMin = 1,
  SqlFunctionMax = 2,
  SqlFunctionCount = 3,
  SqlFunctionSum = 4,
  SqlFunctionAvg = 5,
  SqlFunctionConcat = 8,
  SqlFunctionLower = 10,
  SqlFunctionSubstring = 12,
  SqlFunctionUpper = 14,
  SqlFunctionTrim = 19,
  SqlFunctionAbs = 20,
  SqlFunctionCeiling = 24,
  SqlFunctionFloor = 26,
  SqlFunctionMod = 29,
  SqlFunctionSign = 30,
  SqlFunctionPower = 34,
  SqlFunctionRound = 35,
  SqlFunctionTruncate = 36,
  SqlFunctionExtract = 41,
  SqlFunctionCharLength = 43,
  SqlFunctionPosition = 45,
  SqlFunctionCurrentDate = 46,
};

// Data type codes of columns, set by the callers that bind columns to fields.
enum DataType : int32_t {
  DataTypeNone = 0,
  DataTypeNumber = 1,
  DataTypeDate = 2,
  DataTypeText = 3,
  DataTypeOpaque = 5,
};

// The type an expression has for the semantic check.
enum class SqlType : uint8_t { Unknown, Number, Text, Date, Boolean, Opaque };

// The first failure the semantic check met, with the position in the text of the node at fault.
struct SqlCheck {
  int32_t status = SqlStatusOk;
  int32_t position = -1;
  std::wstring message;
  bool untyped = false;  // a column without type was met
  void Fail(int32_t failure, int32_t at, const std::wstring& text) {
    if (status != SqlStatusOk) return;
    status = failure;
    position = at;
    message = text;
  }
};

// Binding strength of a node in text, for the parentheses the formatter writes.
enum SqlPrecedence : int32_t {
  SqlPrecedenceOr = 1,
  SqlPrecedenceAnd = 2,
  SqlPrecedenceNot = 3,
  SqlPrecedencePredicate = 4,
  SqlPrecedenceAdditive = 5,
  SqlPrecedenceMultiplicative = 6,
  SqlPrecedenceUnary = 7,
  SqlPrecedencePrimary = 8,
};

class OVIX_EXPORT SqlNode {
 public:
  SqlNode() = default;
  SqlNode(const SqlNode&) = delete;
  SqlNode& operator=(const SqlNode&) = delete;
  virtual ~SqlNode() = default;

  virtual SqlNodeKind GetKind() const = 0;
  // The operator code of Boolean, null-test and arithmetic nodes; SqlOpNone for others.
  virtual int32_t GetOperator() const { return SqlOpNone; }
  // The operands a walk of the tree visits (some may be null). The query of a subquery is not an
  // operand: it belongs to its own statement.
  virtual int32_t GetOperandCount() const { return 0; }
  virtual SqlNode* GetOperand(int32_t index) const { return nullptr; }

  // The node's value over the column values that the symbol table holds. Never fails: what cannot
  // be computed (an operand NULL, a division by zero, operands of types that do not fit) is NULL.
  // A text in the result may view the row's values or the tree's literals: a caller that keeps it
  // copies it (ToVariant) before the values change.
  virtual SqlValue Evaluate(const SqlSymbolTable& symbols) const;
  // The node's type for the semantic check, failing the check where operands do not fit.
  virtual SqlType Check(const SqlSymbolTable& symbols, SqlCheck& check) const;
  // Appends the node's text.
  virtual void Format(SqlFormatHelper& helper, std::wstring& text) const = 0;
  virtual int32_t GetPrecedence() const { return SqlPrecedencePrimary; }

  // The null flag: set for the NULL literal.
  bool IsNull() const { return GetKind() == SqlNodeKindNull; }
  // Offset of the node's first character in the parsed text (-1 for nodes made by callers).
  int32_t GetPosition() const { return position_; }
  void SetPosition(int32_t position) { position_ = position; }

  // Registers in the symbol table every column the expression refers to, outside subqueries.
  void AddColumnsTo(SqlSymbolTable& symbols);

 private:
  int32_t position_ = -1;
};

// The truth of a condition node over the values the symbol table holds.
OVIX_EXPORT SqlTruth SqlEvaluateTruth(const SqlNode* node, const SqlSymbolTable& symbols);

// Visits the node and, before their parents' later operands, every operand below it (pre-order,
// not entering subqueries); a null node is passed over.
OVIX_EXPORT void SqlWalk(SqlNode* node, const std::function<void(SqlNode*)>& visit);

}  // namespace recordkitlib
