// A second process that uses the framework's test library through the registry alone: it creates
// the library's objects by class identifier and by ProgID, asks the library's entry points directly
// for an unknown class and whether it may unload, and lets the runtime unload it. Exits 0 when
// every check holds, else prints the first failed check and exits 1.
#include <cstdio>
#include <string>

#include <platform/windows.h>

#include <test_support/registry_values.h>

#include "testlib/testlib_interfaces.h"

using test_support::BracedId;
using test_support::ClassesValue;

namespace {

int Fail(const char* what, HRESULT hr = S_OK) {
  std::fprintf(stderr, "framework_client: %s (0x%08X)\n", what, static_cast<unsigned>(hr));
  return 1;
}

// The library file registered for a class.
std::wstring ServerPath(REFCLSID clsid) {
  return ClassesValue(L"CLSID\\" + BracedId(clsid) + L"\\InprocServer32");
}

int Run() {
  // By class identifier.
  ComPtr<IFrameworkTestValue> plain;
  HRESULT hr = CoCreateInstance(CLSID_FrameworkTestPlain, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFrameworkTestValue, plain.put_void());
  if (FAILED(hr) || !plain) return Fail("create Plain by class identifier", hr);
  if (FAILED(plain->put_Value(41))) return Fail("put_Value");

  // By both ProgIDs.
  for (const wchar_t* progId : {L"OvixFrameworkTest.Plain", L"OvixFrameworkTest.Plain.1"}) {
    CLSID clsid = GUID_NULL;
    hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr) || clsid != CLSID_FrameworkTestPlain) return Fail("CLSIDFromProgID", hr);
    ComPtr<IFrameworkTestValue> byProgId;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IFrameworkTestValue,
                          byProgId.put_void());
    if (FAILED(hr)) return Fail("create Plain by ProgID", hr);
    LONG value = -1;
    if (FAILED(byProgId->get_Value(&value)) || value != 0) return Fail("a new Plain starts at 0");
  }

  // The singleton is one object on this thread.
  ComPtr<IUnknown> first, second;
  if (FAILED(CoCreateInstance(CLSID_FrameworkTestSingleton, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IUnknown, first.put_void())) ||
      FAILED(CoCreateInstance(CLSID_FrameworkTestSingleton, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IUnknown, second.put_void())) ||
      first.get() != second.get()) {
    return Fail("singleton is one object per thread");
  }

  // The library's own entry points.
  std::wstring path = ServerPath(CLSID_FrameworkTestPlain);
  if (path.empty()) return Fail("InprocServer32 path registered");
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return Fail("LoadLibraryW of the registered path");
  auto getClassObject =
      reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
  auto canUnloadNow =
      reinterpret_cast<DllCanUnloadNowFn>(GetProcAddress(module, "DllCanUnloadNow"));
  if (!getClassObject || !canUnloadNow) return Fail("entry points exported");
  void* factory = reinterpret_cast<void*>(1);
  hr = getClassObject(CLSID_FrameworkTestUnregistered, IID_IClassFactory, &factory);
  if (hr != CLASS_E_CLASSNOTAVAILABLE || factory != nullptr)
    return Fail("unknown class answers 0x80040111", hr);
  if (canUnloadNow() != S_FALSE) return Fail("DllCanUnloadNow while objects are held");
  FreeLibrary(module);

  plain = nullptr;
  first = nullptr;
  second = nullptr;
  // The singleton stays with the factory until an unload check drops it.
  CoFreeUnusedLibraries();
  if (GetModuleHandleW(path.c_str()) != nullptr)
    return Fail("CoFreeUnusedLibraries unloads the library");
  return 0;
}

}  // namespace

int main() { return Run(); }
