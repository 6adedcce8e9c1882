// Where clauses evaluated over rows: three-valued logic, every predicate, arithmetic, functions and
// dates; and the parameters, terms and subqueries of a where clause.
#include <recordkitlib/sql_node_leaf.h>
#include <recordkitlib/sql_node_operator.h>
#include <recordkitlib/sql_node_subquery.h>
#include <recordkitlib/sql_node_where.h>
#include <recordkitlib/sql_parse.h>
#include <recordkitlib/sql_predicates.h>
#include <recordkitlib/sql_statement.h>
#include <zyqcore/variant.h>

#include "failing_allocations.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace recordkitlib {

namespace {

std::unique_ptr<SqlStatement> Parse(const std::wstring& text) {
  SqlStatement* statement = nullptr;
  SqlParseError error;
  int32_t status = SqlParse::ParseSqlStatement(text.c_str(), &statement, &error);
  EXPECT_EQ(SqlStatusOk, status) << std::string(text.begin(), text.end()) << " at "
                                 << error.position;
  return std::unique_ptr<SqlStatement>(statement);
}

Variant Date(double value) {
  Variant v;
  v.vt = VT_DATE;
  v.date = value;
  return v;
}

Variant Null() {
  Variant v;
  v.vt = VT_NULL;
  return v;
}

// The row every case is evaluated over: n = 5, x = 2.5, s = 'Abc', e = '' , z NULL,
// d = 2020-03-15 10:30:00, g an opaque value (a geometry's presence), m NULL.
struct Row {
  std::wstring name;
  Variant value;
};

std::vector<Row> TestRow() {
  Variant geometry;
  geometry.vt = VT_I4;
  geometry.lVal = 1;
  return {{L"n", Variant(5)},      {L"x", Variant(2.5)}, {L"s", Variant(L"Abc")},
          {L"e", Variant(L"")},    {L"z", Null()},       {L"d", Date(43905.4375)},
          {L"t", Variant(L"a%b")}, {L"m", Null()}};
}

// The truth of a condition over the test row: 'T', 'F' or 'U'.
char Truth(const std::wstring& condition) {
  auto statement = Parse(L"SELECT * FROM t WHERE " + condition);
  if (!statement) return '!';
  SqlNodeWhere* where = statement->GetWhereClause();
  std::vector<std::wstring> names;
  where->GetSymbolTable()->GetColumnNames(&names);
  std::vector<Row> row = TestRow();
  std::vector<Variant> values;
  for (const std::wstring& name : names) {
    Variant value = Null();
    for (const Row& r : row) {
      if (r.name == name) value = r.value;
    }
    values.push_back(value);
  }
  where->GetSymbolTable()->SetColumnValues(values.data(), static_cast<int32_t>(values.size()));
  SqlTruth truth = where->EvaluateTruth();
  // Evaluate answers true only for true.
  EXPECT_EQ(truth == SqlTruth::True,
            where->Evaluate(values.data(), static_cast<int32_t>(values.size())));
  return truth == SqlTruth::True ? 'T' : truth == SqlTruth::False ? 'F' : 'U';
}

TEST(SqlWhereTest, EvaluatesConditionsWithThreeValuedLogic) {
  struct Case {
    const wchar_t* condition;
    char expected;
  } cases[] = {
      // Comparisons and NULL.
      {L"n = 5", 'T'},
      {L"n <> 5", 'F'},
      {L"n != 4", 'T'},
      {L"n < 5", 'F'},
      {L"n <= 5", 'T'},
      {L"n > 4.5", 'T'},
      {L"n >= 6", 'F'},
      {L"5 = n", 'T'},
      {L"z = 1", 'U'},
      {L"z <> 1", 'U'},
      {L"z = z", 'U'},
      {L"n = NULL", 'U'},
      {L"NOT z = 1", 'U'},
      {L"z IS NULL", 'T'},
      {L"z IS NOT NULL", 'F'},
      {L"n IS NULL", 'F'},
      {L"e IS NULL", 'F'},
      {L"g IS NULL", 'T'},
      // AND, OR, NOT over unknown.
      {L"z = 1 AND n = 5", 'U'},
      {L"z = 1 AND n = 4", 'F'},
      {L"z = 1 OR n = 5", 'T'},
      {L"z = 1 OR n = 4", 'U'},
      {L"NOT (z = 1 OR n = 4)", 'U'},
      {L"NOT n = 4", 'T'},
      {L"NOT NOT n = 5", 'T'},
      {L"n = 5 OR n = 4 AND x = 0", 'T'},
      {L"(n = 5 OR n = 4) AND x = 0", 'F'},
      // Texts: case counts, trailing spaces do not.
      {L"s = 'Abc'", 'T'},
      {L"s = 'abc'", 'F'},
      {L"s = 'Abc   '", 'T'},
      {L"s < 'B'", 'T'},
      {L"e = ''", 'T'},
      {L"e = ' '", 'T'},
      // LIKE.
      {L"s LIKE 'A%'", 'T'},
      {L"s LIKE 'a%'", 'F'},
      {L"s LIKE '_b_'", 'T'},
      {L"s LIKE '%c'", 'T'},
      {L"s LIKE 'Ab'", 'F'},
      {L"s NOT LIKE 'Ab%'", 'F'},
      {L"z LIKE '%'", 'U'},
      {L"t LIKE 'a!%b' ESCAPE '!'", 'T'},
      {L"s LIKE 'A!%' ESCAPE '!'", 'F'},
      {L"e LIKE '%'", 'T'},
      // IN.
      {L"n IN (1, 5, 9)", 'T'},
      {L"n IN (1, 2)", 'F'},
      {L"n IN (1, NULL)", 'U'},
      {L"n IN (5, NULL)", 'T'},
      {L"n NOT IN (1, 2)", 'T'},
      {L"n NOT IN (1, NULL)", 'U'},
      {L"z IN (1, 2)", 'U'},
      {L"s IN ('x', 'Abc')", 'T'},
      // BETWEEN.
      {L"n BETWEEN 1 AND 5", 'T'},
      {L"n BETWEEN 6 AND 9", 'F'},
      {L"n NOT BETWEEN 6 AND 9", 'T'},
      {L"n BETWEEN 9 AND 1", 'F'},
      {L"n BETWEEN 1 AND NULL", 'U'},
      {L"n BETWEEN 6 AND NULL", 'F'},
      {L"z BETWEEN 1 AND 2", 'U'},
      // Arithmetic.
      {L"n + 1 = 6", 'T'},
      {L"n - 10 = -5", 'T'},
      {L"n * x = 12.5", 'T'},
      {L"n / 2 = 2.5", 'T'},
      {L"n / 0 = 1", 'U'},
      {L"n / 0 IS NULL", 'T'},
      {L"-n = -5", 'T'},
      {L"- -n = 5", 'T'},
      {L"1 + 2 * 3 = 7", 'T'},
      {L"(1 + 2) * 3 = 9", 'T'},
      {L"10 - 4 - 3 = 3", 'T'},
      {L"z + 1 IS NULL", 'T'},
      {L"s || 'd' = 'Abcd'", 'T'},
      // Functions.
      {L"UPPER(s) = 'ABC'", 'T'},
      {L"LOWER(s) = 'abc'", 'T'},
      {L"LOWER(z) IS NULL", 'T'},
      {L"CHAR_LENGTH(s) = 3", 'T'},
      {L"CHARACTER_LENGTH(e) = 0", 'T'},
      {L"SUBSTRING(s FROM 2 FOR 1) = 'b'", 'T'},
      {L"SUBSTRING(s, 2) = 'bc'", 'T'},
      {L"SUBSTRING(s, 0, 2) = 'A'", 'T'},
      {L"SUBSTRING(s, 9, 2) = ''", 'T'},
      {L"TRIM('  a  ') = 'a'", 'T'},
      {L"CHAR_LENGTH(TRIM(LEADING FROM '  a  ')) = 3", 'T'},
      {L"TRIM(TRAILING 'x' FROM 'xaxx') = 'xa'", 'T'},
      {L"TRIM(BOTH 'x' FROM 'xaxx') = 'a'", 'T'},
      {L"POSITION('c' IN s) = 3", 'T'},
      {L"POSITION('q' IN s) = 0", 'T'},
      {L"CONCAT(s, 'd') = 'Abcd'", 'T'},
      {L"ABS(-n) = 5", 'T'},
      {L"CEILING(x) = 3", 'T'},
      {L"FLOOR(x) = 2", 'T'},
      {L"ROUND(x) = 3", 'T'},
      {L"ROUND(3.14159, 2) = 3.14", 'T'},
      {L"TRUNCATE(-2.7) = -2", 'T'},
      {L"MOD(n, 3) = 2", 'T'},
      {L"MOD(n, 0) IS NULL", 'T'},
      {L"SIGN(-x) = -1", 'T'},
      {L"POWER(2, 10) = 1024", 'T'},
      // Dates.
      {L"d = DATE '2020-03-15 10:30:00'", 'T'},
      {L"d > DATE '2020-03-15'", 'T'},
      {L"d < TIMESTAMP '2020-03-15 10:30:01'", 'T'},
      {L"d BETWEEN DATE '2020-01-01' AND DATE '2020-12-31'", 'T'},
      {L"EXTRACT(YEAR FROM d) = 2020", 'T'},
      {L"EXTRACT(MONTH FROM d) = 3", 'T'},
      {L"EXTRACT(DAY FROM d) = 15", 'T'},
      {L"EXTRACT(HOUR FROM d) = 10", 'T'},
      {L"EXTRACT(MINUTE FROM d) = 30", 'T'},
      {L"EXTRACT(SECOND FROM d) = 0", 'T'},
      {L"DATE '1899-12-30' < DATE '1900-01-01'", 'T'},
      {L"DATE '1800-06-01 12:00:00' > DATE '1800-06-01'", 'T'},
      {L"CURRENT_DATE > DATE '2020-01-01'", 'T'},
      // Columns of other tables or without values read as NULL.
      {L"m = 1", 'U'},
      {L"\"n\" = 5", 'T'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, Truth(c.condition))
        << std::string(c.condition, c.condition + wcslen(c.condition));
  }
}

TEST(SqlWhereTest, ColumnsFollowTheSymbolTableOrderOnePerDistinctName) {
  auto statement = Parse(L"SELECT * FROM t WHERE b = 1 AND T.a = 2 AND B = 3 AND t.A > 0");
  SqlSymbolTable* symbols = statement->GetWhereClause()->GetSymbolTable();
  std::vector<std::wstring> names, qualifiers;
  symbols->GetColumnNames(&names);
  symbols->GetColumnQualifiers(&qualifiers);
  EXPECT_EQ((std::vector<std::wstring>{L"b", L"a"}), names);
  EXPECT_EQ((std::vector<std::wstring>{L"", L"T"}), qualifiers);
  std::vector<Variant> row{Variant(1), Variant(2)};
  EXPECT_FALSE(statement->GetWhereClause()->Evaluate(row.data(), 2));  // B = 3 fails with b = 1
  row = {Variant(3), Variant(2)};
  EXPECT_FALSE(statement->GetWhereClause()->Evaluate(row.data(), 2));
}

TEST(SqlWhereTest, ParametersBindByValueAndNeverBecomeText) {
  auto statement = Parse(L"SELECT * FROM t WHERE a = ? AND s = ?");
  SqlNodeWhere* where = statement->GetWhereClause();
  ASSERT_EQ(2, where->GetParameterCount());
  EXPECT_EQ(E_INVALIDARG, where->SetParameterValue(0, Variant(1)));
  EXPECT_EQ(E_INVALIDARG, where->SetParameterValue(3, Variant(1)));
  Variant object;
  object.vt = VT_UNKNOWN;
  object.punkVal = nullptr;
  EXPECT_EQ(DISP_E_TYPEMISMATCH, where->SetParameterValue(1, object));

  // A value that reads like SQL stays one text value.
  ASSERT_EQ(S_OK, where->SetParameterValue(1, Variant(7)));
  ASSERT_EQ(S_OK, where->SetParameterValue(2, Variant(L"x' OR 'a' = 'a")));
  std::vector<Variant> row{Variant(7), Variant(L"x")};
  EXPECT_FALSE(where->Evaluate(row.data(), 2));
  row[1] = Variant(L"x' OR 'a' = 'a");
  EXPECT_TRUE(where->Evaluate(row.data(), 2));
  EXPECT_EQ(L"SELECT * FROM t WHERE a = ? AND s = ?", statement->ToString());

  // Unset parameters are NULL again: the condition is unknown.
  statement->GetSymbolTable()->UnsetParameters();
  EXPECT_FALSE(where->Evaluate(row.data(), 2));
}

struct TermView {
  std::wstring field;
  int32_t type;
  bool canExtract;
  int32_t function;
  std::vector<std::wstring> values;  // rendered as vt:value
};

std::vector<TermView> Terms(SqlNodeWhere* where) {
  std::vector<TermView> out;
  auto terms = where->GetSubClauses();
  terms->Reset();
  SqlSubClause2* term = nullptr;
  while (terms->Next(&term) == S_OK) {
    TermView view{term->GetFieldName(),
                  term->GetClauseType(),
                  term->CanExtract(),
                  term->GetFunctionName(),
                  {}};
    std::vector<Variant> values;
    EXPECT_EQ(S_OK, term->GetValues(&values));
    for (const Variant& v : values) {
      std::wstring text = std::to_wstring(v.vt) + L":";
      if (v.vt == VT_I4) text += std::to_wstring(v.lVal);
      if (v.vt == VT_R8 || v.vt == VT_DATE) text += std::to_wstring(v.dblVal);
      if (v.vt == VT_BSTR) text += v.bstrVal;
      view.values.push_back(text);
    }
    out.push_back(view);
  }
  EXPECT_EQ(S_FALSE, terms->Next(&term));
  EXPECT_EQ(nullptr, term);
  return out;
}

TEST(SqlWhereTest, ParametersOfSubqueriesCountInTheOrderOfTheWhereText) {
  auto statement =
      Parse(L"SELECT * FROM t WHERE a = ? AND x IN (SELECT b FROM u WHERE c = ?) AND d = ?");
  SqlNodeWhere* where = statement->GetWhereClause();
  ASSERT_EQ(3, where->GetParameterCount());
  EXPECT_EQ(3, statement->GetSymbolTable()->GetParameterCount());
  SqlNode* subquery = nullptr;
  ASSERT_EQ(S_OK, where->GetSubQueries()->Next(&subquery));
  SqlNodeWhere* inner = static_cast<SqlNodeValues*>(subquery)->GetQuery()->GetWhereClause();
  ASSERT_EQ(1, inner->GetParameterCount());

  // The second "?" of the text is the subquery's, the third the last comparison's.
  ASSERT_EQ(S_OK, where->SetParameterValue(1, Variant(1)));
  ASSERT_EQ(S_OK, where->SetParameterValue(2, Variant(L"k")));
  ASSERT_EQ(S_OK, where->SetParameterValue(3, Variant(9)));
  EXPECT_EQ(L"k", inner->GetSymbolTable()->GetParameter(0)->GetValue().GetText());
  ASSERT_EQ(S_OK, static_cast<SqlNodeValues*>(subquery)->InsertValue(Variant(5)));
  std::vector<Variant> row{Variant(1), Variant(5), Variant(9)};
  EXPECT_TRUE(where->Evaluate(row.data(), 3));
  row[2] = Variant(2);
  EXPECT_FALSE(where->Evaluate(row.data(), 3));

  // Unsetting the statement's parameters unsets the subquery's as well.
  statement->GetSymbolTable()->UnsetParameters();
  EXPECT_FALSE(inner->GetSymbolTable()->GetParameter(0)->IsBound());
  EXPECT_EQ(E_INVALIDARG, where->SetParameterValue(4, Variant(1)));
}

TEST(SqlWhereTest, TermsGiveIndexSearchesTheirFieldPredicateAndValues) {
  auto statement = Parse(
      L"SELECT * FROM t WHERE a = 5 AND 7 < b AND LOWER(c) LIKE 'x%' AND d IN (1, 2.5) AND "
      L"e NOT BETWEEN 1 AND 2 AND (f = 1 OR f = 2) AND g <> h AND k LIKE 'a' ESCAPE '!' AND "
      L"m IN (1, NULL) AND SUBSTRING(n, 1, 1) = 'a' AND t.p >= DATE '2000-01-01'");
  SqlNodeWhere* where = statement->GetWhereClause();
  std::vector<TermView> terms = Terms(where);
  ASSERT_EQ(9u, terms.size());
  EXPECT_EQ(L"a", terms[0].field);
  EXPECT_EQ(ovixSQLPredicateEQ, terms[0].type);
  EXPECT_TRUE(terms[0].canExtract);
  EXPECT_EQ((std::vector<std::wstring>{L"3:5"}), terms[0].values);
  EXPECT_EQ(L"b", terms[1].field);  // the field on the right turns the predicate around
  EXPECT_EQ(ovixSQLPredicateGT, terms[1].type);
  EXPECT_EQ(L"c", terms[2].field);
  EXPECT_EQ(ovixSQLPredicateLIKE, terms[2].type);
  EXPECT_EQ(10, terms[2].function);
  EXPECT_TRUE(terms[2].canExtract);
  EXPECT_EQ(ovixSQLPredicateIN, terms[3].type);
  EXPECT_EQ((std::vector<std::wstring>{L"3:1", L"5:2.500000"}), terms[3].values);
  EXPECT_EQ(ovixSQLPredicateNotBetween, terms[4].type);
  EXPECT_EQ(2u, terms[4].values.size());
  // g <> h compares two fields; LIKE with an escape; IN with a NULL: left to the scan.
  EXPECT_FALSE(terms[5].canExtract);
  EXPECT_EQ(L"k", terms[6].field);
  EXPECT_FALSE(terms[6].canExtract);
  EXPECT_EQ(L"m", terms[7].field);
  EXPECT_FALSE(terms[7].canExtract);
  // The OR and the SUBSTRING are no terms; the qualified date comparison is the last one.
  EXPECT_EQ(L"p", terms[8].field);
  EXPECT_EQ(ovixSQLPredicateGE, terms[8].type);
  EXPECT_EQ(1u, terms[8].values.size());
  EXPECT_EQ(L"7:", terms[8].values[0].substr(0, 2));
}

TEST(SqlWhereTest, ExtractedTermsAreTakenAsAnsweredAndUnExtractRestoresThem) {
  auto statement = Parse(L"SELECT * FROM t WHERE a = 5 AND b > 1");
  SqlNodeWhere* where = statement->GetWhereClause();
  std::vector<Variant> row{Variant(4), Variant(0)};  // neither term holds
  EXPECT_FALSE(where->Evaluate(row.data(), 2));
  auto terms = where->GetSubClauses();
  SqlSubClause2* first = nullptr;
  SqlSubClause2* second = nullptr;
  ASSERT_EQ(S_OK, terms->Next(&first));
  ASSERT_EQ(S_OK, terms->Next(&second));
  first->Extract();
  EXPECT_FALSE(where->IsExtracted());
  row[1] = Variant(2);
  EXPECT_TRUE(where->Evaluate(row.data(), 2));  // a = 5 answered by an index
  second->Extract();
  EXPECT_TRUE(where->IsExtracted());
  where->UnExtract();
  EXPECT_FALSE(where->IsExtracted());
  EXPECT_FALSE(where->Evaluate(row.data(), 2));
  where->Extract();
  EXPECT_TRUE(where->IsExtracted());
  EXPECT_TRUE(where->Evaluate(row.data(), 2));

  // A clause with a disjunction at its top is never wholly answered by terms.
  auto disjunction = Parse(L"SELECT * FROM t WHERE a = 5 OR b > 1");
  EXPECT_TRUE(Terms(disjunction->GetWhereClause()).empty());
  EXPECT_FALSE(disjunction->GetWhereClause()->IsExtracted());
}

TEST(SqlWhereTest, BoundParametersMakeTermsExtractable) {
  auto statement = Parse(L"SELECT * FROM t WHERE a = ?");
  SqlNodeWhere* where = statement->GetWhereClause();
  EXPECT_FALSE(Terms(where)[0].canExtract);
  ASSERT_EQ(S_OK, where->SetParameterValue(1, Variant(L"k")));
  std::vector<TermView> terms = Terms(where);
  EXPECT_TRUE(terms[0].canExtract);
  EXPECT_EQ((std::vector<std::wstring>{L"8:k"}), terms[0].values);
}

TEST(SqlWhereTest, SubqueriesTakeTheirResultsBeforeEvaluation) {
  auto statement = Parse(
      L"SELECT * FROM t WHERE EXISTS (SELECT * FROM u WHERE u.k = 1) AND a IN (SELECT b FROM v) "
      L"AND c = (SELECT MAX(d) FROM w WHERE d IN (SELECT e FROM x))");
  SqlNodeWhere* where = statement->GetWhereClause();
  auto subqueries = where->GetSubQueries();
  std::vector<SqlNode*> nodes;
  SqlNode* node = nullptr;
  while (subqueries->Next(&node) == S_OK) nodes.push_back(node);
  ASSERT_EQ(3u, nodes.size());  // the nested one belongs to its own query
  EXPECT_EQ(SqlNodeKindExists, nodes[0]->GetKind());
  EXPECT_EQ(SqlNodeKindValues, nodes[1]->GetKind());
  EXPECT_EQ(SqlNodeKindScalarSubquery, nodes[2]->GetKind());
  auto* exists = static_cast<SqlNodeExists*>(nodes[0]);
  auto* list = static_cast<SqlNodeValues*>(nodes[1]);
  auto* scalar = static_cast<SqlNodeScalarSubquery*>(nodes[2]);
  EXPECT_EQ(L"u", exists->GetQuery()->GetTableName());
  EXPECT_EQ(L"v", list->GetQuery()->GetTableName());
  std::vector<std::wstring> selected;
  scalar->GetQuery()->GetSymbolTable()->GetColumnNames(&selected);
  EXPECT_EQ((std::vector<std::wstring>{L"d"}), selected);
  EXPECT_FALSE(statement->IsWhereClauseRefused());

  std::vector<Variant> row{Variant(2), Variant(9)};
  EXPECT_FALSE(where->Evaluate(row.data(), 2));  // nothing run yet: unknown
  exists->SetValue(1.0);
  ASSERT_EQ(S_OK, list->InsertValue(Variant(2)));
  ASSERT_EQ(S_OK, list->InsertValue(Variant(2)));
  ASSERT_EQ(S_OK, scalar->SetValue(Variant(9)));
  EXPECT_TRUE(where->Evaluate(row.data(), 2));
  exists->SetValue(0.0);
  EXPECT_FALSE(where->Evaluate(row.data(), 2));
  // The subquery's text, not its values, is what the clause renders.
  EXPECT_EQ(
      L"SELECT * FROM t WHERE EXISTS (SELECT * FROM u WHERE u.k = 1) AND a IN (SELECT b FROM v) "
      L"AND c = (SELECT MAX(d) FROM w WHERE d IN (SELECT e FROM x))",
      statement->ToString());
}

TEST(SqlWhereTest, KeptValuesAreCopiesAndAFailedAllocationKeepsNone) {
  auto statement = Parse(
      L"SELECT * FROM t WHERE a IN (SELECT b FROM u) AND c = (SELECT d FROM v) AND e = ? AND "
      L"f IN ('a long text beyond any small-text buffer', 'another text of some length')");
  SqlNodeWhere* where = statement->GetWhereClause();
  SqlNode* node = nullptr;
  auto subqueries = where->GetSubQueries();
  ASSERT_EQ(S_OK, subqueries->Next(&node));
  auto* list = static_cast<SqlNodeValues*>(node);
  ASSERT_EQ(S_OK, subqueries->Next(&node));
  auto* scalar = static_cast<SqlNodeScalarSubquery*>(node);
  SqlNodeParameter* parameter = where->GetSymbolTable()->GetParameter(0);
  SqlSubClause2* term = nullptr;
  auto terms = where->GetSubClauses();
  while (terms->Next(&term) == S_OK && term->GetFieldName() != L"f") {
  }
  ASSERT_NE(nullptr, term);
  std::vector<Variant> termValues;

  const std::wstring text = L"a text long enough to be allocated on the heap";
  struct Operation {
    const char* name;
    std::function<HRESULT(const VARIANT&)> run;
    std::function<bool()> kept;  // whether the operation left a value behind
  } operations[] = {
      {"InsertValue", [&](const VARIANT& v) { return list->InsertValue(v); },
       [&] { return list->GetOperandCount() > 0; }},
      {"scalar SetValue", [&](const VARIANT& v) { return scalar->SetValue(v); },
       [&] { return scalar->HasValue(); }},
      {"SetParameterValue", [&](const VARIANT& v) { return where->SetParameterValue(1, v); },
       [&] { return parameter->IsBound(); }},
      {"GetValues", [&](const VARIANT&) { return term->GetValues(&termValues); },
       [&] { return !termValues.empty(); }},
  };
  for (Operation& operation : operations) {
    // Every allocation the operation makes fails once in turn: it answers E_OUTOFMEMORY and keeps
    // nothing (a leak would fail the sanitizer's check), until it runs through.
    HRESULT hr = E_OUTOFMEMORY;
    for (long allowed = 0; hr == E_OUTOFMEMORY && allowed < 100; ++allowed) {
      Variant value(text.c_str());
      recordkit::FailLanguageAllocationAfter(allowed);
      hr = operation.run(value);
      bool reached = recordkit::StopFailingLanguageAllocations();
      if (hr == E_OUTOFMEMORY) {
        EXPECT_TRUE(reached) << operation.name;
        EXPECT_FALSE(operation.kept()) << operation.name << " after " << allowed;
      }
    }
    EXPECT_EQ(S_OK, hr) << operation.name;
    EXPECT_TRUE(operation.kept()) << operation.name;
  }
  ASSERT_EQ(2u, termValues.size());
  EXPECT_STREQ(L"another text of some length", termValues[1].bstrVal);

  // The values were copied: the VARIANTs they came from are gone, and the clause still holds.
  std::vector<Variant> row{Variant(text.c_str()), Variant(text.c_str()), Variant(text.c_str()),
                           Variant(L"another text of some length")};
  EXPECT_TRUE(where->Evaluate(row.data(), 4));
}

TEST(SqlWhereTest, CorrelatedSubqueriesAndTypeMismatchesAreRefusedBeforeRows) {
  auto correlated = Parse(L"SELECT * FROM t WHERE EXISTS (SELECT * FROM u WHERE u.k = t.k)");
  EXPECT_TRUE(correlated->IsWhereClauseRefused());
  auto own = Parse(L"SELECT * FROM t WHERE EXISTS (SELECT * FROM u WHERE U.k = 1 AND k = 2)");
  EXPECT_FALSE(own->IsWhereClauseRefused());

  // Once the scan gives the columns their types, a text compared with a number is refused.
  auto statement = Parse(L"SELECT * FROM t WHERE a = 'x' AND b > 1");
  SqlNodeWhere* where = statement->GetWhereClause();
  EXPECT_EQ(SqlStatusUntyped, where->SemanticCheck());
  EXPECT_FALSE(statement->IsWhereClauseRefused());
  SqlSymbolTable* symbols = where->GetSymbolTable();
  symbols->SetColumnType(0, DataTypeNumber);
  symbols->SetColumnType(1, DataTypeNumber);
  symbols->SetTypesSet(true);
  symbols->SetTypeCheckDeferred(false);
  SqlCheck check;
  EXPECT_EQ(SqlStatusType, where->SemanticCheck(&check));
  EXPECT_EQ(24, check.position);
  EXPECT_TRUE(statement->IsWhereClauseRefused());
  symbols->SetColumnType(0, DataTypeText);
  EXPECT_EQ(SqlStatusOk, where->SemanticCheck());
  // Geometries are tested for NULL only.
  symbols->SetColumnType(1, DataTypeOpaque);
  EXPECT_EQ(SqlStatusType, where->SemanticCheck());
}

TEST(SqlWhereTest, CallersBuildClausesOverConditionsTheyDoNotOwn) {
  auto statement = Parse(L"SELECT * FROM a, b WHERE a.x = 1 AND b.y = 2");
  auto* root = static_cast<SqlNodeBoolean*>(statement->GetWhereClause()->GetRoot());
  // A post filter over the two conjuncts, joined by an AND node of its own.
  SqlNodeWhere filter(root->GetRight());
  SqlNode* previous = filter.DetachRoot();
  filter.SetRoot(new SqlNodeBoolean(SqlOpAnd, root->GetLeft(), previous));
  std::vector<std::wstring> names;
  filter.GetSymbolTable()->GetColumnNames(&names);
  EXPECT_EQ((std::vector<std::wstring>{L"x", L"y"}), names);
  std::vector<Variant> row{Variant(1), Variant(2)};
  EXPECT_TRUE(filter.Evaluate(row.data(), 2));
  // Taking the conjuncts back leaves the statement's tree whole.
  auto* own = static_cast<SqlNodeBoolean*>(filter.DetachRoot());
  own->DetachLeft();
  own->DetachRight();
  delete own;
  EXPECT_EQ(L"SELECT * FROM a, b WHERE a.x = 1 AND b.y = 2", statement->ToString());
}

TEST(SqlWhereTest, ExpressionsEvaluateOverASymbolTableOfTheirOwn) {
  auto statement = Parse(L"UPDATE t SET a = b + 1, b = a, c = UPPER(c) WHERE a > 0");
  auto* update = static_cast<SqlUpdateStatement*>(statement.get());
  SqlSymbolTable symbols;
  for (int32_t i = 0; i < update->GetAssignmentCount(); ++i) {
    update->GetAssignedValue(i)->AddColumnsTo(symbols);
  }
  std::vector<std::wstring> names;
  symbols.GetColumnNames(&names);
  EXPECT_EQ((std::vector<std::wstring>{L"b", L"a", L"c"}), names);
  std::vector<Variant> row{Variant(2), Variant(7), Variant(L"q")};
  symbols.SetColumnValues(row.data(), 3);
  EXPECT_EQ(3, update->GetAssignedValue(0)->Evaluate(symbols).GetNumber());
  EXPECT_EQ(7, update->GetAssignedValue(1)->Evaluate(symbols).GetNumber());
  EXPECT_EQ(L"Q", update->GetAssignedValue(2)->Evaluate(symbols).GetText());
  VARIANT out;
  ASSERT_EQ(S_OK, update->GetAssignedValue(2)->Evaluate(symbols).ToVariant(&out));
  EXPECT_EQ(VT_BSTR, out.vt);
  VariantClear(&out);
}

}  // namespace

}  // namespace recordkitlib
