// recordkit registered by its own ovixDllRegisterServer into a fresh temporary registry, with the
// libraries it leans on: the proxy/stub library (the component categories), the outside value
// classes (identifier objects) and the XML serialisation classes.
#pragma once
#include <string>

#include <platform/com_ptr.h>
#include <platform/windows.h>
#include <test_support/registered_libraries.h>
#include <test_support/registry_values.h>

namespace recordkit {

class RegisteredRecordkit : public test_support::RegisteredLibraries {
 public:
  RegisteredRecordkit()
      : RegisteredLibraries({"ovix_strataform", "ovix_objects", "ovix_xml", "ovix_recordkit"}) {}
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

}  // namespace recordkit
