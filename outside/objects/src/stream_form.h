// The pieces every value class of this library writes on a stream: a 16-bit form version first,
// and counts that a reader checks against the bytes left before it trusts them.
#pragma once
#include <platform/stream.h>

namespace objects {

// The one form version the classes of this library write and read.
inline constexpr SHORT kFormVersion = 1;

HRESULT WriteFormVersion(IStream* stream);
// Reads the version; any other than kFormVersion fails with E_FAIL.
HRESULT ReadFormVersion(IStream* stream);

HRESULT WriteCount(IStream* stream, LONG count);
// Reads a count of items that take at least `minItemBytes` each: a negative count fails with
// E_FAIL, one that the bytes left cannot hold with STG_E_READFAULT, before anything is allocated.
HRESULT ReadCount(IStream* stream, ULONG minItemBytes, LONG* count);

// The exact size of an object's stream form, measured by writing it to a scratch memory stream
// (for forms whose size depends on values and nested objects).
HRESULT MeasureSave(IPersistStream* object, ULARGE_INTEGER* size);

// Checks a zero-based position: below `count`, or up to `count` itself when `endAllowed`.
inline bool ValidIndex(LONG index, size_t count, bool endAllowed = false) {
  if (index < 0) return false;
  size_t i = static_cast<size_t>(index);
  return endAllowed ? i <= count : i < count;
}

}  // namespace objects
