// A test object that counts its references, to check that owners AddRef and Release in balance.
#pragma once
#include <platform/unknown.h>

class CountedUnknown : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown) {
      *object = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  // References taken beyond the one the test itself holds.
  ULONG extra() const { return refs_ - 1; }

 private:
  ULONG refs_ = 1;
};
