// The in-memory workspace's SQL syntax answers: function names, special characters, the predicate
// and clause masks, the case rules and the keywords are the SQL parser's, and a where clause
// written with them is one the parser accepts.
#include <gtest/gtest.h>

#include <interfaces/geodatabase/sql_syntax.h>
#include <platform/bstring.h>
#include <recordkitlib/sql_node.h>
#include <recordkitlib/sql_parse.h>
#include <recordkitlib/sql_predicates.h>
#include <recordkitlib/sql_statement.h>
#include <test_support/registered_libraries.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "src/in_memory_workspace.h"

namespace inmemory {
namespace {

using recordkitlib::SqlParse::ParseSqlStatement;

class InMemorySqlSyntaxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(libraries_.registered(), S_OK);
    workspace_ = ComPtr<InMemoryWorkspace>::Adopt(new InMemoryWorkspace(nullptr));
    syntax_ = QueryAs<ISQLSyntax>(static_cast<IWorkspace*>(workspace_.get()));
    ASSERT_TRUE(syntax_);
  }

  // The text the workspace answers for a function or a special character, or "-" with S_FALSE.
  std::wstring Answer(HRESULT (ISQLSyntax::*ask)(LONG, BSTR*), LONG code) {
    BSTR text = nullptr;
    const HRESULT hr = (syntax_.get()->*ask)(code, &text);
    const BString owned = BString::Adopt(text);
    if (hr == S_FALSE) return owned.get() ? L"(text with S_FALSE)" : L"-";
    EXPECT_EQ(hr, S_OK) << code;
    return owned.get() ? std::wstring(owned.get()) : L"(null with S_OK)";
  }

  // Whether the parser takes the statement.
  static bool Parses(const std::wstring& text) {
    recordkitlib::SqlStatement* statement = nullptr;
    const int32_t status = ParseSqlStatement(text.c_str(), &statement);
    std::unique_ptr<recordkitlib::SqlStatement> owned(statement);
    return status == recordkitlib::SqlStatusOk && owned;
  }

  test_support::RegisteredLibraries libraries_{"ovix_strataform", "ovix_objects", "ovix_xml",
                                               "ovix_geometry", "ovix_recordkit"};
  ComPtr<InMemoryWorkspace> workspace_;
  ComPtr<ISQLSyntax> syntax_;
};

TEST_F(InMemorySqlSyntaxTest, FunctionNamesAndSpecialCharactersAreTheParsers) {
  struct Case {
    LONG code;
    const wchar_t* name;  // "-" for none
  };
  const Case functions[] = {
      {10, L"LOWER"},        {12, L"SUBSTRING"}, {14, L"UPPER"}, {43, L"CHAR_LENGTH"},
      {46, L"CURRENT_DATE"}, {0, L"-"},          {7, L"-"},      {-1, L"-"},
      {1000, L"-"}};
  for (const Case& c : functions) {
    EXPECT_EQ(Answer(&ISQLSyntax::GetFunctionName, c.code), c.name) << c.code;
  }
  const Case characters[] = {{1, L"%"}, {2, L"_"}, {3, L"\""}, {4, L"\""},
                             {0, L"-"}, {5, L"-"}, {-7, L"-"}};
  for (const Case& c : characters) {
    EXPECT_EQ(Answer(&ISQLSyntax::GetSpecialCharacter, c.code), c.name) << c.code;
  }
  // Every code the parser names is answered with its name.
  for (LONG code = 0; code < 64; ++code) {
    std::wstring expected;
    if (!recordkitlib::SqlParse::GetFunctionName(code, &expected)) expected = L"-";
    EXPECT_EQ(Answer(&ISQLSyntax::GetFunctionName, code), expected) << code;
  }
  EXPECT_EQ(syntax_->GetFunctionName(14, nullptr), E_POINTER);
  EXPECT_EQ(syntax_->GetSpecialCharacter(1, nullptr), E_POINTER);
}

