// The IUnknown of a test double: a reference count that starts at one (the creator's reference) and
// deletes the object when the last reference goes, and a QueryInterface that hands out, with a
// reference taken, what the double's Offered gives for the identifier asked for. A double derives
// from DoubleUnknown<the interfaces it implements...> and says in Offered which of them it answers
// (InterfaceOf covers a fixed list).
#pragma once
#include <platform/unknown.h>
#include <platform/windows.h>

#include <atomic>

namespace test_support {

// The object as the one of its interfaces First, Rest... whose identifier is riid (First for
// IID_IUnknown); null when none is.
template <class First, class... Rest, class Object>
void* InterfaceOf(Object* object, REFIID riid) {
  if (riid == IID_IUnknown || riid == IidOf<First>()) return static_cast<First*>(object);
  void* found = nullptr;
  (void)((riid == IidOf<Rest>() && (found = static_cast<Rest*>(object)) != nullptr) || ...);
  return found;
}

template <class... Interfaces>
class DoubleUnknown : public Interfaces... {
 public:
  DoubleUnknown(const DoubleUnknown&) = delete;
  DoubleUnknown& operator=(const DoubleUnknown&) = delete;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = Offered(riid);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  DoubleUnknown() = default;
  virtual ~DoubleUnknown() = default;
  // This object as the interface whose identifier is riid; null when the double does not answer it.
  virtual void* Offered(REFIID riid) = 0;

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace test_support
