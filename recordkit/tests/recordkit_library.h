// recordkit registered by its own ovixDllRegisterServer into a fresh temporary registry, with the
// libraries it leans on: the proxy/stub library (the component categories), the outside value
// classes (identifier objects) and the XML serialisation classes.
#pragma once
#include <string>

#include <platform/com_ptr.h>
#include <platform/windows.h>
#include <test_support/registry_values.h>
#include <test_support/temp_registry.h>

class RegisteredRecordkit {
 public:
  RegisteredRecordkit()
      : support_(SUCCEEDED(test_support::CallLibraryEntry("ovix_strataform", "ovixDllRegisterServer")) &&
                         SUCCEEDED(test_support::CallLibraryEntry("ovix_objects", "ovixDllRegisterServer")) &&
                         SUCCEEDED(test_support::CallLibraryEntry("ovix_xml", "ovixDllRegisterServer"))
                     ? S_OK
                     : E_FAIL),
        registered_(test_support::CallLibraryEntry("ovix_recordkit", "ovixDllRegisterServer")) {}
  ~RegisteredRecordkit() { CoFreeUnusedLibraries(); }
  RegisteredRecordkit(const RegisteredRecordkit&) = delete;
  RegisteredRecordkit& operator=(const RegisteredRecordkit&) = delete;

  // S_OK when the supporting libraries and recordkit registered.
  HRESULT registered() const { return FAILED(support_) ? support_ : registered_; }

 private:
  test_support::TempRegistry registry_;
  HRESULT support_;
  HRESULT registered_;
};

template <class I>
ComPtr<I> Create(REFCLSID clsid) {
  ComPtr<I> object;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), object.put_void());
  return object;
}

template <class I>
ComPtr<I> QueryAs(IUnknown* object) {
  ComPtr<I> out;
  if (object) object->QueryInterface(IidOf<I>(), out.put_void());
  return out;
}
