#include "sql_parser.h"

#include <recordkitlib/sql_node_clause.h>
#include <recordkitlib/sql_node_function.h>
#include <recordkitlib/sql_node_leaf.h>
#include <recordkitlib/sql_node_operator.h>
#include <recordkitlib/sql_node_subquery.h>
#include <recordkitlib/sql_node_where.h>
#include <recordkitlib/sql_parse.h>

#include <interfaces/geodatabase/fields.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwctype>
#include <new>

namespace recordkitlib {

namespace {

bool SameWord(const std::wstring& text, const wchar_t* word) {
  size_t i = 0;
  for (; i < text.size() && word[i]; ++i) {
    if (std::towupper(static_cast<wint_t>(text[i])) != static_cast<wint_t>(word[i])) return false;
  }
  return i == text.size() && !word[i];
}

// Registers the columns of a statement part in the statement's symbol table.
void AddColumns(SqlNode* node, SqlSymbolTable& symbols) {
  if (node) node->AddColumnsTo(symbols);
}

// Registers, in number order, the parameters of the statement's parts, those of their subqueries
// too.
void AddParameters(const std::vector<SqlNode*>& parts, SqlSymbolTable& symbols) {
  std::vector<SqlNodeParameter*> found;
  for (SqlNode* part : parts) {
    SqlWalkWithSubqueries(part, [&](SqlNode* node) {
      if (node->GetKind() == SqlNodeKindParameter)
        found.push_back(static_cast<SqlNodeParameter*>(node));
    });
  }
  std::sort(found.begin(), found.end(), [](const SqlNodeParameter* a, const SqlNodeParameter* b) {
    return a->GetNumber() < b->GetNumber();
  });
  for (SqlNodeParameter* parameter : found) symbols.AddParameter(parameter);
}

}  // namespace

SqlParser::SqlParser(const std::wstring& text) : tokens_(SqlLexer::Split(text)) {
  const SqlLexeme& last = tokens_.back();
  if (last.token == SqlToken::Error) FailAt(last.position, last.text);
}

const SqlLexeme& SqlParser::Peek(size_t ahead) const {
  return tokens_[std::min(next_ + ahead, tokens_.size() - 1)];
}

const SqlLexeme& SqlParser::Take() {
  const SqlLexeme& lexeme = Peek();
  if (next_ < tokens_.size() - 1) ++next_;
  return lexeme;
}

void SqlParser::Fail(const std::wstring& message, int32_t status) const {
  const SqlLexeme& at = Peek();
  std::wstring text = message;
  if (at.token == SqlToken::End) {
    text += L" (at the end of the text)";
  } else {
    text += L" (at \"" + (at.token == SqlToken::Text ? L"'" + at.text + L"'" : at.text) + L"\")";
  }
  FailAt(at.position, text, status);
}

void SqlParser::FailAt(int32_t position, const std::wstring& message, int32_t status) const {
  throw SqlParseFailure{status, position, message};
}

bool SqlParser::IsWord(const wchar_t* word, size_t ahead) const {
  const SqlLexeme& lexeme = Peek(ahead);
  return lexeme.token == SqlToken::Name && SameWord(lexeme.text, word);
}

bool SqlParser::IsSymbol(const wchar_t* symbol, size_t ahead) const {
  const SqlLexeme& lexeme = Peek(ahead);
  return lexeme.token == SqlToken::Symbol && lexeme.text == symbol;
}

bool SqlParser::TakeWord(const wchar_t* word) {
  if (!IsWord(word)) return false;
  Take();
  return true;
}

bool SqlParser::TakeSymbol(const wchar_t* symbol) {
  if (!IsSymbol(symbol)) return false;
  Take();
  return true;
}

void SqlParser::ExpectWord(const wchar_t* word) {
  if (!TakeWord(word)) Fail(std::wstring(L"expected ") + word);
}

void SqlParser::ExpectSymbol(const wchar_t* symbol) {
  if (!TakeSymbol(symbol)) Fail(std::wstring(L"expected \"") + symbol + L"\"");
}

bool SqlParser::IsNameToken(size_t ahead) const {
  const SqlLexeme& lexeme = Peek(ahead);
  return lexeme.token == SqlToken::DelimitedName ||
         (lexeme.token == SqlToken::Name && !SqlLexer::IsReserved(lexeme.text));
}

std::wstring SqlParser::TakeName(const wchar_t* what) {
  if (!IsNameToken()) Fail(std::wstring(L"expected ") + what);
  return Take().text;
}

std::wstring SqlParser::TakeQualifiedName(const wchar_t* what) {
  std::wstring name = TakeName(what);
  while (TakeSymbol(L".")) name += L"." + TakeName(what);
  return name;
}

int32_t SqlParser::TakeWholeNumber() {
  const SqlLexeme& lexeme = Peek();
  // The range first: a double beyond it does not convert to an integer.
  if (lexeme.token != SqlToken::Number || !(lexeme.number >= 0 && lexeme.number <= INT32_MAX) ||
      lexeme.number != std::floor(lexeme.number)) {
    Fail(L"expected a whole number");
  }
  return static_cast<int32_t>(Take().number);
}

SqlParser::Parsed SqlParser::Node(SqlNode* node, int32_t position,
                                  std::initializer_list<int32_t> heights) {
  Parsed parsed{std::unique_ptr<SqlNode>(node), 1};
  node->SetPosition(position);
  for (int32_t height : heights) parsed.height = std::max(parsed.height, height + 1);
  if (parsed.height > kMaxHeight) {
    FailAt(position, L"the statement nests deeper than the parser follows", SqlStatusTooComplex);
  }
  return parsed;
}

void SqlParser::Enter() {
  if (++nesting_ > kMaxNesting) {
    Fail(L"the statement nests deeper than the parser follows", SqlStatusTooComplex);
  }
}

std::unique_ptr<SqlStatement> SqlParser::ParseStatement() {
  std::unique_ptr<SqlStatement> statement;
  if (IsWord(L"SELECT")) {
    int32_t height = 0;
    statement = ParseSelect(&height);
  } else if (IsWord(L"INSERT")) {
    statement = ParseInsert();
  } else if (IsWord(L"UPDATE")) {
    statement = ParseUpdate();
  } else if (IsWord(L"DELETE")) {
    statement = ParseDelete();
  } else if (IsWord(L"CREATE")) {
    statement = ParseCreate();
  } else if (IsWord(L"DROP")) {
    statement = ParseDrop();
  } else if (IsWord(L"ALTER")) {
    statement = ParseAlter();
  } else {
    Fail(L"expected SELECT, INSERT, UPDATE, DELETE, CREATE, DROP or ALTER");
  }
  TakeSymbol(L";");
  if (Peek().token != SqlToken::End) Fail(L"expected the end of the statement");
  return statement;
}

std::unique_ptr<SqlSelectStatement> SqlParser::ParseSelect(int32_t* height) {
  auto select = std::make_unique<SqlSelectStatement>();
  ExpectWord(L"SELECT");
  if (TakeWord(L"DISTINCT")) {
    select->distinct_ = true;
  } else if (TakeWord(L"ALL")) {
    select->all_ = true;
  }
  int32_t deepest = 1;
  select->selectList_ = std::make_unique<SqlNodeSelectList>();
  do {
    int32_t position = Peek().position;
    if (IsSymbol(L"*")) {
      Take();
      select->selectList_->Append(Node(new SqlNodeColumn(L"", L"*"), position, {}).node.release());
      continue;
    }
    if (IsNameToken() && IsSymbol(L".", 1) && IsSymbol(L"*", 2)) {
      std::wstring qualifier = Take().text;
      Take();
      Take();
      select->selectList_->Append(
          Node(new SqlNodeColumn(qualifier, L"*"), position, {}).node.release());
      continue;
    }
    Parsed item = ParseExpression();
    deepest = std::max(deepest, item.height);
    select->selectList_->Append(item.node.release());
  } while (TakeSymbol(L","));

  ExpectWord(L"FROM");
  select->tables_ = std::make_unique<SqlNodeTables>();
  select->tables_->SetPosition(Peek().position);
  select->tables_->Append(TakeQualifiedName(L"a table name"), JoinOperatorNone, nullptr, false);
  for (;;) {
    if (TakeSymbol(L",")) {
      select->tables_->Append(TakeQualifiedName(L"a table name"), JoinOperatorComma, nullptr,
                              false);
      continue;
    }
    int32_t join = -1;
    bool outer = false;
    if (TakeWord(L"CROSS")) {
      ExpectWord(L"JOIN");
      select->tables_->Append(TakeQualifiedName(L"a table name"), JoinOperatorComma, nullptr,
                              false);
      continue;
    }
    if (TakeWord(L"INNER")) {
      join = JoinOperatorInner;
    } else if (TakeWord(L"LEFT")) {
      join = JoinOperatorLeft;
      outer = TakeWord(L"OUTER");
    } else if (TakeWord(L"RIGHT") || TakeWord(L"FULL")) {
      join = JoinOperatorRefused;
      outer = TakeWord(L"OUTER");
    } else if (IsWord(L"JOIN")) {
      join = JoinOperatorInner;
    }
    if (join < 0) break;
    ExpectWord(L"JOIN");
    std::wstring table = TakeQualifiedName(L"a table name");
    ExpectWord(L"ON");
    Parsed condition = ParseCondition();
    deepest = std::max(deepest, condition.height);
    select->tables_->Append(std::move(table), join, condition.node.release(), outer);
  }

  if (TakeWord(L"WHERE")) {
    int32_t position = Peek().position;
    Parsed condition = ParseCondition();
    deepest = std::max(deepest, condition.height + 1);
    select->where_ = std::make_unique<SqlNodeWhere>(condition.node.release());
    select->where_->SetPosition(position);
  }
  if (TakeWord(L"ORDER")) {
    ExpectWord(L"BY");
    do {
      int32_t position = Peek().position;
      std::unique_ptr<SqlNodeColumn> column = ParseColumnName();
      bool ascending = true, explicitDirection = false;
      if (TakeWord(L"ASC")) {
        explicitDirection = true;
      } else if (TakeWord(L"DESC")) {
        ascending = false;
        explicitDirection = true;
      }
      std::wstring collation;
      if (TakeWord(L"COLLATE") || (Peek().token == SqlToken::Name && IsNameToken())) {
        collation = TakeName(L"a collation");
      }
      auto item =
          std::make_unique<SqlNodeOrderBy>(column.release(), ascending, std::move(collation));
      item->explicitDirection_ = explicitDirection;
      item->SetPosition(position);
      select->orderBy_.push_back(std::move(item));
    } while (TakeSymbol(L","));
  }

  SqlSymbolTable& symbols = *select->GetSymbolTable();
  AddColumns(select->selectList_.get(), symbols);
  std::vector<SqlNode*> parts{select->selectList_.get(), select->tables_.get(),
                              select->where_.get()};
  AddParameters(parts, symbols);
  *height = deepest + 2;
  return select;
}

std::unique_ptr<SqlNodeColumn> SqlParser::ParseColumnName() {
  int32_t position = Peek().position;
  std::vector<std::wstring> parts{TakeName(L"a column name")};
  while (TakeSymbol(L".")) parts.push_back(TakeName(L"a column name"));
  std::wstring qualifier;
  for (size_t i = 0; i + 1 < parts.size(); ++i) qualifier += (i ? L"." : L"") + parts[i];
  auto column = std::make_unique<SqlNodeColumn>(qualifier, parts.back());
  column->SetPosition(position);
  return column;
}

std::unique_ptr<SqlStatement> SqlParser::ParseInsert() {
  ExpectWord(L"INSERT");
  ExpectWord(L"INTO");
  auto insert = std::make_unique<SqlInsertStatement>();
  insert->SetTableName(TakeQualifiedName(L"a table name"));
  if (TakeSymbol(L"(")) {
    do {
      insert->columns_.push_back(ParseColumnName());
    } while (TakeSymbol(L","));
    ExpectSymbol(L")");
  }
  ExpectWord(L"VALUES");
  int32_t open = Peek().position;
  ExpectSymbol(L"(");
  do {
    insert->values_.push_back(ParseExpression().node);
  } while (TakeSymbol(L","));
  ExpectSymbol(L")");
  if (!insert->columns_.empty() && insert->columns_.size() != insert->values_.size()) {
    FailAt(open, L"the VALUES list does not hold one value per listed column");
  }
  SqlSymbolTable& symbols = *insert->GetSymbolTable();
  std::vector<SqlNode*> parts;
  for (auto& column : insert->columns_) symbols.AddColumn(column.get());
  for (auto& value : insert->values_) parts.push_back(value.get());
  AddParameters(parts, symbols);
  return insert;
}

std::unique_ptr<SqlStatement> SqlParser::ParseUpdate() {
  ExpectWord(L"UPDATE");
  auto update = std::make_unique<SqlUpdateStatement>();
  update->SetTableName(TakeQualifiedName(L"a table name"));
  ExpectWord(L"SET");
  do {
    update->columns_.push_back(ParseColumnName());
    ExpectSymbol(L"=");
    update->values_.push_back(ParseExpression().node);
  } while (TakeSymbol(L","));
  if (TakeWord(L"WHERE")) {
    int32_t position = Peek().position;
    update->where_ = std::make_unique<SqlNodeWhere>(ParseCondition().node.release());
    update->where_->SetPosition(position);
  }
  SqlSymbolTable& symbols = *update->GetSymbolTable();
  std::vector<SqlNode*> parts;
  for (auto& column : update->columns_) symbols.AddColumn(column.get());
  for (auto& value : update->values_) parts.push_back(value.get());
  parts.push_back(update->where_.get());
  AddParameters(parts, symbols);
  return update;
}

std::unique_ptr<SqlStatement> SqlParser::ParseDelete() {
  ExpectWord(L"DELETE");
  ExpectWord(L"FROM");
  auto remove = std::make_unique<SqlDeleteStatement>();
  remove->SetTableName(TakeQualifiedName(L"a table name"));
  if (TakeWord(L"WHERE")) {
    int32_t position = Peek().position;
    remove->where_ = std::make_unique<SqlNodeWhere>(ParseCondition().node.release());
    remove->where_->SetPosition(position);
  }
  AddParameters({remove->where_.get()}, *remove->GetSymbolTable());
  return remove;
}

std::unique_ptr<SqlStatement> SqlParser::ParseCreate() {
  ExpectWord(L"CREATE");
  if (TakeWord(L"TABLE")) {
    auto create = std::make_unique<SqlCreateTableStatement>();
    create->SetTableName(TakeQualifiedName(L"a table name"));
    ExpectSymbol(L"(");
    do {
      create->definitions_.push_back(ParseColumnDefinition());
    } while (TakeSymbol(L","));
    ExpectSymbol(L")");
    return create;
  }
  auto index = std::make_unique<SqlCreateIndexStatement>();
  index->unique_ = TakeWord(L"UNIQUE");
  ExpectWord(L"INDEX");
  index->index_ = TakeName(L"an index name");
  ExpectWord(L"ON");
  index->SetTableName(TakeQualifiedName(L"a table name"));
  ExpectSymbol(L"(");
  do {
    index->columns_.push_back(ParseColumnName());
  } while (TakeSymbol(L","));
  ExpectSymbol(L")");
  return index;
}

std::unique_ptr<SqlStatement> SqlParser::ParseDrop() {
  ExpectWord(L"DROP");
  if (TakeWord(L"TABLE")) {
    auto drop = std::make_unique<SqlDropTableStatement>();
    drop->SetTableName(TakeQualifiedName(L"a table name"));
    return drop;
  }
  ExpectWord(L"INDEX");
  auto drop = std::make_unique<SqlDropIndexStatement>();
  std::wstring name = TakeQualifiedName(L"an index name");
  if (TakeWord(L"ON")) {
    drop->index_ = name;
    drop->SetTableName(TakeQualifiedName(L"a table name"));
  } else {
    // table.index
    size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) Fail(L"expected ON and the table of the index");
    drop->index_ = name.substr(dot + 1);
    drop->SetTableName(name.substr(0, dot));
  }
  return drop;
}

