// Scratch files of the fuzzers: the input's bytes laid into files of a private folder, which is
// emptied after every input.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pagestore {

namespace fuzz_files {

class Folder {
 public:
  Folder() {
    static const std::string base = [] {
      char name[] = "/tmp/ovixfuzzXXXXXX";
      return std::string(mkdtemp(name) ? name : "/tmp/ovixfuzz");
    }();
    path_ = base;
  }
  ~Folder() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
      std::filesystem::remove_all(entry, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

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

}  // namespace pagestore
