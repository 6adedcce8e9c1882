// The base of every COM object that a component library hands out: a non-delegating unknown through
// which an outer object can aggregate it, a controlling unknown to which the public IUnknown
// methods delegate, an interlocked reference count, a share of the module lock count, and the
// tear-offs ISupportErrorInfo and IClassID.
#pragma once
#include <interfaces/framework/internal_unknown.h>

#include <framework/unknown_error_base.h>

namespace framework {

class Unknown : public IOVIXInternalUnknown, public UnknownErrorBase {
 public:
  // `outer` is the aggregating object, or null when the object stands alone.
  explicit Unknown(IUnknown* outer);
  virtual ~Unknown();
  Unknown(const Unknown&) = delete;
  Unknown& operator=(const Unknown&) = delete;

  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  ULONG InternalAddRef() override;
  ULONG InternalRelease() override;

  // The class's name for diagnostics.
  virtual const wchar_t* GetClassNameW() { return L"Unknown"; }
  // The class identifier. A class without one writes GUID_NULL and answers E_NOTIMPL.
  virtual HRESULT GetCLSID(CLSID* clsid);
  // Runs once when the count reaches zero, before any destructor.
  virtual void FinalRelease() {}
  const wchar_t* GetProgID() override { return nullptr; }
  const wchar_t* GetHelpFile() override { return nullptr; }

  // The object that answers the public IUnknown methods: the outer object when aggregated,
  // otherwise the object's own non-delegating unknown.
  IUnknown* ControllingUnknown() const { return controlling_; }
  // The object's own identity as an IUnknown; its methods are the non-delegating ones.
  IUnknown* NonDelegatingUnknown() { return &self_; }
  LONG RefCount() const { return __atomic_load_n(&refCount_, __ATOMIC_SEQ_CST); }

 protected:
  // Hands out an interface of this object with a reference taken through it.
  template <class I>
  static HRESULT AnswerInterface(I* itf, void** object) {
    *object = itf;
    itf->AddRef();
    return S_OK;
  }

 private:
  // The IUnknown face of the non-delegating unknown.
  struct NonDelegating final : IUnknown {
    explicit NonDelegating(Unknown* owner) : owner(owner) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
      return owner->InternalQueryInterface(riid, object);
    }
    ULONG AddRef() override { return owner->InternalAddRef(); }
    ULONG Release() override { return owner->InternalRelease(); }
    Unknown* owner;
  };

  NonDelegating self_;
  IUnknown* controlling_;
  volatile LONG refCount_ = 1;
};

// The public IUnknown methods of a concrete class: each forwards to the controlling unknown, and
// the same three answer on every interface the class implements.
#define OVIX_DELEGATING_UNKNOWN                                      \
  HRESULT QueryInterface(REFIID riid, void** object) override {      \
    return ControllingUnknown()->QueryInterface(riid, object);       \
  }                                                                  \
  ULONG AddRef() override { return ControllingUnknown()->AddRef(); } \
  ULONG Release() override { return ControllingUnknown()->Release(); }

// Hands out a newly constructed object through its interface I and drops the construction
// reference; the object is destroyed when it does not answer I.
template <class I, class T>
HRESULT HandOutNew(T* object, I** out) {
  HRESULT hr =
      object->NonDelegatingUnknown()->QueryInterface(IidOf<I>(), reinterpret_cast<void**>(out));
  object->InternalRelease();
  return hr;
}

}  // namespace framework
