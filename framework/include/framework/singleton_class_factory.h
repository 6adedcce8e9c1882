// The class factory that keeps one instance of T per thread and hands it out again on that thread.
// The instance lives until ReleaseInstanceIfUnused on its thread finds that only the factory still
// holds it (normally from DllCanUnloadNow).
#pragma once
#include <interfaces/framework/singleton.h>
#include <platform/threads.h>

#include <framework/class_factory.h>

namespace framework {

template <class T>
class SingletonClassFactory : public ClassFactory<T>, public ISingleton {
 public:
  SingletonClassFactory() { InitializeCriticalSection(&section_); }
  ~SingletonClassFactory() override {
    ReleaseInstanceIfUnused();
    // Instances of other threads are not released: they belong to threads that never let go.
    for (Entry*& head : buckets_) {
      while (Entry* entry = head) {
        head = entry->next;
        delete entry;
      }
    }
    DeleteCriticalSection(&section_);
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
    } else if (riid == IID_ISingleton) {
      *object = static_cast<ISingleton*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ClassFactory<T>::AddRef(); }
  ULONG Release() override { return ClassFactory<T>::Release(); }

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    CriticalSectionLock lock(section_);
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    DWORD thread = GetCurrentThreadId();
    Entry* before = nullptr;
    if (Entry* found = Find(thread, &before)) {
      return found->instance->NonDelegatingUnknown()->QueryInterface(riid, object);
    }
    Entry* entry = new (std::nothrow) Entry{};
    if (!entry) return E_OUTOFMEMORY;
    HRESULT hr = ClassFactory<T>::Construct(nullptr, &entry->instance);
    if (FAILED(hr)) {
      delete entry;
      return hr;
    }
    entry->thread = thread;
    entry->shifted = thread >> 4;
    entry->countAtConstruction = entry->instance->RefCount();
    hr = entry->instance->NonDelegatingUnknown()->QueryInterface(riid, object);
    if (FAILED(hr)) {
      *object = nullptr;
      entry->instance->InternalRelease();
      delete entry;
      return hr;
    }
    Entry*& head = buckets_[entry->shifted % kBuckets];
    Entry** link = before ? &before->next : &head;
    entry->next = *link;
    *link = entry;
    ++entryCount_;
    return hr;
  }

  HRESULT ReleaseInstanceIfUnused() override {
    Entry* removed = nullptr;
    {
      CriticalSectionLock lock(section_);
      Entry* before = nullptr;
      Entry* found = Find(GetCurrentThreadId(), &before);
      if (found && found->instance->RefCount() == found->countAtConstruction) {
        (before ? before->next : buckets_[found->shifted % kBuckets]) = found->next;
        --entryCount_;
        removed = found;
      }
    }
    if (removed) {
      removed->instance->InternalRelease();
      delete removed;
    }
    return S_OK;
  }

 private:
  static constexpr DWORD kBuckets = 17;
  struct Entry {
    DWORD thread;
    T* instance;
    LONG countAtConstruction;
    Entry* next;
    DWORD shifted;
  };

  // The calling thread's entry, or null; `before` is the entry after which a new one belongs.
  // Entries of a bucket are kept in ascending order of the shifted thread identifier.
  Entry* Find(DWORD thread, Entry** before) {
    DWORD shifted = thread >> 4;
    *before = nullptr;
    for (Entry* entry = buckets_[shifted % kBuckets]; entry; entry = entry->next) {
      if (entry->shifted > shifted) break;
      if (entry->thread == thread) return entry;
      *before = entry;
    }
    return nullptr;
  }

  Entry* buckets_[kBuckets] = {};
  LONG entryCount_ = 0;
  CRITICAL_SECTION section_;
};

}  // namespace framework
