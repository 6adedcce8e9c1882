// Conversions between wide text and UTF-8 for the platform's own use (file names, registry files,
// standard error). Characters that UTF-8 cannot carry (surrogates, values above U+10FFFF) and bytes
// that are not UTF-8 make the conversion fail.
#pragma once
#include <locale.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The UTF-8 locale object under which the C library's wide-text calls run.
locale_t Utf8Locale();

std::optional<std::string> ToUtf8(std::wstring_view text);
std::optional<std::wstring> FromUtf8(std::string_view text);

}  // namespace platform
