// The XML Schema text forms of numbers, booleans, dates and currency, read and written without
// regard to the process locale. Readers ignore leading and trailing white space and refuse
// anything else that is not the form: false, or a code (DISP_E_TYPEMISMATCH for text that is not
// of the type, DISP_E_OVERFLOW for a value out of the type's range).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <platform/types.h>

namespace xml {

namespace value_text {

// Shortest text that reads back as the same value; INF, -INF and NaN for the special values.
std::wstring FormatDouble(double value);
std::wstring FormatFloat(float value);
HRESULT ParseDouble(std::wstring_view text, double* value);
HRESULT ParseFloat(std::wstring_view text, float* value);

// Decimal integers with an optional sign, checked against [min, max].
HRESULT ParseSigned(std::wstring_view text, int64_t min, int64_t max, int64_t* value);
HRESULT ParseUnsigned(std::wstring_view text, uint64_t max, uint64_t* value);

// "true" or "false"; "1" and "0" are read too.
HRESULT ParseBoolean(std::wstring_view text, bool* value);

// A date of the platform (days since 1899-12-30, the fraction the time of day) as xs:dateTime,
// to the millisecond: "YYYY-MM-DDThh:mm:ss" and ".fff" when the milliseconds are not zero. Dates
// from year 100 to 9999. Reading accepts a "Z" or "+hh:mm"/"-hh:mm" zone, turned to UTC.
HRESULT FormatDate(double date, std::wstring* text);
HRESULT ParseDate(std::wstring_view text, double* date);

// Currency (a 64-bit count of ten-thousandths) as an xs:decimal with four decimals.
std::wstring FormatCurrency(int64_t value);
HRESULT ParseCurrency(std::wstring_view text, int64_t* value);

// An error code as "0x" and eight hexadecimal digits.
std::wstring FormatErrorCode(int32_t code);
HRESULT ParseErrorCode(std::wstring_view text, int32_t* code);

}  // namespace value_text

}  // namespace xml
