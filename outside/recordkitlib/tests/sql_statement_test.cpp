// Statements: their parts as callers read them, parse errors with their positions, the text they
// render back to, and the dialect the parser answers for.
#include <recordkitlib/sql_node_clause.h>
#include <recordkitlib/sql_node_function.h>
#include <recordkitlib/sql_node_leaf.h>
#include <recordkitlib/sql_node_operator.h>
#include <recordkitlib/sql_node_where.h>
#include <recordkitlib/sql_parse.h>
#include <recordkitlib/sql_predicates.h>
#include <recordkitlib/sql_statement.h>
#include <recordkitlib/sql_format_helper.h>

#include <interfaces/geodatabase/fields.h>
#include <zyqcore/string.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>

namespace recordkitlib {

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::unique_ptr<SqlStatement> Parse(const std::wstring& text) {
  SqlStatement* statement = nullptr;
  SqlParseError error;
  int32_t status = SqlParse::ParseSqlStatement(text.c_str(), &statement, &error);
  EXPECT_EQ(SqlStatusOk, status) << Narrow(text) << ": " << Narrow(error.message);
  return std::unique_ptr<SqlStatement>(statement);
}

TEST(SqlStatementTest, SelectGivesItsListTablesJoinsOrderAndDistinct) {
  auto statement = Parse(
      L"select distinct a.x, UPPER(a.y), b.* from a inner join b on a.k = b.k and b.v > 1 "
      L"left outer join c on c.k = a.k, d where a.x > 0 order by a.x desc nocase, b.y asc");
  ASSERT_EQ(SqlStatementSelect, statement->GetStatementType());
  auto* select = static_cast<SqlSelectStatement*>(statement.get());
  EXPECT_TRUE(select->IsDistinct());
  SqlNodeSelectList* list = select->GetSelectList();
  ASSERT_EQ(3, list->GetItemCount());
  ASSERT_EQ(SqlNodeKindColumn, list->GetItem(0)->GetKind());
  EXPECT_EQ(L"a.x", static_cast<SqlNodeColumn*>(list->GetItem(0))->GetQualifiedName());
  ASSERT_EQ(SqlNodeKindFunction, list->GetItem(1)->GetKind());
  EXPECT_EQ(SqlFunctionUpper, static_cast<SqlNodeFunction*>(list->GetItem(1))->FunctionName());
  std::wstring qualifier;
  EXPECT_TRUE(list->AllFieldsSelected(&qualifier));
  EXPECT_EQ(L"b", qualifier);

  SqlNodeTables* tables = select->GetTables();
  std::vector<std::wstring> names;
  tables->GetTables(&names);
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c", L"d"}), names);
  EXPECT_EQ(JoinOperatorInner, tables->GetJoinOperator(1));
  EXPECT_EQ(JoinOperatorLeft, tables->GetJoinOperator(2));
  EXPECT_EQ(JoinOperatorComma, tables->GetJoinOperator(3));
  ASSERT_NE(nullptr, tables->GetJoinCondition(1));
  EXPECT_EQ(SqlOpAnd, tables->GetJoinCondition(1)->GetOperator());
  EXPECT_EQ(SqlNodeKindBoolean, tables->GetJoinCondition(1)->GetKind());
  auto* equality = static_cast<SqlNodeBinary*>(
      static_cast<SqlNodeBinary*>(tables->GetJoinCondition(1))->GetLeft());
  EXPECT_EQ(SqlOpEqual, equality->GetOperator());
  EXPECT_EQ(nullptr, tables->GetJoinCondition(3));
  EXPECT_EQ(L"a", select->GetTableName());

  ASSERT_EQ(2, select->GetOrderByCount());
  EXPECT_FALSE(select->GetOrderBy(0)->IsAscending());
  EXPECT_EQ(L"nocase", select->GetOrderBy(0)->GetCollation());
  EXPECT_EQ(L"b.y", select->GetOrderBy(1)->GetColumn()->GetQualifiedName());
  EXPECT_TRUE(select->GetOrderBy(1)->IsAscending());
  EXPECT_TRUE(select->GetOrderBy(1)->GetCollation().empty());

  // The statement's symbol table lists the select list's columns; the where clause has its own.
  std::vector<std::wstring> columns;
  select->GetSymbolTable()->GetColumnNames(&columns);
  EXPECT_EQ((std::vector<std::wstring>{L"x", L"y"}), columns);
  EXPECT_EQ(SqlStatusUntyped, select->SemanticCheck());
}

TEST(SqlStatementTest, NodeKindsAndCodesAreThoseCallersRelyOn) {
  auto statement = Parse(
      L"SELECT * FROM t WHERE a IS NULL AND b + 1 = 2 AND c IN (1, 2) AND d BETWEEN 1 AND 2 "
      L"AND e LIKE 'x' AND f = 'x' AND g = 1.5 AND h = DATE '2001-02-03' AND i = ? AND "
      L"EXISTS (SELECT * FROM u) AND j = (SELECT MIN(k) FROM u)");
  std::vector<SqlNode*> conjuncts;
  SqlNode* node = statement->GetWhereClause()->GetRoot();
  while (node->GetKind() == SqlNodeKindBoolean && node->GetOperator() == SqlOpAnd) {
    conjuncts.insert(conjuncts.begin(), static_cast<SqlNodeBinary*>(node)->GetRight());
    node = static_cast<SqlNodeBinary*>(node)->GetLeft();
  }
  conjuncts.insert(conjuncts.begin(), node);
  ASSERT_EQ(11u, conjuncts.size());
  auto right = [&](size_t i) { return static_cast<SqlNodeBinary*>(conjuncts[i])->GetRight(); };
  auto left = [&](size_t i) { return static_cast<SqlNodeBinary*>(conjuncts[i])->GetLeft(); };
  EXPECT_EQ(SqlNodeKindNullTest, conjuncts[0]->GetKind());
  EXPECT_EQ(SqlOpIs, conjuncts[0]->GetOperator());
  EXPECT_TRUE(right(0)->IsNull());
  EXPECT_EQ(SqlNodeKindArithmetic, left(1)->GetKind());
  EXPECT_EQ(SqlNodeKindValues, right(2)->GetKind());
  EXPECT_EQ(2, right(2)->GetOperandCount());
  EXPECT_EQ(SqlNodeKindValues, right(3)->GetKind());
  EXPECT_EQ(SqlOpLike, conjuncts[4]->GetOperator());
  EXPECT_EQ(SqlNodeKindString, right(5)->GetKind());
  EXPECT_EQ(SqlNodeKindNumber, right(6)->GetKind());
  EXPECT_EQ(SqlNodeKindDate, right(7)->GetKind());
  EXPECT_DOUBLE_EQ(36925, static_cast<SqlNodeLiteral*>(right(7))->GetNumber());
  EXPECT_EQ(SqlNodeKindParameter, right(8)->GetKind());
  EXPECT_EQ(1, static_cast<SqlNodeParameter*>(right(8))->GetNumber());
  EXPECT_EQ(SqlNodeKindExists, conjuncts[9]->GetKind());
  EXPECT_EQ(SqlNodeKindScalarSubquery, right(10)->GetKind());
  EXPECT_EQ(SqlNodeKindColumn, left(10)->GetKind());
}

TEST(SqlStatementTest, DataChangesAndDefinitionsGiveTheirParts) {
  auto insert = Parse(L"INSERT INTO t (a, \"b c\", d) VALUES (-5, 'it''s', NULL)");
  ASSERT_EQ(SqlStatementInsert, insert->GetStatementType());
  auto* ins = static_cast<SqlInsertStatement*>(insert.get());
  EXPECT_EQ(L"t", ins->GetTableName());
  ASSERT_EQ(3, ins->GetColumnCount());
  EXPECT_EQ(L"b c", ins->GetColumn(1)->GetName());
  ASSERT_EQ(3, ins->GetValueCount());
  EXPECT_EQ(-5, static_cast<SqlNodeLiteral*>(ins->GetValue(0))->GetNumber());
  EXPECT_EQ(L"it's", static_cast<SqlNodeLiteral*>(ins->GetValue(1))->GetText());
  EXPECT_TRUE(ins->GetValue(2)->IsNull());
  // The value type a caller writes into a column node is checked against the value.
  ins->GetColumn(0)->SetDataType(DataTypeText);
  EXPECT_EQ(SqlStatusType, ins->SemanticCheck());

  auto update = Parse(L"UPDATE t SET t.a = 5, b = b * 2 WHERE c = 1");
  auto* upd = static_cast<SqlUpdateStatement*>(update.get());
  ASSERT_EQ(2, upd->GetAssignmentCount());
  EXPECT_EQ(L"t", upd->GetAssignedColumn(0)->GetQualifier());
  EXPECT_EQ(SqlNodeKindArithmetic, upd->GetAssignedValue(1)->GetKind());
  ASSERT_NE(nullptr, upd->GetWhereClause());

  auto remove = Parse(L"DELETE FROM owner.t");
  EXPECT_EQ(SqlStatementDelete, remove->GetStatementType());
  EXPECT_EQ(L"owner.t", remove->GetTableName());
  EXPECT_EQ(nullptr, remove->GetWhereClause());

  auto create = Parse(
      L"CREATE TABLE t (id OBJECTID NOT NULL, name VARCHAR(50) DEFAULT 'n', v DOUBLE PRECISION "
      L"DEFAULT -1.5, w CHARACTER VARYING, d DATE DEFAULT DATE '2000-01-01', s SMALLINT NULL)");
  auto* table = static_cast<SqlCreateTableStatement*>(create.get());
  ASSERT_EQ(6, table->GetColumnDefinitionCount());
  EXPECT_EQ(ovixFieldTypeOID, table->GetColumnDefinition(0)->GetFieldType());
  EXPECT_FALSE(table->GetColumnDefinition(0)->IsNullable());
  SqlNodeColumnDefinition* name = table->GetColumnDefinition(1);
  EXPECT_EQ(ovixFieldTypeString, name->GetFieldType());
  EXPECT_EQ(50, name->GetLength());
  EXPECT_TRUE(name->IsNullable());
  EXPECT_EQ(DataTypeText, name->GetDefaultKind());
  EXPECT_EQ(L"n", name->GetDefaultText());
  EXPECT_EQ(DataTypeNumber, table->GetColumnDefinition(2)->GetDefaultKind());
  EXPECT_EQ(-1.5, table->GetColumnDefinition(2)->GetDefaultNumber());
  EXPECT_EQ(255, table->GetColumnDefinition(3)->GetLength());
  EXPECT_EQ(DataTypeDate, table->GetColumnDefinition(4)->GetDefaultKind());
  EXPECT_EQ(ovixFieldTypeSmallInteger, table->GetColumnDefinition(5)->GetFieldType());

  auto alter = Parse(L"ALTER TABLE t ADD COLUMN n INTEGER, DROP old, ADD m REAL");
  auto* alt = static_cast<SqlAlterTableStatement*>(alter.get());
  EXPECT_EQ(SqlStatementAlterTable, alt->GetStatementType());
  ASSERT_EQ(2, alt->GetAddedColumnCount());
  EXPECT_EQ(ovixFieldTypeSingle, alt->GetAddedColumn(1)->GetFieldType());
  EXPECT_EQ((std::vector<std::wstring>{L"old"}), alt->GetDroppedColumns());

  auto index = Parse(L"CREATE UNIQUE INDEX ix ON t (a, b)");
  auto* idx = static_cast<SqlCreateIndexStatement*>(index.get());
  EXPECT_EQ(SqlStatementCreateIndex, idx->GetStatementType());
  EXPECT_TRUE(idx->IsUnique());
  EXPECT_EQ(L"ix", idx->GetIndexName());
  EXPECT_EQ(2, idx->GetColumnCount());

  for (const wchar_t* text : {L"DROP INDEX ix ON t", L"DROP INDEX t.ix"}) {
    auto drop = Parse(text);
    auto* di = static_cast<SqlDropIndexStatement*>(drop.get());
    EXPECT_EQ(SqlStatementDropIndex, di->GetStatementType());
    EXPECT_EQ(L"ix", di->GetIndexName());
    EXPECT_EQ(L"t", di->GetTableName());
  }
  EXPECT_EQ(SqlStatementDropTable, Parse(L"DROP TABLE t;")->GetStatementType());
}

TEST(SqlStatementTest, TextsThatDoNotParseFailWithTheirPosition) {
  struct Case {
    const wchar_t* text;
    int32_t status;
    int32_t position;
  } cases[] = {
      {L"", SqlStatusSyntax, 0},
      {L"SELEC * FROM t", SqlStatusSyntax, 0},
      {L"SELECT * FROM t WHERE", SqlStatusSyntax, 21},
      {L"SELECT * FROM t WHERE a = ", SqlStatusSyntax, 26},
      {L"SELECT * FROM t WHERE a = 'x", SqlStatusSyntax, 26},
      {L"SELECT * FROM t WHERE \"a = 1", SqlStatusSyntax, 22},
      {L"SELECT * FROM t WHERE a = 1 AND", SqlStatusSyntax, 31},
      {L"SELECT * FROM t WHERE a = 1; DROP TABLE t", SqlStatusSyntax, 29},
      {L"SELECT * FROM t WHERE a = 1 OR 1 = 1 --", SqlStatusSyntax, 39},
      {L"SELECT * FROM t WHERE a = #1#", SqlStatusSyntax, 26},
      {L"SELECT * FROM t WHERE a IN ()", SqlStatusSyntax, 28},
      {L"SELECT * FROM t WHERE a BETWEEN 1", SqlStatusSyntax, 33},
      {L"SELECT * FROM t WHERE a NOT = 1", SqlStatusSyntax, 24},
      {L"SELECT * FROM t WHERE a LIKE 'x' ESCAPE 'ab'", SqlStatusSyntax, 40},
      {L"SELECT * FROM t WHERE FOO(a) = 1", SqlStatusSyntax, 22},
      {L"SELECT * FROM t WHERE a = 1e999", SqlStatusSyntax, 26},
      {L"SELECT * FROM t WHERE a = 12abc", SqlStatusSyntax, 28},
      {L"SELECT * FROM t WHERE d = DATE '2001-02-30'", SqlStatusSyntax, 31},
      {L"SELECT * FROM t WHERE d = DATE '2001-2-3'", SqlStatusSyntax, 31},
      {L"SELECT * FROM t WHERE select = 1", SqlStatusSyntax, 22},
      {L"SELECT * FROM t WHERE a = 1 GROUP BY a", SqlStatusSyntax, 28},
      {L"SELECT * FROM t WHERE a = 'x' + 1", SqlStatusType, 26},
      {L"SELECT * FROM t WHERE 1 = 'x'", SqlStatusType, 24},
      {L"SELECT * FROM t WHERE a", SqlStatusType, 22},
      {L"SELECT * FROM t WHERE a = 1 AND b", SqlStatusType, 32},
      {L"SELECT * FROM t WHERE (a = 1) = 1", SqlStatusType, 25},
      {L"SELECT * FROM t WHERE COUNT(a) = 1", SqlStatusUsage, 22},
      {L"SELECT * FROM t WHERE UPPER(1) = 'A'", SqlStatusType, 28},
      {L"SELECT a, MAX(b) FROM t", SqlStatusUsage, -1},
      {L"SELECT * FROM t WHERE EXISTS (SELECT * FROM u WHERE 1 = 'x')", SqlStatusType, 54},
      {L"INSERT INTO t (a, b) VALUES (1)", SqlStatusSyntax, 28},
      {L"CREATE TABLE t (a NUMBERX)", SqlStatusSyntax, 18},
      {L"CREATE TABLE t (a VARCHAR(0))", SqlStatusSyntax, 27},
      {L"CREATE TABLE t (a VARCHAR(33333333333333333333))", SqlStatusSyntax, 26},
      {L"CREATE TABLE t (a VARCHAR(2.5))", SqlStatusSyntax, 26},
      {L"UPDATE t SET a = 1 WHERE", SqlStatusSyntax, 24},
  };
  for (const Case& c : cases) {
    SqlStatement* statement = reinterpret_cast<SqlStatement*>(1);
    SqlParseError error;
    EXPECT_EQ(c.status, SqlParse::ParseSqlStatement(c.text, &statement, &error)) << Narrow(c.text);
    EXPECT_EQ(c.position, error.position) << Narrow(c.text) << ": " << Narrow(error.message);
    EXPECT_FALSE(error.message.empty());
    EXPECT_EQ(nullptr, statement);
  }
  SqlStatement* statement = nullptr;
  EXPECT_EQ(SqlStatusSyntax, SqlParse::ParseSqlStatement(nullptr, &statement));
}

TEST(SqlStatementTest, NestingDeeperThanTheParserFollowsIsRefused) {
  std::wstring deep = L"SELECT * FROM t WHERE ";
  for (int i = 0; i < 5000; ++i) deep += L"(";
  deep += L"a = 1";
  for (int i = 0; i < 5000; ++i) deep += L")";
  SqlStatement* statement = nullptr;
  EXPECT_EQ(SqlStatusTooComplex, SqlParse::ParseSqlStatement(deep.c_str(), &statement));
  std::wstring chain = L"SELECT * FROM t WHERE a = 0";
  for (int i = 0; i < 5000; ++i) chain += L" + 1";
  EXPECT_EQ(SqlStatusTooComplex, SqlParse::ParseSqlStatement(chain.c_str(), &statement));
  std::wstring negations = L"SELECT * FROM t WHERE ";
  for (int i = 0; i < 5000; ++i) negations += L"NOT ";
  negations += L"a = 1";
  EXPECT_EQ(SqlStatusTooComplex, SqlParse::ParseSqlStatement(negations.c_str(), &statement));
  EXPECT_EQ(nullptr, statement);
  // Within the bounds a long chain parses and evaluates.
  std::wstring fine = L"SELECT * FROM t WHERE a = 0";
  for (int i = 0; i < 300; ++i) fine += L" + 1";
  EXPECT_EQ(SqlStatusOk, SqlParse::ParseSqlStatement(fine.c_str(), &statement));
  delete statement;
}

TEST(SqlStatementTest, RenderingGivesTextThatParsesIntoTheSameStatement) {
  struct Case {
    const wchar_t* text;
    const wchar_t* rendered;
  } cases[] = {
      {L"select a,b from t where a=1 and (b<2 or c>=3)",
       L"SELECT a, b FROM t WHERE a = 1 AND (b < 2 OR c >= 3)"},
      {L"SELECT * FROM t WHERE NOT (a = 1 AND b = 2)", nullptr},
      {L"SELECT * FROM t WHERE a - (b - c) = (a - b) - c",
       L"SELECT * FROM t WHERE a - (b - c) = a - b - c"},
      {L"SELECT * FROM t WHERE a * (b + c) / 2 <> -a",
       L"SELECT * FROM t WHERE a * (b + c) / 2 <> - a"},
      {L"SELECT * FROM t WHERE -(a) = - -3", L"SELECT * FROM t WHERE - a = 3"},
      {L"SELECT * FROM t WHERE a IN (1, 2.5, -3e-07) AND b NOT IN ('x', 'y''z')", nullptr},
      {L"SELECT * FROM t WHERE a NOT BETWEEN 1 + 1 AND 3 AND b LIKE 'a\\%' ESCAPE '\\'", nullptr},
      {L"SELECT * FROM t WHERE d >= DATE '2001-02-03' AND d < TIMESTAMP '2001-02-03 04:05:06.789'",
       L"SELECT * FROM t WHERE d >= DATE '2001-02-03' AND d < DATE '2001-02-03 04:05:06.789'"},
      {L"SELECT * FROM t WHERE \"select\" = 1 AND \"a b\".\"c\"\"d\" = 2 AND \"plain\" = 3",
       L"SELECT * FROM t WHERE \"select\" = 1 AND \"a b\".\"c\"\"d\" = 2 AND plain = 3"},
      {L"SELECT \"a..b\".c, \"x.y\" FROM \"my..table\", \"my table\".t WHERE \".q\".\"z\" = 1",
       L"SELECT \"a..b\".c, \"x.y\" FROM \"my..table\", \"my table\".t WHERE \".q\".z = 1"},
      {L"DELETE FROM \"t.\" WHERE \"a.\".b = 1", nullptr},
      {L"SELECT * FROM t WHERE a IS NOT NULL AND (b IS NULL OR c = 1)", nullptr},
      {L"SELECT * FROM t WHERE UPPER(TRIM(LEADING 'x' FROM a)) || SUBSTRING(b FROM 1 FOR 2) = 'q'",
       L"SELECT * FROM t WHERE UPPER(TRIM(LEADING 'x' FROM a)) || SUBSTRING(b, 1, 2) = 'q'"},
      {L"SELECT * FROM t WHERE EXTRACT(YEAR FROM d) = 2001 AND d > CURRENT_DATE AND "
       L"POSITION('a' IN b) = 1 AND ROUND(x, 2) = MOD(y, 3)",
       nullptr},
      {L"SELECT DISTINCT COUNT(*) FROM a JOIN b ON a.k = b.k LEFT JOIN c ON c.k = a.k ORDER BY a.k "
       L"DESC COLLATE NOCASE",
       L"SELECT DISTINCT COUNT(*) FROM a INNER JOIN b ON a.k = b.k LEFT JOIN c ON c.k = a.k "
       L"ORDER BY a.k DESC NOCASE"},
      {L"SELECT * FROM t WHERE a IN (SELECT b FROM u WHERE c = ?) AND EXISTS (SELECT * FROM v)",
       nullptr},
      {L"INSERT INTO t (a, b) VALUES (1, 'x')", nullptr},
      {L"UPDATE t SET a = a + 1, b = NULL WHERE c LIKE 'x%'", nullptr},
      {L"DELETE FROM t WHERE a = 1", nullptr},
      {L"CREATE TABLE t (a INTEGER NOT NULL, b VARCHAR(20) DEFAULT 'x', c DATE)", nullptr},
      {L"ALTER TABLE t ADD a REAL, DROP b", nullptr},
      {L"CREATE UNIQUE INDEX i ON t (a, b)", nullptr},
      {L"DROP INDEX t.i", L"DROP INDEX i ON t"},
      {L"DROP TABLE t", nullptr},
  };
  for (const Case& c : cases) {
    auto first = Parse(c.text);
    ASSERT_NE(nullptr, first) << Narrow(c.text);
    std::wstring rendered = first->ToString();
    EXPECT_EQ(c.rendered ? c.rendered : c.text, rendered);
    auto second = Parse(rendered);
    ASSERT_NE(nullptr, second) << Narrow(rendered);
    EXPECT_EQ(rendered, second->ToString());
  }
}

TEST(SqlStatementTest, SubFieldFormWritesColumnsAsTheyAre) {
  auto statement = Parse(L"SELECT \"a b\", t.c FROM t WHERE \"a b\" = 1");
  auto* select = static_cast<SqlSelectStatement*>(statement.get());
  SqlFormatHelper subFields(true);
  String list;
  subFields.Append(select->GetSelectList(), list);
  EXPECT_STREQ(L"a b, t.c", list.c_str());
  SqlFormatHelper where;
  std::wstring text;
  where.Append(select->GetWhereClause(), text);
  EXPECT_EQ(L"\"a b\" = 1", text);
}

TEST(SqlStatementTest, DialectAnswersMatchWhatTheParserAccepts) {
  std::wstring name;
  EXPECT_TRUE(SqlParse::GetFunctionName(SqlFunctionUpper, &name));
  EXPECT_EQ(L"UPPER", name);
  EXPECT_TRUE(SqlParse::GetFunctionName(SqlFunctionLower, &name));
  EXPECT_EQ(L"LOWER", name);
  EXPECT_FALSE(SqlParse::GetFunctionName(6, &name));  // no variance function
  EXPECT_FALSE(SqlParse::GetFunctionName(0, &name));
  // Every advertised function parses in a where clause or a select list.
  for (int32_t code = 0; code <= 60; ++code) {
    if (!SqlParse::GetFunctionName(code, &name)) continue;
    std::wstring text;
    switch (code) {
      case SqlFunctionCurrentDate: text = L"SELECT * FROM t WHERE d < CURRENT_DATE"; break;
      case SqlFunctionExtract: text = L"SELECT * FROM t WHERE EXTRACT(DAY FROM d) = 1"; break;
      case SqlFunctionPosition: text = L"SELECT * FROM t WHERE POSITION('a' IN s) = 1"; break;
      case SqlFunctionConcat: text = L"SELECT * FROM t WHERE CONCAT(s, 'a') = 'b'"; break;
      case SqlFunctionMod:
      case SqlFunctionPower: text = L"SELECT * FROM t WHERE " + name + L"(x, 2) = 1"; break;
      case SqlFunctionSubstring: text = L"SELECT * FROM t WHERE SUBSTRING(s, 1, 1) = 'a'"; break;
      case SqlFunctionTrim:
      case SqlFunctionUpper:
      case SqlFunctionLower: text = L"SELECT * FROM t WHERE " + name + L"(s) = 'a'"; break;
      case SqlFunctionCharLength: text = L"SELECT * FROM t WHERE CHAR_LENGTH(s) = 1"; break;
      default:
        text = code <= SqlFunctionAvg ? L"SELECT " + name + L"(x) FROM t"
                                      : L"SELECT * FROM t WHERE " + name + L"(x) = 1";
    }
    EXPECT_NE(nullptr, Parse(text)) << code;
  }
  char ch = 0;
  EXPECT_TRUE(SqlParse::GetSpecialCharacter(1, &ch));
  EXPECT_EQ('%', ch);
  EXPECT_TRUE(SqlParse::GetSpecialCharacter(2, &ch));
  EXPECT_EQ('_', ch);
  EXPECT_TRUE(SqlParse::GetSpecialCharacter(3, &ch));
  EXPECT_EQ('"', ch);
  EXPECT_TRUE(SqlParse::GetSpecialCharacter(4, &ch));
  EXPECT_EQ('"', ch);
  EXPECT_FALSE(SqlParse::GetSpecialCharacter(5, &ch));
  // Each bit of the two masks is advertised exactly when a statement using it parses.
  struct Bit {
    int32_t mask;  // 0 for predicates, 1 for clauses
    int32_t bit;
    const wchar_t* text;
  } bits[] = {
      {0, ovixSQLPredicateEQ, L"SELECT * FROM t WHERE a = 1"},
      {0, ovixSQLPredicateNotEQ, L"SELECT * FROM t WHERE a <> 1"},
      {0, ovixSQLPredicateLT, L"SELECT * FROM t WHERE a < 1"},
      {0, ovixSQLPredicateGT, L"SELECT * FROM t WHERE a > 1"},
      {0, ovixSQLPredicateLE, L"SELECT * FROM t WHERE a <= 1"},
      {0, ovixSQLPredicateGE, L"SELECT * FROM t WHERE a >= 1"},
      {0, ovixSQLPredicateBetween, L"SELECT * FROM t WHERE a BETWEEN 1 AND 2"},
      {0, ovixSQLPredicateNotBetween, L"SELECT * FROM t WHERE a NOT BETWEEN 1 AND 2"},
      {0, ovixSQLPredicateIN, L"SELECT * FROM t WHERE a IN (1, 2)"},
      {0, ovixSQLPredicateNotIN, L"SELECT * FROM t WHERE a NOT IN (1, 2)"},
      {0, ovixSQLPredicateLIKE, L"SELECT * FROM t WHERE s LIKE 'a%'"},
      {0, SqlPredicateNotLike, L"SELECT * FROM t WHERE s NOT LIKE 'a%'"},
      {0, SqlPredicateIsNull, L"SELECT * FROM t WHERE a IS NULL"},
      {0, SqlPredicateIsNotNull, L"SELECT * FROM t WHERE a IS NOT NULL"},
      {0, SqlPredicateExists, L"SELECT * FROM t WHERE EXISTS (SELECT * FROM u)"},
      {0, SqlPredicateNotExists, L"SELECT * FROM t WHERE NOT EXISTS (SELECT * FROM u)"},
      {1, SqlClauseDistinct, L"SELECT DISTINCT a FROM t"},
      {1, SqlClauseAll, L"SELECT ALL a FROM t"},
      {1, SqlClauseAs, L"SELECT a AS b FROM t"},
      {1, SqlClauseOrderBy, L"SELECT a FROM t ORDER BY a"},
      {1, SqlClauseGroupBy, L"SELECT a FROM t GROUP BY a"},
  };
  int32_t predicates = 0, clauses = 0;
  for (const Bit& b : bits) {
    SqlStatement* parsed = nullptr;
    bool parses = SqlParse::ParseSqlStatement(b.text, &parsed) == SqlStatusOk;
    delete parsed;
    int32_t mask = b.mask ? SqlParse::GetSupportedClauses() : SqlParse::GetSupportedPredicates();
    EXPECT_EQ(parses, (mask & b.bit) != 0) << Narrow(b.text);
    (b.mask ? clauses : predicates) |= b.bit;
  }
  // The table names every bit either mask sets.
  EXPECT_EQ(0, SqlParse::GetSupportedPredicates() & ~predicates);
  EXPECT_EQ(0, SqlParse::GetSupportedClauses() & ~clauses);
  EXPECT_FALSE(SqlParse::GetIdentifierCase());
  EXPECT_FALSE(SqlParse::GetDelimitedIdentifierCase());
  EXPECT_TRUE(SqlParse::GetStringComparisonCase());
  std::vector<std::wstring> keywords;
  SqlParse::GetKeywords(&keywords);
  EXPECT_NE(keywords.end(), std::find(keywords.begin(), keywords.end(), L"SELECT"));
  EXPECT_NE(keywords.end(), std::find(keywords.begin(), keywords.end(), L"WHERE"));
  // Names that are no words of the grammar stay usable, as existing tables have them.
  EXPECT_NE(nullptr, Parse(L"SELECT date, value, size FROM t WHERE date > DATE '2000-01-01'"));
  // Every word of the grammar that cannot be a plain name is a keyword the dialect lists, so that
  // the names a workspace lets through its keyword check are names the parser reads.
  const wchar_t* const words[] = {
      L"ADD",       L"ALL",      L"ALTER",     L"AND",          L"AS",        L"ASC",
      L"BETWEEN",   L"BOTH",     L"BY",        L"CHAR",         L"CHARACTER", L"COLLATE",
      L"COLUMN",    L"CREATE",   L"CROSS",     L"CURRENT_DATE", L"DATE",      L"DAY",
      L"DEFAULT",   L"DELETE",   L"DESC",      L"DISTINCT",     L"DOUBLE",    L"DROP",
      L"ESCAPE",    L"EXISTS",   L"FLOAT",     L"FOR",          L"FROM",      L"FULL",
      L"GLOBALID",  L"GUID",     L"HOUR",      L"INDEX",        L"INNER",     L"INSERT",
      L"INT",       L"INTEGER",  L"INTO",      L"IS",           L"JOIN",      L"LEADING",
      L"LEFT",      L"LIKE",     L"MINUTE",    L"MONTH",        L"NOCASE",    L"NOT",
      L"NULL",      L"OBJECTID", L"ON",        L"OR",           L"ORDER",     L"OUTER",
      L"PRECISION", L"REAL",     L"RIGHT",     L"SECOND",       L"SELECT",    L"SET",
      L"SMALLINT",  L"TABLE",    L"TIMESTAMP", L"TRAILING",     L"UNIQUE",    L"UPDATE",
      L"VALUES",    L"VARCHAR",  L"VARYING",   L"WHERE",        L"XML",       L"YEAR",
  };
  for (const wchar_t* word : words) {
    std::wstring text = std::wstring(L"SELECT a FROM t WHERE ") + word + L" = 1";
    SqlStatement* parsed = nullptr;
    bool isName = SqlParse::ParseSqlStatement(text.c_str(), &parsed) == SqlStatusOk;
    delete parsed;
    bool listed = std::find(keywords.begin(), keywords.end(), word) != keywords.end();
    EXPECT_TRUE(isName || listed) << Narrow(word);
  }
  // Among them INDEX, which only CREATE and DROP take: a column may have that name.
  EXPECT_NE(nullptr, Parse(L"SELECT index FROM t WHERE index > 1 ORDER BY index"));
  EXPECT_NE(nullptr, Parse(L"CREATE INDEX index ON t (index)"));
}

}  // namespace

}  // namespace recordkitlib
