#include "errors/fdo_error_map.h"

namespace recordkit {

// The ten common COM codes first, then the geodatabase codes in ascending order.
const FdoErrorMapRow fdoErrMap[] = {
#include "errors/fdo_error_map_rows.inc"
};
const int fdoErrMapCount = static_cast<int>(sizeof fdoErrMap / sizeof fdoErrMap[0]);

uint16_t FdoErrorMessageNumber(int32_t code) {
  for (const FdoErrorMapRow& row : fdoErrMap) {
    if (row.code == static_cast<uint32_t>(code)) return row.message;
  }
  return 0;
}

}  // namespace recordkit
