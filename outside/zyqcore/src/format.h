// Internal: formatting with the wide printf conventions of the original platform.
#pragma once
#include <cstdarg>
#include <string>

namespace zyqcore {

// Rewrites a format written for the original platform's wide printf into the C library's: %s and
// %c take wide arguments unless marked h, %S and %C the opposite; l on an integer means 32 bits;
// I64 and ll mean 64 bits.
std::wstring TranslateFormat(const wchar_t* format);
// Formats with a translated format; an empty text when formatting fails.
std::wstring FormatV(const wchar_t* format, va_list args);

}  // namespace zyqcore
