#include <test_support/component_registration.h>

namespace test_support {

ProcessComponentTable::~ProcessComponentTable() {
  for (auto cookie = cookies_.rbegin(); cookie != cookies_.rend(); ++cookie)
    CoRevokeClassObject(*cookie);
}

bool ProcessComponentTable::Add(REFCLSID clsid, IUnknown* factory) {
  DWORD cookie = 0;
  result_ =
      CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  if (FAILED(result_)) return false;
  cookies_.push_back(cookie);
  return true;
}

}  // namespace test_support
