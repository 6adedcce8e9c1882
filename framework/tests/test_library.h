// Helpers of the black-box tests: the framework's test library registered by its own
// ovixDllRegisterServer into a fresh temporary registry, and factories that fail.
#pragma once
#include <string>

#include <platform/windows.h>
#include <test_support/build_paths.h>
#include <test_support/temp_registry.h>

#include "registry_read.h"

// Calls one of the test library's registration entry points; the library is loaded for the call.
inline HRESULT CallTestLibrary(const char* entryPoint) {
  std::wstring path = test_support::Widen(test_support::LibraryPath("ovix_framework_testlib"));
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return E_FAIL;
  auto call = reinterpret_cast<DllRegisterServerFn>(GetProcAddress(module, entryPoint));
  HRESULT hr = call ? call() : E_FAIL;
  FreeLibrary(module);
  return hr;
}

// A fresh registry holding the test library's registration; unloads what the tests loaded.
class RegisteredTestLibrary {
 public:
  RegisteredTestLibrary() : registered_(CallTestLibrary("ovixDllRegisterServer")) {}
  ~RegisteredTestLibrary() { CoFreeUnusedLibraries(); }
  HRESULT registered() const { return registered_; }

 private:
  test_support::TempRegistry registry_;
  HRESULT registered_;
};

// A class factory whose CreateInstance always fails with `hr`.
class FailingFactory final : public IClassFactory {
 public:
  explicit FailingFactory(HRESULT hr) : hr_(hr) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }  // lives on the test's stack
  HRESULT CreateInstance(IUnknown*, REFIID, void** object) override {
    if (object) *object = nullptr;
    return hr_;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  HRESULT hr_;
};

// Registers a class object in the process for the life of the object.
class ProcessClass {
 public:
  ProcessClass(REFCLSID clsid, IUnknown* factory) {
    CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
  }
  ~ProcessClass() { CoRevokeClassObject(cookie_); }
  ProcessClass(const ProcessClass&) = delete;
  ProcessClass& operator=(const ProcessClass&) = delete;

 private:
  DWORD cookie_ = 0;
};
