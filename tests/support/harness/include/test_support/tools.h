// Helpers of the tests that run the independent command-line tools as black boxes (ogrinfo,
// ogr2ogr, the shapelib tools ...) and read or write small files whole.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <test_support/build_paths.h>

namespace test_support {

// True when the program is on PATH.
inline bool HaveTool(const std::string& name) {
  const std::string command = "command -v " + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Runs a shell command and answers its standard output; standard error is dropped unless kept.
inline std::string Shell(const std::string& command, int* status = nullptr,
                         bool keepErrors = false) {
  std::string out;
  FILE* p = popen((command + (keepErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

// Runs a command and answers its standard output and standard error together.
inline std::string RunAll(const std::string& command) { return Shell(command, nullptr, true); }

inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace test_support
