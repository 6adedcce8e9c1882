// Numbers as text in the invariant (en-US) form, both ways. Texts written here read back to the
// same value.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <platform/types.h>

namespace platform {

// 128-bit integers hold every integer target and a currency value before its range is checked.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// A decimal number read from text: digits * 10^exponent, or one of the special reals.
struct DecimalText {
  enum class Special { kNone, kNaN, kInfinity };
  bool negative = false;
  std::string digits;  // no leading or trailing zeros; empty for zero
  int exponent = 0;
  Special special = Special::kNone;
  std::string normalized;  // the text without blanks or a leading '+', for the real parsers
};

// Reads "[+|-]digits[.digits][e[+|-]digits]" between optional blanks, or "NaN", "Infinity",
// "-Infinity" in any case; DISP_E_TYPEMISMATCH otherwise (an empty text included).
HRESULT ParseDecimal(std::wstring_view text, DecimalText* out);
// value * 10^scale rounded half to even; DISP_E_OVERFLOW when it cannot be an integer of 128 bits
// (NaN and infinities included).
HRESULT DecimalToInteger(const DecimalText& value, int scale, Int128* out);
// DISP_E_OVERFLOW when the value is beyond the type's range; values too small become zero.
HRESULT DecimalToDouble(const DecimalText& value, double* out);
HRESULT DecimalToFloat(const DecimalText& value, float* out);

// The text without blanks (spaces, tabs, line ends) around it.
std::wstring_view TrimBlanks(std::wstring_view text);
// Whether `text` is `word` (lower case ASCII) in any case.
bool EqualsIgnoringCase(std::wstring_view text, std::wstring_view word);

// Rounds half to even, as conversions of reals to integers do.
double RoundHalfEven(double x);

// The shortest texts that read back exactly; "NaN", "Infinity" and "-Infinity" for the specials.
std::wstring FormatDouble(double value);
std::wstring FormatFloat(float value);
// A currency value (four implied decimals) without trailing zeros: "12.5", "-0.0001", "3".
std::wstring FormatCurrency(int64_t value);

}  // namespace platform
