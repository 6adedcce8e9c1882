// The COM runtime: class objects registered in the process, the runtime's own classes and the
// in-process servers named by the registry.
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <platform/module.h>

#include "com/builtin_classes.h"
#include "com/registry_values.h"

namespace {

struct Registration {
  DWORD cookie;
  CLSID clsid;
  DWORD context;
  ComPtr<IUnknown> factory;
};

// A library loaded for its classes. While a thread calls into it, `busy` keeps it loaded; `uses`
// counts every call so that an unload can tell whether the library was used while it asked the
// library's DllCanUnloadNow.
struct Server {
  std::wstring path;
  HMODULE module;
  DllGetClassObjectFn getClassObject;
  DllCanUnloadNowFn canUnloadNow;
  int busy;
  uint64_t uses;
};

class Runtime {
 public:
  // Never destroyed: libraries may still create objects from their exit handlers.
  static Runtime& Instance() {
    static Runtime* runtime = new Runtime();
    return *runtime;
  }

  HRESULT Register(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD* cookie) {
    std::lock_guard lock(mutex_);
    registrations_.push_back({nextCookie_, clsid, context, ComPtr<IUnknown>(factory)});
    *cookie = nextCookie_++;
    return S_OK;
  }

  HRESULT Revoke(DWORD cookie) {
    ComPtr<IUnknown> factory;  // released after the lock is left
    std::lock_guard lock(mutex_);
    for (auto it = registrations_.begin(); it != registrations_.end(); ++it) {
      if (it->cookie == cookie) {
        factory = std::move(it->factory);
        registrations_.erase(it);
        return S_OK;
      }
    }
    return CO_E_OBJNOTREG;
  }

  // The newest registration of the class for any of the contexts asked.
  ComPtr<IUnknown> FindRegistered(REFCLSID clsid, DWORD context) {
    std::lock_guard lock(mutex_);
    for (auto it = registrations_.rbegin(); it != registrations_.rend(); ++it) {
      if (it->clsid == clsid && (it->context & context) != 0) return it->factory;
    }
    return {};
  }

  // Gets a class object from the library at that path. The library stays pinned
  // (CoFreeUnusedLibraries leaves it alone) until Unpin, so that a caller can still use the class
  // object it was given.
  HRESULT GetFromServer(const std::wstring& path, REFCLSID clsid, REFIID riid, void** object,
                        Server** pinned) {
    Server* server = Acquire([&](const Server& s) { return s.path == path; });
    if (!server) {
      // Loading runs the library's initialisers and DllMain, which may call the runtime: no lock.
      HMODULE module = LoadLibraryW(path.c_str());
      if (!module) return CO_E_DLLNOTFOUND;
      auto getClassObject =
          reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
      if (!getClassObject) {
        FreeLibrary(module);
        return CO_E_ERRORINDLL;
      }
      auto canUnloadNow =
          reinterpret_cast<DllCanUnloadNowFn>(GetProcAddress(module, "DllCanUnloadNow"));
      bool known = false;
      try {
        std::lock_guard lock(mutex_);
        // Another thread, or another path naming the same file, may have entered it meanwhile.
        for (auto& s : servers_) {
          if (s->module == module) {
            server = s.get();
            known = true;
            break;
          }
        }
        if (!server) {
          servers_.push_back(
              std::make_unique<Server>(Server{path, module, getClassObject, canUnloadNow, 0, 0}));
          server = servers_.back().get();
        }
        ++server->busy;
        ++server->uses;
      } catch (const std::bad_alloc&) {
        FreeLibrary(module);
        return E_OUTOFMEMORY;
      }
      if (known) FreeLibrary(module);  // the list holds one load per library
    }
    *pinned = server;
    return server->getClassObject(clsid, riid, object);
  }

  void Unpin(Server* server) {
    std::lock_guard lock(mutex_);
    --server->busy;
  }

