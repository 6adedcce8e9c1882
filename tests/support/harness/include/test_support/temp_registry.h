// A fresh, empty registry in a temporary folder for the life of the object: OVIX_REGISTRY_DIR
// points at it and the platform forgets what it had read before. The folder is removed at the end.
#pragma once
#include <string>

namespace test_support {

class TempRegistry {
 public:
  TempRegistry();
  ~TempRegistry();
  TempRegistry(const TempRegistry&) = delete;
  TempRegistry& operator=(const TempRegistry&) = delete;

  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::string previous_;
  bool hadPrevious_ = false;
};

// A temporary folder removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::wstring wpath() const { return std::wstring(path_.begin(), path_.end()); }

 private:
  std::string path_;
};

}  // namespace test_support
