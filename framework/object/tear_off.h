// The shared part of the tear-offs (IClassID, ISupportErrorInfo): a small object created per query
// that speaks for its owner. It keeps the owner's COM identity and holds one reference on the
// owner's controlling unknown, so that a client holding only the tear-off keeps an aggregating
// outer object alive as well as the owner.
#pragma once
#include <new>

#include <framework/unknown.h>

namespace framework {

template <class I>
class TearOff : public I {
 public:
  explicit TearOff(Unknown* owner) : owner_(owner) { owner_->ControllingUnknown()->AddRef(); }
  virtual ~TearOff() = default;
  TearOff(const TearOff&) = delete;
  TearOff& operator=(const TearOff&) = delete;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return owner_->ControllingUnknown()->QueryInterface(riid, object);
  }
  ULONG AddRef() override {
    return static_cast<ULONG>(__atomic_add_fetch(&count_, 1, __ATOMIC_SEQ_CST));
  }
  ULONG Release() override {
    LONG left = __atomic_sub_fetch(&count_, 1, __ATOMIC_SEQ_CST);
    if (left == 0) {
      IUnknown* controlling = owner_->ControllingUnknown();
      delete this;
      controlling->Release();
    }
    return static_cast<ULONG>(left);
  }

  // Creates a tear-off of type T for `owner` and hands out its interface; E_OUTOFMEMORY leaves
  // every count as it was.
  template <class T>
  static HRESULT Create(Unknown* owner, void** object) {
    T* tearOff = new (std::nothrow) T(owner);
    if (!tearOff) {
      *object = nullptr;
      return E_OUTOFMEMORY;
    }
    *object = static_cast<I*>(tearOff);
    return S_OK;
  }

 protected:
  Unknown* owner() const { return owner_; }

 private:
  Unknown* owner_;
  volatile LONG count_ = 1;
};

}  // namespace framework
