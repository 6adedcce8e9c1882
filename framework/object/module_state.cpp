#include <framework/module.h>

namespace framework {

volatile LONG g_lockCount = 0;
HINSTANCE g_hResInstance = nullptr;

HRESULT S_LockServer(int lock) {
  if (lock) {
    __atomic_add_fetch(&g_lockCount, 1, __ATOMIC_SEQ_CST);
  } else {
    __atomic_sub_fetch(&g_lockCount, 1, __ATOMIC_SEQ_CST);
  }
  return S_OK;
}

BOOL S_ServerLocked() { return g_lockCount > 0 ? TRUE : FALSE; }

void ReportLeaks() {}

HMODULE ThisModule() { return GetModuleFromAddress(const_cast<const LONG*>(&g_lockCount)); }

HINSTANCE ResourceModule() { return g_hResInstance ? g_hResInstance : ThisModule(); }

}  // namespace framework
