// The recursive-descent parser of the dialect (its grammar is in the library's README). It reads
// the tokens of one statement and builds the statement's tree, or fails at the first token that
// does not fit, with its position; it never hands out part of a statement.
#pragma once
#include <recordkitlib/sql_node.h>
#include <recordkitlib/sql_statement.h>

#include "sql_lexer.h"

#include <memory>
#include <string>
#include <vector>

namespace recordkitlib {

class SqlNodeColumn;
class SqlNodeColumnDefinition;
class SqlNodeParameter;

// Thrown inside the parser at the first failure.
struct SqlParseFailure {
  int32_t status;
  int32_t position;
  std::wstring message;
};

class SqlParser {
 public:
  explicit SqlParser(const std::wstring& text);
  // The statement, or a thrown SqlParseFailure.
  std::unique_ptr<SqlStatement> ParseStatement();

  // The deepest tree and the deepest nesting of parentheses the parser builds, so that walking,
  // evaluating, rendering and deleting a tree never exhausts the call stack.
  static constexpr int32_t kMaxHeight = 400;
  static constexpr int32_t kMaxNesting = 100;

 private:
  // A subtree with its height.
  struct Parsed {
    std::unique_ptr<SqlNode> node;
    int32_t height = 1;
  };

  const SqlLexeme& Peek(size_t ahead = 0) const;
  const SqlLexeme& Take();
  [[noreturn]] void Fail(const std::wstring& message, int32_t status = SqlStatusSyntax) const;
  [[noreturn]] void FailAt(int32_t position, const std::wstring& message,
                           int32_t status = SqlStatusSyntax) const;
  bool IsWord(const wchar_t* word, size_t ahead = 0) const;
  bool IsSymbol(const wchar_t* symbol, size_t ahead = 0) const;
  bool TakeWord(const wchar_t* word);
  bool TakeSymbol(const wchar_t* symbol);
  void ExpectWord(const wchar_t* word);
  void ExpectSymbol(const wchar_t* symbol);
  bool IsNameToken(size_t ahead = 0) const;
  std::wstring TakeName(const wchar_t* what);
  std::wstring TakeQualifiedName(const wchar_t* what);
  int32_t TakeWholeNumber();

  Parsed Node(SqlNode* node, int32_t position, std::initializer_list<int32_t> heights);
  void Enter();
  void Leave() { --nesting_; }

  std::unique_ptr<SqlSelectStatement> ParseSelect(int32_t* height);
  std::unique_ptr<SqlStatement> ParseInsert();
  std::unique_ptr<SqlStatement> ParseUpdate();
  std::unique_ptr<SqlStatement> ParseDelete();
  std::unique_ptr<SqlStatement> ParseCreate();
  std::unique_ptr<SqlStatement> ParseDrop();
  std::unique_ptr<SqlStatement> ParseAlter();
  std::unique_ptr<SqlNodeColumnDefinition> ParseColumnDefinition();
  std::unique_ptr<SqlNodeColumn> ParseColumnName();

  Parsed ParseCondition();
  Parsed ParseAnd();
  Parsed ParseNot();
  Parsed ParsePredicate();
  Parsed ParseExpression();
  Parsed ParseTerm();
  Parsed ParseUnary();
  Parsed ParsePrimary();
  Parsed ParseFunction(int32_t function, int32_t position);
  Parsed ParseColumn();
  Parsed ParseSubquery(int32_t kind, int32_t position);

  std::vector<SqlLexeme> tokens_;
  size_t next_ = 0;
  int32_t nesting_ = 0;
  int32_t parameters_ = 0;
};

}  // namespace recordkitlib
