// An outer object for aggregation tests: plain reference counting, answering IUnknown itself and
// every other interface through the inner object it aggregates.
#pragma once
#include <platform/com.h>
#include <platform/com_ptr.h>

namespace framework {

class TestOuter final : public IUnknown {
 public:
  explicit TestOuter(bool* destroyed) : destroyed_(destroyed) {}

  // Creates the inner object through the factory with this object as its outer.
  HRESULT Aggregate(IClassFactory* factory) {
    return factory->CreateInstance(this, IID_IUnknown, inner_.put_void());
  }
  HRESULT AggregateByClass(REFCLSID clsid) {
    return CoCreateInstance(clsid, this, CLSCTX_INPROC_SERVER, IID_IUnknown, inner_.put_void());
  }
  IUnknown* inner() const { return inner_.get(); }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown) {
      *object = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    if (!inner_) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return inner_->QueryInterface(riid, object);
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }
  ULONG count() const { return count_; }

 private:
  ~TestOuter() {
    ++count_;  // the inner object's last release may call back into this one
    inner_ = nullptr;
    *destroyed_ = true;
  }
  bool* destroyed_;
  ULONG count_ = 1;
  ComPtr<IUnknown> inner_;
};

}  // namespace framework
