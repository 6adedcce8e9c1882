// ComPtr: the owning interface pointer. AddRef on copy, Release on destruction.
#pragma once
#include <utility>

#include <platform/unknown.h>

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Shares the pointer: takes a reference of its own.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~ComPtr() { reset(); }

  ComPtr& operator=(const ComPtr& other) {
    if (other.p_) other.p_->AddRef();
    reset();
    p_ = other.p_;
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  // Takes over a reference that the caller already owns.
  static ComPtr Adopt(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Releases what is held and gives the slot for an out-parameter.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Gives up ownership of the reference without releasing it.
  [[nodiscard]] T* detach() { return std::exchange(p_, nullptr); }

  // Hands out a new reference through an out-parameter.
  HRESULT CopyTo(T** out) const {
    if (!out) return E_POINTER;
    *out = p_;
    if (p_) p_->AddRef();
    return S_OK;
  }

  template <class U>
  HRESULT As(ComPtr<U>* out) const {
    if (!out) return E_POINTER;
    if (!p_) {
      out->reset();
      return E_POINTER;
    }
    return p_->QueryInterface(IidOf<U>(), out->put_void());
  }

 private:
  T* p_ = nullptr;
};

// Queries any interface pointer for U; an empty pointer on failure.
template <class U, class T>
ComPtr<U> QueryAs(T* p) {
  ComPtr<U> r;
  if (p) p->QueryInterface(IidOf<U>(), r.put_void());
  return r;
}

template <class T, class U>
bool operator==(const ComPtr<T>& a, const ComPtr<U>& b) {
  return static_cast<const void*>(a.get()) == static_cast<const void*>(b.get());
}
