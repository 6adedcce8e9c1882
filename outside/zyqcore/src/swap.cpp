#include <zyqcore/swap.h>

#include <cstring>
#include <utility>

namespace {

template <class T>
void SwapEach(T* values, int count) {
  if (!values) return;
  for (int i = 0; i < count; ++i) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &values[i], sizeof(T));
    for (size_t a = 0, b = sizeof(T) - 1; a < b; ++a, --b) std::swap(bytes[a], bytes[b]);
    std::memcpy(&values[i], bytes, sizeof(T));
  }
}

}  // namespace

void SwapInt(int32_t* values, int count) { SwapEach(values, count); }
void SwapFloat(float* values, int count) { SwapEach(values, count); }
void SwapDouble(double* values, int count) { SwapEach(values, count); }
