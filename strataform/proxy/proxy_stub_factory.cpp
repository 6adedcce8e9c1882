#include "proxy/proxy_stub_factory.h"

#include <ids/strataform/type_library.h>
#include <platform/com.h>

#include <framework/class_factory.h>
#include <framework/module.h>
#include <framework/registration.h>

namespace strataform {

namespace {

// One object for the library's life, counting the references that clients hold on it; while they
// hold any, the module is locked, so that the library does not unload under them.
class StaticProxyStubFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return framework::AnswerClassFactory(this, riid, object);
  }
  ULONG AddRef() override {
    LONG count = __atomic_add_fetch(&references_, 1, __ATOMIC_SEQ_CST);
    if (count == 1) framework::S_LockServer(1);
    return static_cast<ULONG>(count);
  }
  ULONG Release() override {
    LONG count = __atomic_sub_fetch(&references_, 1, __ATOMIC_SEQ_CST);
    if (count == 0) framework::S_LockServer(0);
    return static_cast<ULONG>(count);
  }
  HRESULT CreateInstance(IUnknown*, REFIID, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT LockServer(BOOL lock) override { return framework::S_LockServer(lock ? 1 : 0); }

 private:
  volatile LONG references_ = 0;
};

StaticProxyStubFactory g_proxyStubFactory;

// The class key's value that marks a proxy/stub factory.
constexpr const wchar_t* kProxyStubName = L"PSFactoryBuffer";

}  // namespace

HRESULT PrxDllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != CLSID_strataFormPSFactory) return CLASS_E_CLASSNOTAVAILABLE;
  return g_proxyStubFactory.QueryInterface(riid, object);
}

HRESULT PrxDllRegisterServer() {
  return framework::SimpleRegister(kProxyStubName, CLSID_strataFormPSFactory,
                                   framework::ThreadingBoth, CLSCTX_INPROC_SERVER)
             ? S_OK
             : SELFREG_E_CLASS;
}

HRESULT PrxDllUnregisterServer() {
  return framework::SimpleUnregister(CLSID_strataFormPSFactory) ? S_OK : SELFREG_E_CLASS;
}

}  // namespace strataform
