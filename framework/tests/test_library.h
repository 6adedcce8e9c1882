// Helpers of the black-box tests: the framework's test library registered by its own
// ovixDllRegisterServer into a fresh temporary registry.
#pragma once
#include <platform/windows.h>
#include <test_support/process_class.h>
#include <test_support/registered_libraries.h>
#include <test_support/registry_values.h>

namespace framework {

using test_support::BracedId;
using test_support::ClassesKeyExists;
using test_support::ClassesValue;
using test_support::FailingFactory;
using test_support::ProcessClass;

// Calls one of the test library's registration entry points; the library is loaded for the call.
inline HRESULT CallTestLibrary(const char* entryPoint) {
  return test_support::CallLibraryEntry("ovix_framework_testlib", entryPoint);
}

// A fresh registry holding the test library's registration; unloads what the tests loaded.
class RegisteredTestLibrary : public test_support::RegisteredLibraries {
 public:
  RegisteredTestLibrary() : RegisteredLibraries({"ovix_framework_testlib"}) {}
};

}  // namespace framework
