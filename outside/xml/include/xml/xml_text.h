// Text helpers of the XML writer and reader: UTF-8, markup escaping, names, and the escaping of
// characters that XML 1.0 cannot carry.
//
// Escaped text: XML 1.0 cannot hold NUL, most other control characters, unpaired surrogates,
// U+FFFE, U+FFFF or values above U+10FFFF, all of which a wide string can hold. Text holding any
// of them is written with the attribute ovs:escaped="true" on its element, and in such text every
// backslash is doubled and every character XML cannot carry becomes a backslash followed by
// exactly eight hexadecimal digits of its code. Text without such characters is written as it is.
#pragma once
#include <string>
#include <string_view>

namespace xml {

namespace text {

// Whether XML 1.0 can carry the character.
bool IsXmlChar(wchar_t c);
// Whether the text holds a character that XML 1.0 cannot carry.
bool NeedsEscape(std::wstring_view text);
std::wstring Escape(std::wstring_view text);
// False for text that is not in the escaped form (a lone backslash, too few or bad hex digits).
bool Unescape(std::wstring_view text, std::wstring* out);

// Appends the text as UTF-8 markup: &, < and > (and " in attribute values) as entities, carriage
// returns as a character reference, and tabs and line feeds too inside attribute values, so that
// a reader's normalisation gives back the same characters. The text must hold only XML characters.
void AppendMarkup(std::string* out, std::wstring_view text, bool attribute);
// Appends the text as UTF-8; the text must hold only XML characters.
void AppendUtf8(std::string* out, std::wstring_view text);

// Whether the text is a name without a colon (a local name or a prefix).
bool IsNCName(std::wstring_view name);

// Removes leading and trailing XML white space (space, tab, line feed, carriage return).
std::wstring_view Trim(std::wstring_view text);

}  // namespace text

}  // namespace xml
