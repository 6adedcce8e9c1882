// The SQL screen and the keyword dictionary.
#include <interfaces/geodatabase/name_checking.h>
#include <interfaces/geodatabase/result_codes.h>

#include <string>

#include "names/sql_check.h"
#include "schema_fixture.h"

namespace recordkit {

namespace {

class SqlCheckTest : public SchemaTest {};

BString Text(const std::wstring& text) {
  return BString(text.c_str(), static_cast<UINT>(text.size()));
}

TEST_F(SqlCheckTest, WhereClausesAcceptedAndRejected) {
  ComPtr<ISQLCheck2> check = New<ISQLCheck2>(CLSID_SQLCheck);
  struct Case {
    std::wstring fragment;
    bool where;      // accepted as a where clause or select list
    bool statement;  // accepted as a whole statement
  };
  const std::wstring longWord(1024, L'W');
  const Case cases[] = {
      {L"POP > 1000", true, true},
      {L"NAME = 'O''Brien'", true, true},
      {L"A || B = 'x'", true, true},
      {L"T.A >= 1.5e+3", true, true},
      {L"ID IN (SELECT ID FROM T)", true, true},
      {L"", true, true},
      {L"   ", true, true},
      {L"A#B = 1", true, true},
      {L"A = 1 UNION", true, true},
      {longWord + L" = 1", true, true},
      {longWord + L"W = 1", false, false},
      {L"A = 1; DROP TABLE T", false, false},
      {L"A = 1 -- x", false, false},
      {L"A = 1 /* x */", false, false},
      {L"{fn UCASE(A)} = 'X'", false, false},
      {L"A = 'abc", false, false},
      {L"A != 1", false, false},
      {L"A | B", false, false},
      {L"A = 1.2.3", false, false},
      {L"\"\" = 1", false, false},
      {L"#B = 1", false, false},
      {std::wstring(L"A = 1\0; DROP TABLE T", 20), false, false},
      {std::wstring(L"A = 1\0", 6), false, false},
      {L"A = 1 UNION SELECT B FROM T", false, true},
      {L"A = 1 union all select B", false, true},
      {L"A = 1 UNION (( SELECT B", false, true},
      {L"A = 1 UNION X SELECT", false, true},
      {L"A = 1 INTERSECT SELECT B FROM T", false, true},
      {L"A = 1 except select B from T", false, true},
      {L"A = 1 MINUS SELECT B FROM T", false, true},
  };
  for (const Case& c : cases) {
    BString fragment = Text(c.fragment);
    const HRESULT where = c.where ? S_OK : GDB_E_SQL_REJECTED;
    EXPECT_EQ(check->CheckWhereClause(fragment), where) << c.fragment.c_str();
    EXPECT_EQ(check->CheckSelectList(fragment), where) << c.fragment.c_str();
    EXPECT_EQ(check->CheckSelectStatement(fragment), c.statement ? S_OK : GDB_E_SQL_REJECTED)
        << c.fragment.c_str();
  }
  EXPECT_EQ(check->CheckWhereClause(nullptr), S_OK);
}

TEST_F(SqlCheckTest, DictionaryWords) {
  ComPtr<ISqlKeywordDictionary> words = New<ISqlKeywordDictionary>(CLSID_SQLDictionary);
  VARIANT_BOOL found = VARIANT_FALSE;
  LONG builtIn = 0;
  words->get_Count(&builtIn);
  EXPECT_GT(builtIn, 200);
  EXPECT_EQ(words->FindKeyword(BString(L"select"), &found), S_OK);
  EXPECT_EQ(found, VARIANT_TRUE);
  EXPECT_EQ(words->FindKeyword(BString(L"ROAD"), &found), S_OK);
  EXPECT_EQ(found, VARIANT_FALSE);

  ASSERT_EQ(words->Empty(), S_OK);
  LONG count = -1;
  words->get_Count(&count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(words->Add(BString(L"ROAD")), S_OK);
  EXPECT_EQ(words->Add(BString(L"ROAD")), S_OK);
  EXPECT_EQ(words->Add(BString(L"lane")), S_OK);
  words->get_Count(&count);
  EXPECT_EQ(count, 2);
  words->FindKeyword(BString(L"road"), &found);
  EXPECT_EQ(found, VARIANT_TRUE);
  words->FindKeyword(BString(L"lane"), &found);  // looked up in upper case, held in lower
  EXPECT_EQ(found, VARIANT_FALSE);
  EXPECT_EQ(words->Remove(BString(L"road")), S_OK);  // removal is exact
  words->get_Count(&count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(words->Remove(BString(L"ROAD")), S_OK);
  words->get_Count(&count);
  EXPECT_EQ(count, 1);

  EXPECT_EQ(words->Add(BString(L"")), S_FALSE);
  EXPECT_EQ(words->Remove(nullptr), S_FALSE);
  EXPECT_EQ(words->FindKeyword(BString(L""), &found), E_FAIL);
  EXPECT_EQ(words->FindKeyword(BString(L"A"), nullptr), E_POINTER);

  ComPtr<ISqlInvalidCharacterDictionary> characters =
      QueryAs<ISqlInvalidCharacterDictionary>(words.get());
  BString text;
  characters->get_InvalidChars(&text);
  EXPECT_STREQ(text.get(), L"");
  ASSERT_EQ(words->Reset(), S_OK);
  words->get_Count(&count);
  EXPECT_EQ(count, builtIn);
  characters->get_InvalidStartingChars(&text);
  EXPECT_STREQ(text.get(), L"");  // Reset leaves the character lists
  characters->put_InvalidChars(BString(L"#!"));
  characters->get_InvalidChars(&text);
  EXPECT_STREQ(text.get(), L"#! ");
  characters->put_InvalidStartingChars(BString(L"# !"));
  characters->get_InvalidStartingChars(&text);
  EXPECT_STREQ(text.get(), L"# !");
}

}  // namespace

}  // namespace recordkit
