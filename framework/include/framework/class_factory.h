// The class factory of one class T (derived from Unknown, constructed from its outer object): a new
// object per CreateInstance. A factory holds no module lock of its own; LockServer is how a client
// pins the library through it.
#pragma once
#include <exception>

#include <platform/guarded.h>

#include <framework/module.h>
#include <framework/unknown.h>

namespace framework {

// The QueryInterface of a class object that answers IUnknown and IClassFactory only.
inline HRESULT AnswerClassFactory(IClassFactory* factory, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *object = factory;
    factory->AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

template <class T>
class ClassFactory : public IClassFactory {
 public:
  ClassFactory() = default;
  virtual ~ClassFactory() = default;
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return AnswerClassFactory(this, riid, object);
  }
  ULONG AddRef() override {
    return static_cast<ULONG>(__atomic_add_fetch(&count_, 1, __ATOMIC_SEQ_CST));
  }
  ULONG Release() override {
    LONG left = __atomic_sub_fetch(&count_, 1, __ATOMIC_SEQ_CST);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    T* instance = nullptr;
    HRESULT hr = Construct(outer, &instance);
    if (FAILED(hr)) return hr;
    if (outer) {
      // The inner object's own count of 1 belongs to the outer object.
      *object = instance->NonDelegatingUnknown();
      return S_OK;
    }
    hr = instance->NonDelegatingUnknown()->QueryInterface(riid, object);
    if (FAILED(hr)) {
      *object = nullptr;
      delete instance;
      return hr;
    }
    instance->InternalRelease();
    return hr;
  }

  HRESULT LockServer(BOOL lock) override { return S_LockServer(lock ? 1 : 0); }

 protected:
  // Builds a T; no exception leaves.
  static HRESULT Construct(IUnknown* outer, T** instance) {
    bool made = false;
    // A constructor that cannot make what the object needs throws the code of that failure.
    HRESULT hr = Guarded([&] {
      *instance = new T(outer);
      made = true;
      return S_OK;
    });
    if (!made) return FAILED(hr) ? hr : E_FAIL;
    return *instance ? S_OK : E_OUTOFMEMORY;
  }

 private:
  volatile LONG count_ = 1;  // the component table's reference
  DWORD reserved_ = 0;
};

}  // namespace framework
