#include <recordkitlib/rec_num_set.h>

namespace recordkitlib {

void RecNumSet::Add(int32_t number) {
  if (number >= 1) bits_.Set(number);
}

void RecNumSet::AddRange(int32_t first, int32_t last) {
  if (first < 1) first = 1;
  for (int64_t n = first; n <= last; ++n) bits_.Set(n);
}

int32_t RecNumSet::Next(int32_t after) const {
  int64_t n = bits_.GetNextSet(after < 1 ? 0 : after);
  return n < 0 ? -1 : static_cast<int32_t>(n);
}

}  // namespace recordkitlib