std::unique_ptr<SqlStatement> SqlParser::ParseAlter() {
  ExpectWord(L"ALTER");
  ExpectWord(L"TABLE");
  auto alter = std::make_unique<SqlAlterTableStatement>();
  alter->SetTableName(TakeQualifiedName(L"a table name"));
  do {
    if (TakeWord(L"ADD")) {
      TakeWord(L"COLUMN");
      alter->added_.push_back(ParseColumnDefinition());
      alter->order_.push_back(true);
    } else if (TakeWord(L"DROP")) {
      TakeWord(L"COLUMN");
      alter->dropped_.push_back(TakeName(L"a column name"));
      alter->order_.push_back(false);
    } else {
      Fail(L"expected ADD or DROP");
    }
  } while (TakeSymbol(L","));
  return alter;
}

std::unique_ptr<SqlNodeColumnDefinition> SqlParser::ParseColumnDefinition() {
  int32_t position = Peek().position;
  std::wstring name = TakeName(L"a column name");
  if (Peek().token != SqlToken::Name) Fail(L"expected a data type");
  int32_t typePosition = Peek().position;
  std::wstring word = Take().text;
  int32_t type = -1;
  if (SameWord(word, L"SMALLINT")) {
    type = ovixFieldTypeSmallInteger;
  } else if (SameWord(word, L"INTEGER") || SameWord(word, L"INT")) {
    type = ovixFieldTypeInteger;
  } else if (SameWord(word, L"REAL")) {
    type = ovixFieldTypeSingle;
  } else if (SameWord(word, L"FLOAT") || SameWord(word, L"DOUBLE")) {
    type = ovixFieldTypeDouble;
    if (SameWord(word, L"DOUBLE")) TakeWord(L"PRECISION");
  } else if (SameWord(word, L"VARCHAR") || SameWord(word, L"CHAR") ||
             SameWord(word, L"CHARACTER")) {
    type = ovixFieldTypeString;
    if (!SameWord(word, L"VARCHAR")) TakeWord(L"VARYING");
  } else if (SameWord(word, L"DATE") || SameWord(word, L"TIMESTAMP")) {
    type = ovixFieldTypeDate;
  } else if (SameWord(word, L"OBJECTID")) {
    type = ovixFieldTypeOID;
  } else if (SameWord(word, L"BLOB")) {
    type = ovixFieldTypeBlob;
  } else if (SameWord(word, L"GUID")) {
    type = ovixFieldTypeGUID;
  } else if (SameWord(word, L"GLOBALID")) {
    type = ovixFieldTypeGlobalID;
  } else if (SameWord(word, L"XML")) {
    type = ovixFieldTypeXML;
  }
  if (type < 0) FailAt(typePosition, L"unknown data type \"" + word + L"\"");
  int32_t length = type == ovixFieldTypeString ? 255 : 0;
  if (type == ovixFieldTypeString && TakeSymbol(L"(")) {
    length = TakeWholeNumber();
    if (length < 1) Fail(L"a text column needs a length of at least 1");
    ExpectSymbol(L")");
  }
  auto definition = std::make_unique<SqlNodeColumnDefinition>(name, type, length, L"");
  definition->SetPosition(position);
  for (;;) {
    if (TakeWord(L"DEFAULT")) {
      if (definition->default_) Fail(L"a second DEFAULT");
      Parsed value = ParseUnary();
      SqlNodeKind kind = value.node->GetKind();
      if (kind != SqlNodeKindString && kind != SqlNodeKindNumber && kind != SqlNodeKindDate &&
          kind != SqlNodeKindNull) {
        FailAt(value.node->GetPosition(), L"a default is a literal");
      }
      definition->default_ = std::move(value.node);
    } else if (TakeWord(L"NOT")) {
      ExpectWord(L"NULL");
      definition->nullable_ = false;
      definition->nullWritten_ = false;
    } else if (TakeWord(L"NULL")) {
      definition->nullable_ = true;
      definition->nullWritten_ = true;
    } else {
      break;
    }
  }
  return definition;
}

