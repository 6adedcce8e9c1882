#include <framework/numeric_constants.h>

#include <cmath>

namespace framework {

int NumericConstants::NaN::s_CompareNaNAware(double a, double b, bool nanLast) {
  bool aNaN = std::isnan(a);
  bool bNaN = std::isnan(b);
  if (aNaN && bNaN) return 0;
  if (aNaN) return nanLast ? 1 : -1;
  if (bNaN) return nanLast ? -1 : 1;
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
}

}  // namespace framework
