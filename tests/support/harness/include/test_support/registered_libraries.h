// A fresh temporary registry holding the registration of libraries of the build, each registered by
// its own ovixDllRegisterServer, so that black-box tests create objects only by class identifier.
// Libraries loaded for the tests are unloaded at the end when nothing holds them.
#pragma once
#include <initializer_list>

#include <platform/com_ptr.h>
#include <platform/windows.h>
#include <test_support/registry_values.h>
#include <test_support/temp_registry.h>

namespace test_support {

class RegisteredLibraries {
 public:
  // Libraries by their build names ("ovix_geometry"), registered in the order given; registration
  // stops at the first failure.
  explicit RegisteredLibraries(std::initializer_list<const char*> libraries) {
    for (const char* library : libraries) {
      result_ = CallLibraryEntry(library, "ovixDllRegisterServer");
      if (FAILED(result_)) break;
    }
  }
  ~RegisteredLibraries() { CoFreeUnusedLibraries(); }
  RegisteredLibraries(const RegisteredLibraries&) = delete;
  RegisteredLibraries& operator=(const RegisteredLibraries&) = delete;

  // S_OK when every library registered, else the first failure.
  HRESULT registered() const { return result_; }

 private:
  TempRegistry registry_;
  HRESULT result_ = S_OK;
};

// A new object of the class, asked for I through the COM runtime; empty on failure.
template <class I>
ComPtr<I> CreateObject(REFCLSID clsid, HRESULT* result = nullptr) {
  ComPtr<I> object;
  HRESULT hr =
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), object.put_void());
  if (result) *result = hr;
  return object;
}

}  // namespace test_support