SqlParser::Parsed SqlParser::ParseCondition() {
  Parsed left = ParseAnd();
  while (IsWord(L"OR")) {
    int32_t position = Take().position;
    Parsed right = ParseAnd();
    left = Node(new SqlNodeBoolean(SqlOpOr, left.node.release(), right.node.release()), position,
                {left.height, right.height});
  }
  return left;
}

SqlParser::Parsed SqlParser::ParseAnd() {
  Parsed left = ParseNot();
  while (IsWord(L"AND")) {
    int32_t position = Take().position;
    Parsed right = ParseNot();
    left = Node(new SqlNodeBoolean(SqlOpAnd, left.node.release(), right.node.release()), position,
                {left.height, right.height});
  }
  return left;
}

SqlParser::Parsed SqlParser::ParseNot() {
  if (!IsWord(L"NOT")) return ParsePredicate();
  int32_t position = Take().position;
  Enter();
  Parsed operand = ParseNot();
  Leave();
  return Node(new SqlNodeBoolean(SqlOpNot, operand.node.release(), nullptr), position,
              {operand.height});
}

SqlParser::Parsed SqlParser::ParsePredicate() {
  int32_t start = Peek().position;
  if (IsWord(L"EXISTS")) {
    Take();
    return ParseSubquery(SqlNodeKindExists, start);
  }
  Parsed left = ParseExpression();
  static const struct {
    const wchar_t* symbol;
    int32_t op;
  } kComparisons[] = {{L"=", SqlOpEqual},        {L"<>", SqlOpNotEqual}, {L"!=", SqlOpNotEqual},
                      {L"<", SqlOpLess},         {L">", SqlOpGreater},   {L"<=", SqlOpLessEqual},
                      {L">=", SqlOpGreaterEqual}};
  for (const auto& comparison : kComparisons) {
    if (!IsSymbol(comparison.symbol)) continue;
    int32_t position = Take().position;
    Parsed right = ParseExpression();
    return Node(new SqlNodeBoolean(comparison.op, left.node.release(), right.node.release()),
                position, {left.height, right.height});
  }
  int32_t position = Peek().position;
  if (TakeWord(L"IS")) {
    bool negated = TakeWord(L"NOT");
    ExpectWord(L"NULL");
    return Node(new SqlNodeNullTest(negated ? SqlOpIsNot : SqlOpIs, left.node.release()), position,
                {left.height});
  }
  bool negated = false;
  if (IsWord(L"NOT") && (IsWord(L"IN", 1) || IsWord(L"BETWEEN", 1) || IsWord(L"LIKE", 1))) {
    Take();
    negated = true;
  }
  if (TakeWord(L"IN")) {
    int32_t listPosition = Peek().position;
    if (IsSymbol(L"(") && IsWord(L"SELECT", 1)) {
      Parsed list = ParseSubquery(SqlNodeKindValues, listPosition);
      return Node(new SqlNodeBoolean(negated ? SqlOpNotIn : SqlOpIn, left.node.release(),
                                     list.node.release()),
                  position, {left.height, list.height});
    }
    ExpectSymbol(L"(");
    auto list = std::make_unique<SqlNodeValues>();
    list->SetPosition(listPosition);
    int32_t height = 1;
    do {
      Parsed item = ParseExpression();
      height = std::max(height, item.height + 1);
      list->Append(item.node.release());
    } while (TakeSymbol(L","));
    ExpectSymbol(L")");
    return Node(
        new SqlNodeBoolean(negated ? SqlOpNotIn : SqlOpIn, left.node.release(), list.release()),
        position, {left.height, height});
  }
  if (TakeWord(L"BETWEEN")) {
    Parsed low = ParseExpression();
    ExpectWord(L"AND");
    Parsed high = ParseExpression();
    auto bounds = std::make_unique<SqlNodeValues>();
    bounds->SetPosition(low.node->GetPosition());
    bounds->Append(low.node.release());
    bounds->Append(high.node.release());
    int32_t height = std::max(low.height, high.height) + 1;
    return Node(new SqlNodeBoolean(negated ? SqlOpNotBetween : SqlOpBetween, left.node.release(),
                                   bounds.release()),
                position, {left.height, height});
  }
  if (TakeWord(L"LIKE")) {
    Parsed pattern = ParseExpression();
    wchar_t escape = 0;
    if (TakeWord(L"ESCAPE")) {
      const SqlLexeme& lexeme = Peek();
      if (lexeme.token != SqlToken::Text || lexeme.text.size() != 1) {
        Fail(L"ESCAPE takes a text of one character");
      }
      escape = Take().text[0];
      if (escape == L'\0') FailAt(lexeme.position, L"ESCAPE takes a text of one character");
    }
    Parsed node = Node(new SqlNodeBoolean(negated ? SqlOpNotLike : SqlOpLike, left.node.release(),
                                          pattern.node.release()),
                       position, {left.height, pattern.height});
    static_cast<SqlNodeBoolean*>(node.node.get())->SetEscape(escape);
    return node;
  }
  if (negated) Fail(L"expected IN, BETWEEN or LIKE");
  return left;
}

