// Text and date conversions of B-tree keys (internal to the B-tree code).
#pragma once
#include <cstddef>
#include <cstdint>

namespace pagestore::mttext {

// Wide text to the bytes of a code page: 0 (the system default) and 65001 are UTF-8, any other
// code page keeps one byte per character ('?' for characters above 255). Writes at most
// `capacity` bytes, never a partial character; answers the count written.
size_t ToCodePage(uint32_t codePage, const wchar_t* text, uint8_t* out, size_t capacity);
// The reverse; writes at most `capacity` characters and answers the count written.
size_t FromCodePage(uint32_t codePage, const uint8_t* bytes, size_t count, wchar_t* out,
                    size_t capacity);

// A variant date's whole days as a calendar date and back (time 00:00).
bool DateToYmd(double date, int& year, int& month, int& day);
bool YmdToDate(int year, int month, int day, double& date);

}  // namespace pagestore::mttext
