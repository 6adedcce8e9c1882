#include <test_support/temp_registry.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <platform/testing.h>

namespace test_support {

namespace {

std::string MakeTempFolder(const char* stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / stem).string() + "XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  return pattern;
}

}  // namespace

TempRegistry::TempRegistry() : folder_(MakeTempFolder("ovix-registry-")) {
  if (const char* old = std::getenv("OVIX_REGISTRY_DIR")) {
    previous_ = old;
    hadPrevious_ = true;
  }
  setenv("OVIX_REGISTRY_DIR", folder_.c_str(), 1);
  PlatformClearRegistryDenials();
  PlatformResetRegistry();
}

TempRegistry::~TempRegistry() {
  PlatformClearRegistryDenials();
  PlatformResetRegistry();
  if (hadPrevious_) {
    setenv("OVIX_REGISTRY_DIR", previous_.c_str(), 1);
  } else {
    unsetenv("OVIX_REGISTRY_DIR");
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

TempFolder::TempFolder() : path_(MakeTempFolder("ovix-test-")) {}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