SqlParser::Parsed SqlParser::ParseExpression() {
  Parsed left = ParseTerm();
  for (;;) {
    int32_t op = IsSymbol(L"+")    ? SqlOpAdd
                 : IsSymbol(L"-")  ? SqlOpSubtract
                 : IsSymbol(L"||") ? SqlOpConcat
                                   : SqlOpNone;
    if (op == SqlOpNone) return left;
    int32_t position = Take().position;
    Parsed right = ParseTerm();
    left = Node(new SqlNodeArithmetic(op, left.node.release(), right.node.release()), position,
                {left.height, right.height});
  }
}

SqlParser::Parsed SqlParser::ParseTerm() {
  Parsed left = ParseUnary();
  for (;;) {
    int32_t op = IsSymbol(L"*") ? SqlOpMultiply : IsSymbol(L"/") ? SqlOpDivide : SqlOpNone;
    if (op == SqlOpNone) return left;
    int32_t position = Take().position;
    Parsed right = ParseUnary();
    left = Node(new SqlNodeArithmetic(op, left.node.release(), right.node.release()), position,
                {left.height, right.height});
  }
}

SqlParser::Parsed SqlParser::ParseUnary() {
  if (!IsSymbol(L"-") && !IsSymbol(L"+")) return ParsePrimary();
  bool minus = IsSymbol(L"-");
  int32_t position = Take().position;
  Enter();
  Parsed operand = ParseUnary();
  Leave();
  if (!minus) return operand;
  // A minus before a number is part of the number, so that literals come out negative.
  if (operand.node->GetKind() == SqlNodeKindNumber) {
    double value = static_cast<SqlNodeLiteral*>(operand.node.get())->GetNumber();
    return Node(SqlNodeLiteral::Number(-value), position, {});
  }
  return Node(new SqlNodeArithmetic(SqlOpNegate, operand.node.release(), nullptr), position,
              {operand.height});
}

