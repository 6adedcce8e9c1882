// The reference count of the runtime's own COM objects: the component framework is not available
// inside the platform, so these count with a plain atomic and delete themselves at zero.
#pragma once
#include <atomic>

#include <platform/unknown.h>

namespace platform {

class RefCounted {
 public:
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

 protected:
  RefCounted() = default;  // the creator holds the first reference
  virtual ~RefCounted() = default;

  ULONG AddReference() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG DropReference() {
    ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

// QueryInterface of an object that answers the listed interfaces; the first also stands for
// IUnknown, the object's identity.
template <class First, class... Rest, class T>
HRESULT QueryInterfaces(T* self, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  void* found = nullptr;
  if (riid == IID_IUnknown || riid == IidOf<First>()) {
    found = static_cast<First*>(self);
  } else {
    (void)((riid == IidOf<Rest>() && (found = static_cast<Rest*>(self)) != nullptr) || ...);
  }
  *object = found;
  if (!found) return E_NOINTERFACE;
  static_cast<First*>(self)->AddRef();
  return S_OK;
}

}  // namespace platform
