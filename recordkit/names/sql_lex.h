// SqlLex: the tokenizer of the SQL screen. It splits a fragment into operators, numbers, string
// literals, words, quoted identifiers, keywords, statement separators and comment or escape
// starts, and never reads past the count it is given.
#pragma once
#include <platform/types.h>

namespace recordkit {

namespace SqlLex {

// The longest token text; a token buffer holds this many characters and a terminator.
inline constexpr int kMaxToken = 1024;

enum TokenClass : int32_t {
  kEnd = 0,       // no characters left, or a NUL character
  kOperator = 1,  // ( ) * + , = ? - / < > <= <> >= || .
  kNumber = 2,
  kString = 3,  // 'text', the token holding the text with '' read as '
  kWord = 4,
  kQuotedName = 5,       // "name", the token holding the name
  kKeyword = 6,          // one of the words that the screen looks at
  kSeparator = 7,        // ;
  kCommentOrEscape = 8,  // -- or /* or {escape}
};

// Reads one token at `position` with `left` characters left into `token` (kMaxToken + 1
// characters). False when the text there cannot be a token.
bool GetToken(const wchar_t* position, int32_t left, wchar_t* token, TokenClass* tokenClass,
              const wchar_t** next, int32_t* nextLeft);

// kKeyword for the words the screen looks at (set operators, ALL, SELECT), else kWord.
TokenClass KeywordOrIdentifier(const wchar_t* token);

}  // namespace SqlLex

}  // namespace recordkit
