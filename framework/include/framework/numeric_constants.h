// NaN-aware comparison of doubles and the two special values it works with.
#pragma once
#include <bit>
#include <cstdint>

namespace framework {

struct NumericConstants {
  // A quiet NaN with the bits 0x7FF8000000000001, and positive infinity.
  static constexpr double TheNaN = std::bit_cast<double>(uint64_t{0x7FF8000000000001});
  static constexpr double TheInfinity = std::bit_cast<double>(uint64_t{0x7FF0000000000000});

  struct NaN {
    // -1, 0 or 1. Two NaNs are equal; a NaN sorts after every number when `nanLast` is set, before
    // every number otherwise.
    static int s_CompareNaNAware(double a, double b, bool nanLast);
  };
};

}  // namespace framework
