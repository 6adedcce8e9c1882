// The geodatabase error table: which codes have a message, and the number of that message in the
// library's string table. Rows are scanned in order and the first match wins.
#pragma once
#include <cstdint>

namespace recordkit {

struct FdoErrorMapRow {
  uint32_t code;
  uint16_t message;
  uint16_t zero;
};

extern const FdoErrorMapRow fdoErrMap[];
extern const int fdoErrMapCount;

// The message number of a code, or 0 when no row holds it.
uint16_t FdoErrorMessageNumber(int32_t code);

}  // namespace recordkit
