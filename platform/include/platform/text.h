// Text helpers: case-insensitive comparison and multibyte conversion.
#pragma once
#include <platform/types.h>

PLATFORM_API int _wcsicmp(const wchar_t* a, const wchar_t* b);
PLATFORM_API int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count);
PLATFORM_API int _stricmp(const char* a, const char* b);
// Upper-cases in place; answers the text.
PLATFORM_API wchar_t* _wcsupr(wchar_t* text);
// Lower-cases in place, each character as _wcsicmp and _wcsnicmp fold it; answers the text.
PLATFORM_API wchar_t* _wcslwr(wchar_t* text);

// Conversions between the process's multibyte encoding (UTF-8) and wide text, as mbstowcs and
// wcstombs: a null destination measures; (size_t)-1 for text that cannot be converted.
PLATFORM_API size_t Mwmbstowcs(wchar_t* dest, const char* source, size_t count);
PLATFORM_API size_t Mwwcstombs(char* dest, const wchar_t* source, size_t count);