SqlParser::Parsed SqlParser::ParsePrimary() {
  const SqlLexeme& lexeme = Peek();
  int32_t position = lexeme.position;
  switch (lexeme.token) {
    case SqlToken::Number: return Node(SqlNodeLiteral::Number(Take().number), position, {});
    case SqlToken::Text: return Node(SqlNodeLiteral::Text(Take().text), position, {});
    case SqlToken::Parameter:
      Take();
      return Node(new SqlNodeParameter(++parameters_), position, {});
    case SqlToken::DelimitedName: return ParseColumn();
    case SqlToken::Symbol:
      if (IsSymbol(L"(")) {
        if (IsWord(L"SELECT", 1)) return ParseSubquery(SqlNodeKindScalarSubquery, position);
        Take();
        Enter();
        Parsed inner = ParseCondition();
        Leave();
        ExpectSymbol(L")");
        return inner;
      }
      break;
    case SqlToken::Name: {
      if (TakeWord(L"NULL")) return Node(SqlNodeLiteral::Null(), position, {});
      if ((IsWord(L"DATE") || IsWord(L"TIMESTAMP")) && Peek(1).token == SqlToken::Text) {
        Take();
        const SqlLexeme& text = Take();
        double date = 0;
        if (!SqlLexer::ParseDate(text.text, &date)) {
          FailAt(text.position, L"a date is written 'yyyy-mm-dd' or 'yyyy-mm-dd hh:mm:ss'");
        }
        return Node(SqlNodeLiteral::Date(date), position, {});
      }
      if (IsWord(L"CURRENT_DATE")) {
        Take();
        return Node(new SqlNodeFunction(SqlFunctionCurrentDate), position, {});
      }
      if (IsSymbol(L"(", 1)) {
        int32_t function = SqlNodeFunction::FromName(lexeme.text);
        if (function == SqlFunctionNone || function == SqlFunctionCurrentDate) {
          Fail(L"unknown function");
        }
        Take();
        return ParseFunction(function, position);
      }
      if (IsNameToken()) return ParseColumn();
      break;
    }
    default: break;
  }
  Fail(L"expected a value");
}

