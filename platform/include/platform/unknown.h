// The root interfaces: IUnknown and IClassFactory.
//
// Every interface is a struct of pure virtual methods that names its identifier in kIid, so that
// ComPtr and QueryInterface helpers can find it from the type.
#pragma once
#include <ids/platform.h>
#include <platform/guid.h>

#define OVIX_IID(name) static constexpr const GUID& kIid = name

OVIX_INTERFACE_TYPE IUnknown {
  OVIX_IID(IID_IUnknown);
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};

OVIX_INTERFACE_TYPE IClassFactory : IUnknown {
  OVIX_IID(IID_IClassFactory);
  virtual HRESULT CreateInstance(IUnknown * outer, REFIID riid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};

template <class I>
constexpr const GUID& IidOf() {
  return I::kIid;
}
