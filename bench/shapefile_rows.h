// The rows that the shapefile benchmark and its peers write: point i at (i mod 1000, i / 1000),
// ID i, NAME "point i", VALUE i / 1000.
#pragma once
#include <charconv>
#include <cstring>

namespace bench {

struct ShapefileRow {
  double x;
  double y;
  int id;
  const char* name;
  double value;
};

// Row i; its name is written into `name` (at least 32 bytes).
inline ShapefileRow ShapefileRowAt(int i, char* name) {
  std::memcpy(name, "point ", 6);
  *std::to_chars(name + 6, name + 31, i).ptr = '\0';
  return ShapefileRow{static_cast<double>(i % 1000), static_cast<double>(i / 1000), i, name,
                      i * 0.001};
}

}  // namespace bench
