// An event sink for connection-point tests: records the values it receives and can unadvise itself
// from inside an event.
#pragma once
#include <vector>

#include <platform/com_ptr.h>
#include <platform/connpt.h>

#include "testlib/testlib_interfaces.h"

namespace framework {

class TestSink final : public IFrameworkTestEvents {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IFrameworkTestEvents) {
      *object = static_cast<IFrameworkTestEvents*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count; }
  ULONG Release() override { return --count; }  // lives on the test's stack
  HRESULT OnEvent(LONG value) override {
    received.push_back(value);
    if (unadviseFrom) unadviseFrom->Unadvise(cookie);
    return S_OK;
  }

  ULONG count = 0;
  std::vector<LONG> received;
  IConnectionPoint* unadviseFrom = nullptr;  // when set, unadvises `cookie` on the first event
  DWORD cookie = 0;
};

}  // namespace framework
