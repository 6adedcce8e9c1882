// Text matching of the SQL evaluator that index searches reuse.
#pragma once
#include <cstdint>

#include <platform/api.h>

namespace recordkitlib {

namespace SqlParse {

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
