#include <recordkitlib/sql_node_function.h>

#include <recordkitlib/sql_format_helper.h>
#include <recordkitlib/sql_symbol_table.h>

#include "sql_lexer.h"

#include <cmath>
#include <cwchar>
#include <cwctype>
#include <ctime>

namespace recordkitlib {

namespace {

struct FunctionEntry {
  int32_t code;
  const wchar_t* name;
};

// The functions of the dialect, by the names the parser reads and the dialect answers.
constexpr FunctionEntry kFunctions[] = {
    {SqlFunctionMin, L"MIN"},           {SqlFunctionMax, L"MAX"},
    {SqlFunctionCount, L"COUNT"},       {SqlFunctionSum, L"SUM"},
    {SqlFunctionAvg, L"AVG"},           {SqlFunctionConcat, L"CONCAT"},
    {SqlFunctionLower, L"LOWER"},       {SqlFunctionSubstring, L"SUBSTRING"},
    {SqlFunctionUpper, L"UPPER"},       {SqlFunctionTrim, L"TRIM"},
    {SqlFunctionAbs, L"ABS"},           {SqlFunctionCeiling, L"CEILING"},
    {SqlFunctionFloor, L"FLOOR"},       {SqlFunctionMod, L"MOD"},
    {SqlFunctionSign, L"SIGN"},         {SqlFunctionPower, L"POWER"},
    {SqlFunctionRound, L"ROUND"},       {SqlFunctionTruncate, L"TRUNCATE"},
    {SqlFunctionExtract, L"EXTRACT"},   {SqlFunctionCharLength, L"CHAR_LENGTH"},
    {SqlFunctionPosition, L"POSITION"}, {SqlFunctionCurrentDate, L"CURRENT_DATE"},
};

const wchar_t* const kDateParts[] = {L"YEAR", L"MONTH", L"DAY", L"HOUR", L"MINUTE", L"SECOND"};

bool SameWord(const std::wstring& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (std::towupper(static_cast<wint_t>(a[i])) != static_cast<wint_t>(b[i])) return false;
  }
  return i == a.size() && !b[i];
}

// A number for a text position or length: whole, or none.
bool WholeNumber(const SqlValue& value, int64_t& out) {
  if (value.GetType() != SqlValueType::Number) return false;
  double n = value.GetNumber();
  if (!std::isfinite(n) || n != std::floor(n) || std::fabs(n) > 1e15) return false;
  out = static_cast<int64_t>(n);
  return true;
}

}  // namespace

SqlNodeFunction::SqlNodeFunction(int32_t function, SqlNode* a, SqlNode* b, SqlNode* c)
    : function_(function) {
  operands_[0].reset(a);
  operands_[1].reset(b);
  operands_[2].reset(c);
}

SqlNode* SqlNodeFunction::GetOperand(int32_t index) const {
  return index >= 0 && index < 3 ? operands_[index].get() : nullptr;
}

const wchar_t* SqlNodeFunction::NameOf(int32_t function) {
  for (const FunctionEntry& entry : kFunctions) {
    if (entry.code == function) return entry.name;
  }
  return nullptr;
}

int32_t SqlNodeFunction::FromName(const std::wstring& name) {
  if (SameWord(name, L"CHARACTER_LENGTH")) return SqlFunctionCharLength;
  for (const FunctionEntry& entry : kFunctions) {
    if (SameWord(name, entry.name)) return entry.code;
  }
  return SqlFunctionNone;
}