  // Asks each idle library whether it can unload and unloads those that answer S_OK. A library
  // without DllCanUnloadNow stays.
  void FreeUnused() {
    struct Candidate {
      Server* server;
      uint64_t uses;
    };
    std::vector<Candidate> candidates;
    {
      std::lock_guard lock(mutex_);
      candidates.reserve(servers_.size());
      for (auto& s : servers_) {
        if (s->canUnloadNow && s->busy == 0) {
          ++s->busy;
          candidates.push_back({s.get(), s->uses});
        }
      }
    }
    for (const Candidate& candidate : candidates) {
      HRESULT answer = candidate.server->canUnloadNow();
      HMODULE unload = nullptr;
      {
        std::lock_guard lock(mutex_);
        --candidate.server->busy;
        // Used by another thread since it was asked: the answer may no longer hold.
        if (answer == S_OK && candidate.server->busy == 0 &&
            candidate.server->uses == candidate.uses) {
          unload = candidate.server->module;
          std::erase_if(servers_, [&](const auto& s) { return s.get() == candidate.server; });
        }
      }
      if (unload) FreeLibrary(unload);
    }
  }

 private:
  Runtime() = default;

  template <class Match>
  Server* Acquire(Match match) {
    std::lock_guard lock(mutex_);
    for (auto& s : servers_) {
      if (match(*s)) {
        ++s->busy;
        ++s->uses;
        return s.get();
      }
    }
    return nullptr;
  }

  std::mutex mutex_;
  std::vector<Registration> registrations_;
  DWORD nextCookie_ = 1;
  std::vector<std::unique_ptr<Server>> servers_;
};

// The factory of a class built into the runtime; null for any other class.
HRESULT BuiltinFactory(REFCLSID clsid, IClassFactory** factory) {
  if (clsid == CLSID_StdComponentCategoriesMgr)
    return platform::CreateCategoryManagerFactory(factory);
  if (clsid == CLSID_OVIXExtendedErrorInfo) return platform::CreateErrorRecordsFactory(factory);
  return REGDB_E_CLASSNOTREG;
}

constexpr DWORD kKnownContexts = CLSCTX_ALL;

// Keeps the library that served a class object pinned for the life of the scope.
class ServerPin {
 public:
  ServerPin() = default;
  ~ServerPin() {
    if (server_) Runtime::Instance().Unpin(server_);
  }
  ServerPin(const ServerPin&) = delete;
  ServerPin& operator=(const ServerPin&) = delete;
  Server** put() { return &server_; }

 private:
  Server* server_ = nullptr;
};

HRESULT GetClassObject(REFCLSID clsid, DWORD context, REFIID riid, void** object, ServerPin& pin) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if ((context & kKnownContexts) == 0) return E_INVALIDARG;
  return Guarded([&] {
    if (ComPtr<IUnknown> registered = Runtime::Instance().FindRegistered(clsid, context)) {
      return registered->QueryInterface(riid, object);
    }
    ComPtr<IClassFactory> builtin;
    HRESULT hr = BuiltinFactory(clsid, builtin.put());
    if (SUCCEEDED(hr)) return builtin->QueryInterface(riid, object);
    if (hr != REGDB_E_CLASSNOTREG) return hr;
    if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
    std::wstring path;
    if (platform::ReadDefaultText(HKEY_CLASSES_ROOT,
                                  L"CLSID\\" + platform::GuidText(clsid) + L"\\InprocServer32",
                                  &path) != ERROR_SUCCESS) {
      return REGDB_E_CLASSNOTREG;
    }
    return Runtime::Instance().GetFromServer(path, clsid, riid, object, pin.put());
  });
}

}  // namespace

PLATFORM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid,
                                      void** object) {
  ServerPin pin;
  return GetClassObject(clsid, context, riid, object, pin);
}

PLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                                      void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The library stays pinned until its factory is released: between the two calls it has no
  // object alive and would otherwise answer that it can unload.
  ServerPin pin;
  ComPtr<IClassFactory> factory;
  HRESULT hr = GetClassObject(clsid, context, IID_IClassFactory, factory.put_void(), pin);
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(outer, riid, object);
}

// Every registration is usable many times: single use matters only to servers out of process.
PLATFORM_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD,
                                           DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!factory || (context & kKnownContexts) == 0) return E_INVALIDARG;
  return Guarded([&] { return Runtime::Instance().Register(clsid, factory, context, cookie); });
}

PLATFORM_API HRESULT CoRevokeClassObject(DWORD cookie) {
  return Runtime::Instance().Revoke(cookie);
}

// When something fails, nothing more is unloaded this time; a later call tries again.
PLATFORM_API void CoFreeUnusedLibraries() {
  Guarded([] { Runtime::Instance().FreeUnused(); });
}
