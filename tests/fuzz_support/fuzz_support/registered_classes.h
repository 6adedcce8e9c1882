// What fuzz targets share: the build's component libraries registered once into a private registry
// folder by their own registration entry points, so that a target creates objects by class
// identifier as callers do; and memory streams holding given bytes. Header-only; the targets link
// the platform and the framework core.
#pragma once
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/module.h>
#include <platform/stream.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace fuzz_support {

// A private registry folder for the process, removed when it ends.
class RegistryFolder {
 public:
  RegistryFolder() {
    char name[] = "/tmp/ovix-fuzz-registry-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    path_ = name;
    setenv("OVIX_REGISTRY_DIR", path_.c_str(), 1);
  }
  ~RegistryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  RegistryFolder(const RegistryFolder&) = delete;
  RegistryFolder& operator=(const RegistryFolder&) = delete;

 private:
  std::string path_;
};

// Registers the libraries of the build by their build names ("ovix_recordkit"), in the order
// given, and keeps them loaded. A library that does not register stops the target: it would
// only ever test the failure to create.
inline void RegisterLibraries(std::initializer_list<const char*> libraries) {
  static RegistryFolder folder;
  for (const char* library : libraries) {
    std::string path = std::string(OVIX_BUILD_DIR) + "/lib/lib" + library + ".so";
    HMODULE module = LoadLibraryW(std::wstring(path.begin(), path.end()).c_str());
    using Entry = HRESULT (*)();
    auto entry =
        module ? reinterpret_cast<Entry>(GetProcAddress(module, "ovixDllRegisterServer")) : nullptr;
    if (!entry || FAILED(entry())) {
      std::fprintf(stderr, "fuzz target: %s does not register\n", library);
      std::abort();
    }
  }
}

// A memory stream holding the bytes, positioned at its start.
inline ComPtr<IStream> StreamOf(const uint8_t* data, size_t size) {
  ComPtr<IStream> stream;
  if (FAILED(CreateMemoryStream(stream.put()))) std::abort();
  if (size && FAILED(ZyqStreamWrite(stream.get(), data, static_cast<ULONG>(size)))) std::abort();
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  return stream;
}

// Everything a stream holds, from its start.
inline std::string Contents(IStream* stream) {
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) std::abort();
  std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  if (!bytes.empty() &&
      FAILED(ZyqStreamRead(stream, bytes.data(), static_cast<ULONG>(bytes.size()))))
    std::abort();
  return bytes;
}

}  // namespace fuzz_support
