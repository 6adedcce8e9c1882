// Comparisons of external-sort elements laid out as a 32-bit integer (a record number) followed by
// a key: by key, then by the integer. Shared by the B-tree bulk load and the attribute index
// builder, whose sort elements have that layout.
#pragma once
#include <cstdint>
#include <cstring>

#include <recordkitlib/external_sort.h>

namespace pagestore::mtsort {

inline int CompareLeadingInt(const recordkitlib::ExternalSort::SortElement* a,
                             const recordkitlib::ExternalSort::SortElement* b) {
  int32_t x, y;
  std::memcpy(&x, a->data, 4);
  std::memcpy(&y, b->data, 4);
  return x < y ? -1 : x > y ? 1 : 0;
}

template <typename T>
int NumericCompare(const recordkitlib::ExternalSort::SortElement* a,
                   const recordkitlib::ExternalSort::SortElement* b) {
  T x, y;
  std::memcpy(&x, static_cast<const uint8_t*>(a->data) + 4, sizeof x);
  std::memcpy(&y, static_cast<const uint8_t*>(b->data) + 4, sizeof y);
  if (x < y) return -1;
  if (y < x) return 1;
  return CompareLeadingInt(a, b);
}

}  // namespace pagestore::mtsort
