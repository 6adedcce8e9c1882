// Classes put in front of the registry for a test: a factory that always fails, and the
// registration of a class object in the process for the life of an object.
#pragma once
#include <platform/windows.h>

namespace test_support {

// A class factory whose CreateInstance always fails with `hr`; lives on the test's stack.
class FailingFactory final : public IClassFactory {
 public:
  explicit FailingFactory(HRESULT hr) : hr_(hr) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown*, REFIID, void** object) override {
    if (object) *object = nullptr;
    return hr_;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  HRESULT hr_;
};

// Registers a class object in the process, ahead of the registry, while it lives.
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

}  // namespace test_support
