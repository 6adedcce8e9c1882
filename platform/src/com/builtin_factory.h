// The class factory of a class built into the runtime: makes a new object per call and refuses
// aggregation.
#pragma once
#include <new>

#include <platform/unknown.h>

#include "com/ref_counted.h"

namespace platform {

template <class T>
class BuiltinFactory final : public IClassFactory, private RefCounted {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return QueryInterfaces<IClassFactory>(this, riid, object);
  }
  ULONG AddRef() override { return AddReference(); }
  ULONG Release() override { return DropReference(); }

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    T* instance = new (std::nothrow) T();
    if (!instance) return E_OUTOFMEMORY;
    HRESULT hr = instance->QueryInterface(riid, object);
    instance->Release();
    return hr;
  }
  // The runtime's own classes never unload.
  HRESULT LockServer(BOOL) override { return S_OK; }
};

template <class T>
HRESULT CreateBuiltinFactory(IClassFactory** factory) {
  if (!factory) return E_POINTER;
  *factory = new (std::nothrow) BuiltinFactory<T>();
  return *factory ? S_OK : E_OUTOFMEMORY;
}

}  // namespace platform
