// The document releases that persisted objects are written for, oldest first. A class's table of
// stream versions is indexed by these ordinals.
#pragma once
#include <platform/types.h>

enum ovixTarvolaVersion : int32_t {
  ovixTarvolaVersion0 = 0,
  ovixTarvolaVersion1 = 1,
  ovixTarvolaVersion2 = 2,
  ovixTarvolaVersion3 = 3,
  ovixTarvolaVersion4 = 4,
  // The newest release: what a stream is written for unless told otherwise.
  ovixTarvolaVersionCurrent = ovixTarvolaVersion4,
};

inline constexpr int32_t ovixTarvolaVersionCount = ovixTarvolaVersionCurrent + 1;
