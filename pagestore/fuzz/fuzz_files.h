// Scratch files of the fuzzers: the input's bytes laid into files of a private folder, removed
// with it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz_files {

class Folder {
 public:
  Folder() {
    char name[] = "/tmp/ovixfuzzXXXXXX";
    path_ = mkdtemp(name) ? name : "/tmp";
  }
  ~Folder() {
    std::string command = "rm -rf '" + path_ + "'";
    if (path_ != "/tmp" && std::system(command.c_str()) != 0) {
    }
  }
  const std::string& path() const { return path_; }
  std::wstring Write(const std::string& name, const uint8_t* data, size_t size) const {
    std::string full = path_ + "/" + name;
    if (FILE* f = std::fopen(full.c_str(), "wb")) {
      if (size) std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    return std::wstring(full.begin(), full.end());
  }

 private:
  std::string path_;
};

}  // namespace fuzz_files
