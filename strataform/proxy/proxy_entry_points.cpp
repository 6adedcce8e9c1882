#include "proxy/proxy_entry_points.h"

#include <ids/strataform.h>
#include <platform/com.h>

#include <framework/registration.h>
#include "module/strataform_module.h"

namespace {

// The proxy/stub factory: one object for the library's life, counting the references that clients
// hold on it. No interface is proxied, so it has nothing to create.
class ProxyStubFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(__atomic_add_fetch(&references_, 1, __ATOMIC_SEQ_CST)); }
  ULONG Release() override { return static_cast<ULONG>(__atomic_sub_fetch(&references_, 1, __ATOMIC_SEQ_CST)); }
  HRESULT CreateInstance(IUnknown*, REFIID, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock) {
      g_strataformModule.Lock();
    } else {
      g_strataformModule.Unlock();
    }
    return S_OK;
  }
  LONG references() const { return __atomic_load_n(&references_, __ATOMIC_SEQ_CST); }

 private:
  volatile LONG references_ = 0;
};

ProxyStubFactory g_proxyStubFactory;

// The class key's value that marks a proxy/stub factory.
constexpr const wchar_t* kProxyStubName = L"PSFactoryBuffer";

}  // namespace

BOOL PrxDllMain(HINSTANCE, DWORD, void*) { return TRUE; }

HRESULT PrxDllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != CLSID_strataFormPSFactory) return CLASS_E_CLASSNOTAVAILABLE;
  return g_proxyStubFactory.QueryInterface(riid, object);
}

HRESULT PrxDllCanUnloadNow() { return g_proxyStubFactory.references() == 0 ? S_OK : S_FALSE; }

HRESULT PrxDllRegisterServer() {
  return SimpleRegister(kProxyStubName, CLSID_strataFormPSFactory, ThreadingBoth, CLSCTX_INPROC_SERVER)
             ? S_OK
             : SELFREG_E_CLASS;
}

HRESULT PrxDllUnregisterServer() {
  return SimpleUnregister(CLSID_strataFormPSFactory) ? S_OK : SELFREG_E_CLASS;
}
