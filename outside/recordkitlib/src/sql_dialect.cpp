#include <recordkitlib/sql_node_function.h>
#include <recordkitlib/sql_parse.h>
#include <recordkitlib/sql_predicates.h>
#include <recordkitlib/recordkit_util.h>

namespace recordkitlib {

namespace SqlParse {

bool GetFunctionName(int32_t function, std::wstring* name) {
  const wchar_t* text = SqlNodeFunction::NameOf(function);
  if (!text || !name) return false;
  *name = text;
  return true;
}

bool GetSpecialCharacter(int32_t which, char* character) {
  if (!character) return false;
  switch (which) {
    case 1: *character = '%'; return true;
    case 2: *character = '_'; return true;
    case 3:
    case 4: *character = '"'; return true;
    default: return false;
  }
}

int32_t GetSupportedPredicates() {
  return ovixSQLPredicateEQ | ovixSQLPredicateNotEQ | ovixSQLPredicateLT | ovixSQLPredicateGT |
         ovixSQLPredicateLE | ovixSQLPredicateGE | ovixSQLPredicateBetween |
         ovixSQLPredicateNotBetween | ovixSQLPredicateIN | ovixSQLPredicateNotIN |
         ovixSQLPredicateLIKE | SqlPredicateNotLike | SqlPredicateIsNull | SqlPredicateIsNotNull |
         SqlPredicateExists | SqlPredicateNotExists;
}

// No AS (select items and tables take no other names) and no GROUP BY.
int32_t GetSupportedClauses() { return SqlClauseDistinct | SqlClauseAll | SqlClauseOrderBy; }

bool GetIdentifierCase() { return false; }
bool GetDelimitedIdentifierCase() { return false; }
bool GetStringComparisonCase() { return true; }

void GetKeywords(std::vector<std::wstring>* keywords) {
  if (!keywords) return;
  keywords->clear();
  const wchar_t* const* words = nullptr;
  int32_t count = 0;
  RecordkitUtil::GetSqlKeywords(&words, &count);
  for (int32_t i = 0; i < count; ++i) keywords->push_back(words[i]);
}

}  // namespace SqlParse

}  // namespace recordkitlib
