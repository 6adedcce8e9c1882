// IN lists for where clauses that name rows by their values: value texts are checked to be one
// SQL literal each before they enter a clause, and long lists are cut into clauses of a bounded
// number of values so that no clause outgrows what a store accepts.
#pragma once
#include <platform/api.h>
#include <platform/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace recordkitlib {

namespace sql_in_list {

// Whether the text is exactly one SQL literal: a number (an optional sign, digits with an optional
// fraction and exponent) or a text in single quotes in which every quote is doubled. Anything
// else (an operator, a second statement, an unbalanced quote) is refused.
OVIX_EXPORT bool IsLiteral(const std::wstring& text);

// Whether the name can stand in SQL without delimiters: a letter or '_', then letters, digits and
// '_' (ASCII only, so that no locale widens it). With `qualified`, several such parts joined by
// single dots (owner.table.column) are taken too.
OVIX_EXPORT bool IsPlainName(const std::wstring& name, bool qualified = false);

// "key IN ( v1, v2 )" for values[first] up to `count` values.
OVIX_EXPORT std::wstring ValueClause(const std::wstring& key,
                                     const std::vector<std::wstring>& values, size_t first,
                                     size_t count);

// "field IN ( 3, 7, 12 ) " clauses of at most `perClause` IDs each and at most `maxChars`
// characters each, in list order; none at all when one ID alone does not fit.
OVIX_EXPORT std::vector<std::wstring> IdClauses(const std::wstring& field,
                                                const std::vector<LONG>& ids, size_t perClause,
                                                size_t maxChars = SIZE_MAX);

}  // namespace sql_in_list

}  // namespace recordkitlib
