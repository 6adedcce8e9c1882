#include <recordkitlib/sql_parse.h>

#include <gtest/gtest.h>

#include <cwchar>

namespace recordkitlib {

namespace {

TEST(SqlParseTest, PatternMatchFollowsLikeRules) {
  struct Case {
    const wchar_t* text;
    const wchar_t* pattern;
    bool caseSensitive;
    wchar_t escape;
    int expected;
  } cases[] = {
      {L"abc", L"abc", true, 0, 1},
      {L"abc", L"ab", true, 0, 0},
      {L"abc", L"a%", true, 0, 1},
      {L"abc", L"%c", true, 0, 1},
      {L"abc", L"a_c", true, 0, 1},
      {L"ac", L"a_c", true, 0, 0},
      {L"", L"%", true, 0, 1},
      {L"", L"_", true, 0, 0},
      {L"aXbXc", L"%b%c", true, 0, 1},
      {L"mississippi", L"%iss%ppi", true, 0, 1},
      {L"mississippi", L"%iss%ppx", true, 0, 0},
      {L"ABC", L"abc", true, 0, 0},
      {L"ABC", L"abc", false, 0, 1},
      {L"50%", L"50!%", true, L'!', 1},
      {L"500", L"50!%", true, L'!', 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, SqlParse::PatternMatch(c.text, static_cast<int32_t>(wcslen(c.text)),
                                                 c.pattern, static_cast<int32_t>(wcslen(c.pattern)),
                                                 c.caseSensitive, c.escape))
        << static_cast<int>(&c - cases);
  }
}

TEST(SqlParseTest, PaddedComparisonIgnoresTrailingSpacesWithinTheCount) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int32_t count;
    int sign;
  } cases[] = {
      {L"abc", L"abc  ", 10, 0}, {L"abc", L"abd", 10, -1}, {L"abd", L"abc", 10, 1},
      {L"abc", L"abcd", 3, 0},   {L"abc", L"abcd", 4, -1}, {L"", L"  ", 5, 0},
      {L"a", L"", 5, 1},         {L"", L"a", 5, -1},       {L"ab!", L"ab", 5, 1},
  };
  for (const Case& c : cases) {
    int r = SqlParse::lstrncmp_pad(c.a, c.b, c.count);
    EXPECT_EQ(c.sign, (r > 0) - (r < 0));
  }
}

}  // namespace

}  // namespace recordkitlib
