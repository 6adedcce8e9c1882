// Renders parse trees back into SQL text that parses into the same tree: names delimited where
// they would not read as names, literals in the parser's forms, parentheses where binding asks.
#pragma once
#include <platform/api.h>

#include <string>
#include <string_view>

class String;

namespace recordkitlib {

class SqlNode;

class OVIX_EXPORT SqlFormatHelper {
 public:
  // `subFields` asks for the form of a sub-field list: columns by their qualified names as they
  // are, without delimiters (a caller lists field names); false gives the form of where texts.
  explicit SqlFormatHelper(bool subFields = false) : subFields_(subFields) {}
  bool IsSubFieldForm() const { return subFields_; }

  // Appends the node's text.
  void Append(const SqlNode* node, std::wstring& text);
  void Append(const SqlNode* node, String& text);
  // Appends an operand, in parentheses when it binds more loosely than `precedence` (or as
  // loosely, with `strict`).
  void AppendOperand(const SqlNode* node, int32_t precedence, bool strict, std::wstring& text);

  // A name as it must be written: as it is when it reads as a name, else between double quotes
  // with inner double quotes doubled.
  static void AppendName(const std::wstring& name, std::wstring& text);
  // A name whose dots join its parts (owner.table, the qualifier of a column): each part as
  // AppendName writes it; the whole as one delimited name when a part is empty (a delimited name
  // that holds ".." or begins or ends with a dot), so that it reads back as the same text.
  static void AppendQualifiedName(const std::wstring& name, std::wstring& text);
  // 'text' with inner quotes doubled.
  static void AppendText(std::wstring_view value, std::wstring& text);
  // The shortest decimal form that reads back as the same double.
  static void AppendNumber(double value, std::wstring& text);
  // DATE 'yyyy-mm-dd[ hh:mm:ss[.fff]]'.
  static void AppendDate(double value, std::wstring& text);

 private:
  bool subFields_;
};

}  // namespace recordkitlib