SqlValue SqlNodeFunction::Evaluate(const SqlSymbolTable& symbols) const {
  if (function_ == SqlFunctionCurrentDate) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t day[16];
    std::swprintf(day, 16, L"%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    double date = 0;
    return SqlLexer::ParseDate(day, &date) ? SqlValue::Date(date) : SqlValue();
  }
  // Aggregates have a value only over the rows of a query; a caller computes them.
  if (IsAggregate()) return SqlValue();
  SqlValue a = operands_[0] ? operands_[0]->Evaluate(symbols) : SqlValue();
  if (a.IsNull()) return SqlValue();
  SqlValue b = operands_[1] ? operands_[1]->Evaluate(symbols) : SqlValue();
  bool text = a.GetType() == SqlValueType::Text;
  bool number = a.GetType() == SqlValueType::Number;
  double x = a.GetNumber();
  switch (function_) {
    case SqlFunctionUpper:
    case SqlFunctionLower: {
      if (!text) return SqlValue();
      std::wstring s(a.GetText());
      for (wchar_t& ch : s) {
        ch = static_cast<wchar_t>(function_ == SqlFunctionUpper
                                      ? std::towupper(static_cast<wint_t>(ch))
                                      : std::towlower(static_cast<wint_t>(ch)));
      }
      return SqlValue::Text(std::move(s));
    }
    case SqlFunctionCharLength:
      return text ? SqlValue::Number(static_cast<double>(a.GetText().size())) : SqlValue();
    case SqlFunctionConcat:
      if (!text || b.GetType() != SqlValueType::Text) return SqlValue();
      return SqlValue::Text(std::wstring(a.GetText()).append(b.GetText()));
    case SqlFunctionPosition: {
      // POSITION(a IN b): the 1-based place of a in b, 0 when absent.
      if (!text || b.GetType() != SqlValueType::Text) return SqlValue();
      size_t at = b.GetText().find(a.GetText());
      return SqlValue::Number(at == std::wstring::npos ? 0 : static_cast<double>(at + 1));
    }
    case SqlFunctionSubstring: {
      int64_t start = 0, length = 0;
      if (!text || !WholeNumber(b, start)) return SqlValue();
      std::wstring_view s = a.GetText();
      int64_t end = static_cast<int64_t>(s.size()) + 1;
      if (operands_[2]) {
        SqlValue c = operands_[2]->Evaluate(symbols);
        if (!WholeNumber(c, length) || length < 0) return SqlValue();
        end = start + length;
      }
      int64_t from = std::max<int64_t>(start, 1);
      int64_t to = std::min<int64_t>(end, static_cast<int64_t>(s.size()) + 1);
      if (to <= from) return SqlValue::Text(std::wstring());
      return SqlValue::Text(
          std::wstring(s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from))));
    }
    case SqlFunctionTrim: {
      if (!text) return SqlValue();
      wchar_t cut = L' ';
      if (operands_[1]) {
        if (b.GetType() != SqlValueType::Text || b.GetText().size() != 1) return SqlValue();
        cut = b.GetText()[0];
      }
      std::wstring_view s = a.GetText();
      size_t begin = 0, end = s.size();
      if (trimEnds_ != SqlTrimTrailing) {
        while (begin < end && s[begin] == cut) ++begin;
      }
      if (trimEnds_ != SqlTrimLeading) {
        while (end > begin && s[end - 1] == cut) --end;
      }
      return SqlValue::Text(std::wstring(s.substr(begin, end - begin)));
    }
    case SqlFunctionExtract: {
      if (a.GetType() != SqlValueType::Date || !std::isfinite(x) || std::fabs(x) > 3e6) {
        return SqlValue();
      }
      int32_t y, m, d, h, mi, sec, ms;
      SqlLexer::SplitDate(x, y, m, d, h, mi, sec, ms);
      switch (datePart_) {
        case SqlDatePartYear: return SqlValue::Number(static_cast<double>(y));
        case SqlDatePartMonth: return SqlValue::Number(static_cast<double>(m));
        case SqlDatePartDay: return SqlValue::Number(static_cast<double>(d));
        case SqlDatePartHour: return SqlValue::Number(h);
        case SqlDatePartMinute: return SqlValue::Number(mi);
        case SqlDatePartSecond: return SqlValue::Number(sec + ms / 1000.0);
        default: return SqlValue();
      }
    }
    default: break;
  }
  if (!number) return SqlValue();
  switch (function_) {
    case SqlFunctionAbs: return SqlValue::Number(std::fabs(x));
    case SqlFunctionCeiling: return SqlValue::Number(std::ceil(x));
    case SqlFunctionFloor: return SqlValue::Number(std::floor(x));
    case SqlFunctionSign: return SqlValue::Number(x > 0 ? 1 : x < 0 ? -1 : 0);
    case SqlFunctionMod:
      if (b.GetType() != SqlValueType::Number || b.GetNumber() == 0) return SqlValue();
      return SqlValue::Number(std::fmod(x, b.GetNumber()));
    case SqlFunctionPower: {
      if (b.GetType() != SqlValueType::Number) return SqlValue();
      double r = std::pow(x, b.GetNumber());
      return std::isnan(r) ? SqlValue() : SqlValue::Number(r);
    }
    case SqlFunctionRound:
    case SqlFunctionTruncate: {
      int64_t places = 0;
      if (operands_[1] && (!WholeNumber(b, places) || places < -300 || places > 300)) {
        return SqlValue();
      }
      double scale = std::pow(10.0, static_cast<double>(places));
      double scaled = x * scale;
      if (!std::isfinite(scaled)) return SqlValue::Number(x);
      double r = function_ == SqlFunctionRound ? std::round(scaled) : std::trunc(scaled);
      return SqlValue::Number(r / scale);
    }
    default: return SqlValue();
  }
}