TEST_F(InMemorySqlSyntaxTest, MasksAndCaseRulesAreTheParsers) {
  LONG predicates = 0, clauses = 0;
  ASSERT_EQ(workspace_->GetSupportedPredicates(&predicates), S_OK);
  ASSERT_EQ(workspace_->GetSupportedClauses(&clauses), S_OK);
  EXPECT_EQ(predicates, recordkitlib::SqlParse::GetSupportedPredicates());
  EXPECT_EQ(clauses, recordkitlib::SqlParse::GetSupportedClauses());
  const LONG bits[] = {ovixSQLPredicateEQ, ovixSQLPredicateLIKE, ovixSQLPredicateNotIN,
                       recordkitlib::SqlPredicateIsNull};
  for (LONG bit : bits) {
    EXPECT_NE(predicates & bit, 0) << bit;
  }
  EXPECT_NE(clauses & recordkitlib::SqlClauseOrderBy, 0);
  EXPECT_NE(clauses & recordkitlib::SqlClauseDistinct, 0);
  EXPECT_EQ(clauses & recordkitlib::SqlClauseGroupBy, 0);

  geostore::InMemoryWorkspaceBase* base = workspace_.get();
  struct Case {
    HRESULT (geostore::InMemoryWorkspaceBase::*ask)(VARIANT_BOOL*);
    VARIANT_BOOL expected;
  };
  const Case cases[] = {
      {&geostore::InMemoryWorkspaceBase::GetIdentifierCase, VARIANT_FALSE},
      {&geostore::InMemoryWorkspaceBase::GetDelimitedIdentifierCase, VARIANT_FALSE},
      {&geostore::InMemoryWorkspaceBase::GetStringComparisonCase, VARIANT_TRUE}};
  for (const Case& c : cases) {
    VARIANT_BOOL answer = 7;
    EXPECT_EQ((base->*c.ask)(&answer), S_OK);
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ((base->*c.ask)(nullptr), E_POINTER);
  }
  EXPECT_EQ(workspace_->GetSupportedPredicates(nullptr), E_POINTER);
  EXPECT_EQ(workspace_->GetSupportedClauses(nullptr), E_POINTER);
}

TEST_F(InMemorySqlSyntaxTest, KeywordsAreTheParsersInReverseOrderAndDelimitedServeAsNames) {
  ComPtr<IEnumBSTR> keywords;
  ASSERT_EQ(syntax_->GetKeywords(keywords.put()), S_OK);
  std::vector<std::wstring> answered;
  for (BString word; keywords->Next(&word) == S_OK; word = BString()) {
    answered.emplace_back(word.get());
  }
  std::vector<std::wstring> parsers;
  recordkitlib::SqlParse::GetKeywords(&parsers);
  ASSERT_FALSE(parsers.empty());
  std::reverse(parsers.begin(), parsers.end());
  EXPECT_EQ(answered, parsers);
  EXPECT_NE(std::find(answered.begin(), answered.end(), L"SELECT"), answered.end());
  EXPECT_EQ(syntax_->GetKeywords(nullptr), E_POINTER);

  // A reserved word is no plain name, but between the answered delimiters it is one.
  const std::wstring open = Answer(&ISQLSyntax::GetSpecialCharacter, 3);
  const std::wstring close = Answer(&ISQLSyntax::GetSpecialCharacter, 4);
  EXPECT_FALSE(Parses(L"SELECT * FROM t WHERE SELECT = 1"));
  for (const std::wstring& word : answered) {
    EXPECT_TRUE(Parses(L"SELECT * FROM t WHERE " + open + word + close + L" = 1")) << word;
  }
}

TEST_F(InMemorySqlSyntaxTest, AWhereClauseWrittenWithTheAnswersParses) {
  const std::wstring upper = Answer(&ISQLSyntax::GetFunctionName, 14);
  const std::wstring lower = Answer(&ISQLSyntax::GetFunctionName, 10);
  const std::wstring many = Answer(&ISQLSyntax::GetSpecialCharacter, 1);
  const std::wstring one = Answer(&ISQLSyntax::GetSpecialCharacter, 2);
  const std::wstring open = Answer(&ISQLSyntax::GetSpecialCharacter, 3);
  const std::wstring close = Answer(&ISQLSyntax::GetSpecialCharacter, 4);
  const std::wstring name = open + L"Well Name" + close;
  const std::wstring where = upper + L"(" + name + L") LIKE 'A" + many + L"B" + one + L"' OR " +
                             lower + L"(" + name + L") = 'c' AND depth IS NULL";
  EXPECT_TRUE(Parses(L"SELECT * FROM wells WHERE " + where)) << where;
  EXPECT_TRUE(Parses(L"SELECT DISTINCT depth FROM wells ORDER BY depth"));
}

}  // namespace
}  // namespace inmemory
