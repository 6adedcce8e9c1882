// The SQL parser's entry points: parsing a statement, the dialect it accepts (function names,
// special characters, predicates, clauses, case rules, keywords) and the text matching of LIKE that
// index searches reuse.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <platform/api.h>

namespace recordkitlib {

class SqlStatement;

// Clauses of SELECT beyond the select list, FROM and WHERE, one bit each, as the SQL syntax
// answers of the workspaces number them (bit 0 DISTINCT, 1 ALL, 2 AS, 3 ORDER BY, 4 GROUP BY).
enum SqlClause : int32_t {
  SqlClauseDistinct = 1,
  SqlClauseAll = 2,
  SqlClauseAs = 4,
  SqlClauseOrderBy = 8,
  SqlClauseGroupBy = 16,
};

// The predicates of the mask GetSupportedPredicates answers beyond those of index terms
// (ovixSQLPredicates, bits 0 to 10): bit 11 NOT LIKE, 12 IS NULL, 13 IS NOT NULL, 14 EXISTS,
// 15 NOT EXISTS.
enum SqlPredicateMask : int32_t {
  SqlPredicateNotLike = 2048,
  SqlPredicateIsNull = 4096,
  SqlPredicateIsNotNull = 8192,
  SqlPredicateExists = 16384,
  SqlPredicateNotExists = 32768,
};

// Where and why a text failed to parse or check.
struct SqlParseError {
  int32_t position = -1;  // offset in characters of the offending token
  std::wstring message;
};

namespace SqlParse {

// Parses one statement (an optional ';' may end it). SqlStatusOk with the new statement, which the
// caller deletes; any other status (SqlStatus) with a null statement and, when asked for, the
// position and reason. A text that fails is never handed out in part.
OVIX_EXPORT int32_t ParseSqlStatement(const wchar_t* text, SqlStatement** statement,
                                      SqlParseError* error = nullptr);

// The dialect. GetFunctionName: the name of a function code (SqlFunction), false when the parser
// has none. GetSpecialCharacter: 1 the many-character wildcard, 2 the one-character wildcard, 3 and
// 4 the delimiters of delimited names; false for others. The masks of the predicates
// (ovixSQLPredicates and SqlPredicateMask) and clauses (SqlClause) it accepts. Case rules: names
// compare without regard to case, delimited or not; texts compare with case. The reserved words,
// which names must not be.
OVIX_EXPORT bool GetFunctionName(int32_t function, std::wstring* name);
OVIX_EXPORT bool GetSpecialCharacter(int32_t which, char* character);
OVIX_EXPORT int32_t GetSupportedPredicates();
OVIX_EXPORT int32_t GetSupportedClauses();
OVIX_EXPORT bool GetIdentifierCase();
OVIX_EXPORT bool GetDelimitedIdentifierCase();
OVIX_EXPORT bool GetStringComparisonCase();
OVIX_EXPORT void GetKeywords(std::vector<std::wstring>* keywords);

// Nonzero when the text matches an SQL LIKE pattern: '%' matches any run of characters, '_' any
// one character, and the escape character (0 for none) makes the next pattern character literal.
// Without caseSensitive, letters compare without regard to case.
OVIX_EXPORT int PatternMatch(const wchar_t* text, int32_t textLength, const wchar_t* pattern,
                             int32_t patternLength, bool caseSensitive, wchar_t escape);

// Compares at most `count` characters of two texts, the shorter one padded with spaces, so that
// trailing spaces make no difference. Negative, 0 or positive. Null texts read as empty.
OVIX_EXPORT int lstrncmp_pad(const wchar_t* a, const wchar_t* b, int32_t count);

}  // namespace SqlParse

}  // namespace recordkitlib