SqlType SqlNodeFunction::Check(const SqlSymbolTable& symbols, SqlCheck& check) const {
  auto operand = [&](int index, SqlType want) {
    const SqlNode* node = operands_[index].get();
    if (!node) return;
    SqlType type = node->Check(symbols, check);
    if (type == SqlType::Boolean || type == SqlType::Opaque ||
        (want != SqlType::Unknown && type != SqlType::Unknown && type != want)) {
      check.Fail(SqlStatusType, node->GetPosition(),
                 std::wstring(L"an argument of ") + NameOf(function_) + L" has the wrong type");
    }
  };
  switch (function_) {
    case SqlFunctionMin:
    case SqlFunctionMax:
    case SqlFunctionCount:
    case SqlFunctionSum:
    case SqlFunctionAvg: {
      check.Fail(SqlStatusUsage, GetPosition(),
                 L"an aggregate function stands only as an item of a select list");
      return SqlType::Unknown;
    }
    case SqlFunctionUpper:
    case SqlFunctionLower:
    case SqlFunctionTrim:
    case SqlFunctionConcat:
      operand(0, SqlType::Text);
      operand(1, SqlType::Text);
      return SqlType::Text;
    case SqlFunctionSubstring:
      operand(0, SqlType::Text);
      operand(1, SqlType::Number);
      operand(2, SqlType::Number);
      return SqlType::Text;
    case SqlFunctionCharLength:
    case SqlFunctionPosition:
      operand(0, SqlType::Text);
      operand(1, SqlType::Text);
      return SqlType::Number;
    case SqlFunctionExtract: operand(0, SqlType::Date); return SqlType::Number;
    case SqlFunctionCurrentDate: return SqlType::Date;
    default:
      operand(0, SqlType::Number);
      operand(1, SqlType::Number);
      return SqlType::Number;
  }
}

void SqlNodeFunction::Format(SqlFormatHelper& helper, std::wstring& text) const {
  const wchar_t* name = NameOf(function_);
  text += name ? name : L"?";
  if (function_ == SqlFunctionCurrentDate) return;
  text += L'(';
  auto arg = [&](int index) {
    helper.AppendOperand(operands_[index].get(), SqlPrecedencePredicate, true, text);
  };
  if (function_ == SqlFunctionCount && allRows_) {
    text += L'*';
  } else if (function_ == SqlFunctionExtract) {
    if (datePart_ >= 1 && datePart_ <= 6) text += kDateParts[datePart_ - 1];
    text += L" FROM ";
    arg(0);
  } else if (function_ == SqlFunctionTrim) {
    text += trimEnds_ == SqlTrimLeading    ? L"LEADING "
            : trimEnds_ == SqlTrimTrailing ? L"TRAILING "
                                           : L"BOTH ";
    if (operands_[1]) {
      arg(1);
      text += L' ';
    }
    text += L"FROM ";
    arg(0);
  } else if (function_ == SqlFunctionPosition) {
    arg(0);
    text += L" IN ";
    arg(1);
  } else {
    for (int i = 0; i < 3 && operands_[i]; ++i) {
      if (i) text += L", ";
      arg(i);
    }
  }
  text += L')';
}

}  // namespace recordkitlib