SqlParser::Parsed SqlParser::ParseColumn() {
  std::unique_ptr<SqlNodeColumn> column = ParseColumnName();
  int32_t position = column->GetPosition();
  return Node(column.release(), position, {});
}

SqlParser::Parsed SqlParser::ParseFunction(int32_t function, int32_t position) {
  ExpectSymbol(L"(");
  Enter();
  std::unique_ptr<SqlNodeFunction> call;
  Parsed args[3];
  if (function == SqlFunctionCount && IsSymbol(L"*")) {
    Take();
    call = std::make_unique<SqlNodeFunction>(function);
    call->SetAllRows(true);
  } else if (function == SqlFunctionExtract) {
    static const wchar_t* const kParts[] = {L"YEAR", L"MONTH",  L"DAY",
                                            L"HOUR", L"MINUTE", L"SECOND"};
    int32_t part = 0;
    for (int32_t i = 0; i < 6 && !part; ++i) {
      if (TakeWord(kParts[i])) part = i + 1;
    }
    if (!part) Fail(L"expected YEAR, MONTH, DAY, HOUR, MINUTE or SECOND");
    ExpectWord(L"FROM");
    args[0] = ParseExpression();
    call = std::make_unique<SqlNodeFunction>(function, args[0].node.release());
    call->SetDatePart(part);
  } else if (function == SqlFunctionTrim) {
    int32_t ends = SqlTrimBoth;
    bool spec = true;
    if (TakeWord(L"LEADING")) {
      ends = SqlTrimLeading;
    } else if (TakeWord(L"TRAILING")) {
      ends = SqlTrimTrailing;
    } else if (!TakeWord(L"BOTH")) {
      spec = false;
    }
    if (spec && TakeWord(L"FROM")) {
      args[0] = ParseExpression();
    } else {
      Parsed first = ParseExpression();
      if (TakeWord(L"FROM")) {
        args[1] = std::move(first);
        args[0] = ParseExpression();
      } else {
        if (spec) Fail(L"expected FROM");
        args[0] = std::move(first);
      }
    }
    call =
        std::make_unique<SqlNodeFunction>(function, args[0].node.release(), args[1].node.release());
    call->SetTrimEnds(ends);
  } else if (function == SqlFunctionPosition) {
    args[0] = ParseExpression();
    ExpectWord(L"IN");
    args[1] = ParseExpression();
    call =
        std::make_unique<SqlNodeFunction>(function, args[0].node.release(), args[1].node.release());
  } else if (function == SqlFunctionSubstring) {
    args[0] = ParseExpression();
    if (TakeWord(L"FROM")) {
      args[1] = ParseExpression();
      if (TakeWord(L"FOR")) args[2] = ParseExpression();
    } else {
      ExpectSymbol(L",");
      args[1] = ParseExpression();
      if (TakeSymbol(L",")) args[2] = ParseExpression();
    }
    call = std::make_unique<SqlNodeFunction>(function, args[0].node.release(),
                                             args[1].node.release(), args[2].node.release());
  } else {
    bool two =
        function == SqlFunctionConcat || function == SqlFunctionMod || function == SqlFunctionPower;
    bool optionalSecond = function == SqlFunctionRound || function == SqlFunctionTruncate;
    args[0] = ParseExpression();
    if (two) {
      ExpectSymbol(L",");
      args[1] = ParseExpression();
    } else if (optionalSecond && TakeSymbol(L",")) {
      args[1] = ParseExpression();
    }
    call =
        std::make_unique<SqlNodeFunction>(function, args[0].node.release(), args[1].node.release());
  }
  ExpectSymbol(L")");
  Leave();
  return Node(call.release(), position, {args[0].height, args[1].height, args[2].height});
}

