// Small helpers of the record-file tests: whole files as bytes, patches of little-endian fields.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pagestore {

namespace ng_files {

inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline uint64_t Load(const std::vector<uint8_t>& bytes, size_t at, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | bytes.at(at + i);
  return v;
}

inline void Store(std::vector<uint8_t>& bytes, size_t at, uint64_t v, int width) {
  if (bytes.size() < at + width) bytes.resize(at + width, 0);
  for (int i = 0; i < width; ++i, v >>= 8) bytes[at + i] = static_cast<uint8_t>(v);
}

// Rewrites `width` bytes at `at` of a file with a value.
inline void Patch(const std::string& path, size_t at, uint64_t v, int width) {
  std::vector<uint8_t> bytes = ReadAll(path);
  Store(bytes, at, v, width);
  WriteAll(path, bytes);
}

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace ng_files

}  // namespace pagestore
