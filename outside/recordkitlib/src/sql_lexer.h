// The tokens of SQL text: names (plain and delimited), texts, numbers, parameters and operators,
// each with its offset in the text; and the date forms of the dialect.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace recordkitlib {

enum class SqlToken : uint8_t {
  End,
  Name,           // a plain name or keyword
  DelimitedName,  // "name"
  Text,           // 'text'
  Number,
  Parameter,  // ?
  Symbol,     // operators and punctuation: = <> != < > <= >= + - * / || ( ) , . ;
  Error,
};

struct SqlLexeme {
  SqlToken token = SqlToken::End;
  int32_t position = 0;
  std::wstring text;  // the name, the text's value, the symbol, or the number as written
  double number = 0;
};

class SqlLexer {
 public:
  // Splits the text; a character that starts no token, an unclosed text or name, or a number out of
  // range ends the list with an Error lexeme at its position (its text the reason).
  static std::vector<SqlLexeme> Split(const std::wstring& text);

  static bool IsNameStart(wchar_t ch);
  static bool IsNameChar(wchar_t ch);
  // Whether the name can be written without delimiters: name characters only, not starting with a
  // digit, and not a word of the grammar.
  static bool IsPlainName(const std::wstring& name);
  // Whether the word is one the grammar reserves (compared without regard to case).
  static bool IsReserved(const std::wstring& word);

  // DATE literals: 'yyyy-mm-dd', optionally followed by ' hh:mm[:ss[.fff]]'; years 100 to 9999.
  // False when the text is not such a date.
  static bool ParseDate(const std::wstring& text, double* date);
  static void SplitDate(double date, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                        int32_t& minute, int32_t& second, int32_t& millisecond);
};

}  // namespace recordkitlib