SqlParser::Parsed SqlParser::ParseSubquery(int32_t kind, int32_t position) {
  ExpectSymbol(L"(");
  Enter();
  int32_t height = 0;
  std::unique_ptr<SqlSelectStatement> query = ParseSelect(&height);
  Leave();
  ExpectSymbol(L")");
  SqlNode* node = nullptr;
  if (kind == SqlNodeKindExists) {
    node = new SqlNodeExists(query.release());
  } else if (kind == SqlNodeKindScalarSubquery) {
    node = new SqlNodeScalarSubquery(query.release());
  } else {
    auto* list = new SqlNodeValues();
    list->SetQuery(query.release());
    node = list;
  }
  return Node(node, position, {height});
}

namespace SqlParse {

int32_t ParseSqlStatement(const wchar_t* text, SqlStatement** statement, SqlParseError* error) {
  if (statement) *statement = nullptr;
  if (!text || !statement) return SqlStatusSyntax;
  SqlParseFailure failure{SqlStatusOk, -1, L""};
  try {
    SqlParser parser(text);
    std::unique_ptr<SqlStatement> parsed = parser.ParseStatement();
    // The check without column types: literals of different types compared, aggregates in
    // conditions, conditions where values belong. Subqueries are checked as statements of their
    // own.
    std::vector<SqlStatement*> pending{parsed.get()};
    while (!pending.empty() && failure.status == SqlStatusOk) {
      SqlStatement* current = pending.back();
      pending.pop_back();
      SqlCheck check;
      int32_t status = current->SemanticCheck(&check);
      if (status != SqlStatusOk && status != SqlStatusUntyped) {
        failure = {status, check.position, check.message};
        break;
      }
      if (SqlNodeWhere* where = current->GetWhereClause()) {
        auto subqueries = where->GetSubQueries();
        SqlNode* node = nullptr;
        while (subqueries->Next(&node) == S_OK) {
          if (SqlSelectStatement* query = SqlSubqueryOf(node)) pending.push_back(query);
        }
      }
    }
    if (failure.status == SqlStatusOk) {
      *statement = parsed.release();
      return SqlStatusOk;
    }
  } catch (const SqlParseFailure& thrown) {
    failure = thrown;
  } catch (const std::bad_alloc&) {
    failure = {SqlStatusNoMemory, -1, L"out of memory"};
  }
  if (error) {
    error->position = failure.position;
    error->message = failure.message;
  }
  return failure.status;
}

}  // namespace SqlParse

}  // namespace recordkitlib
