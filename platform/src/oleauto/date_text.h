// Dates as text in the invariant (en-US) form, both ways.
//
// A DATE counts days since 30 December 1899; the fraction is the time of day. Before that day the
// whole part counts back while the time still counts forward: -1.25 is 29 December 1899, 6:00 AM.
#pragma once
#include <string>
#include <string_view>

#include <platform/types.h>

namespace platform {

// The range of dates: 1 January 100 to 31 December 9999, the last day included.
bool IsDateInRange(double date);

// "12/31/2026" when the time is midnight, "6:05:09 PM" on 30 December 1899, else
// "12/31/2026 6:05:09 PM"; the time is rounded to the second. DISP_E_OVERFLOW outside the range.
HRESULT FormatDate(DATE date, std::wstring* out);
// Reads the forms FormatDate writes and ISO "2026-12-31", "2026-12-31 18:05:09" and
// "2026-12-31T18:05:09"; a time alone, with or without AM/PM, falls on 30 December 1899.
// DISP_E_TYPEMISMATCH for anything else, DISP_E_OVERFLOW for a year outside 100 to 9999.
HRESULT ParseDate(std::wstring_view text, DATE* out);

}  // namespace platform
