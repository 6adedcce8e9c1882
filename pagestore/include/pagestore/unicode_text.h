// Wide text (one wchar_t per character) to and from the Unicode byte forms of file formats: UTF-8
// and UTF-16 little-endian. Characters above U+FFFF become surrogate pairs in UTF-16 and come back
// whole. What a form cannot carry becomes U+FFFD: values above U+10FFFF in both forms, lone
// surrogates in UTF-8; bytes that are not UTF-8 read as one U+FFFD each. A lone 16-bit surrogate
// reads back as itself. The functions take counts, not terminators, and write no terminator.
#pragma once
#include <cstddef>
#include <cstdint>

#include <platform/api.h>

namespace pagestore::unicode {

// Bytes that ToUtf8 writes for the first `count` characters.
OVIX_EXPORT size_t Utf8Length(const wchar_t* text, size_t count);
// Writes Utf8Length(text, count) bytes at `out`; answers that count.
OVIX_EXPORT size_t ToUtf8(const wchar_t* text, size_t count, uint8_t* out);
// Decodes `length` bytes into `out`, which has room for `length` characters (never more are
// written); answers the characters written.
OVIX_EXPORT size_t FromUtf8(const uint8_t* bytes, size_t length, wchar_t* out);

// 16-bit units that ToUtf16 writes for the first `count` characters.
OVIX_EXPORT size_t Utf16Length(const wchar_t* text, size_t count);
// Writes Utf16Length(text, count) little-endian units (twice as many bytes) at `out`; answers the
// unit count.
OVIX_EXPORT size_t ToUtf16(const wchar_t* text, size_t count, uint8_t* out);
// Decodes `units` little-endian units (2 * units bytes) into `out`, which has room for `units`
// characters; answers the characters written.
OVIX_EXPORT size_t FromUtf16(const uint8_t* bytes, size_t units, wchar_t* out);

}  // namespace pagestore::unicode
