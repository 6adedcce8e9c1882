// The classes of the framework's test library: a plain value class (also aggregatable), one that
// reports errors through its ProgID and string table, a per-thread singleton, an event source with
// a connection point, and a value class with clone support.
#pragma once
#include <framework/clone.h>
#include <framework/connection_point_container.h>
#include <framework/unknown.h>

#include "testlib_interfaces.h"

namespace framework {

class TestPlain : public Unknown, public IFrameworkTestValue {
 public:
  explicit TestPlain(IUnknown* outer) : Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  HRESULT GetCLSID(CLSID* clsid) override;
  HRESULT get_Value(LONG* value) override;
  HRESULT put_Value(LONG value) override;

 private:
  LONG value_ = 0;
};

class TestReporter : public Unknown, public IFrameworkTestReporter {
 public:
  explicit TestReporter(IUnknown* outer) : Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  HRESULT GetCLSID(CLSID* clsid) override;
  const wchar_t* GetProgID() override { return L"OvixFrameworkTest.Reporter"; }
  const wchar_t* GetHelpFile() override { return L"frameworktest.hlp"; }
  HRESULT FailWithMessage(HRESULT hr, UINT resourceId) override;
  HRESULT FailWithText(HRESULT hr, LPCWSTR text) override;
  HRESULT Chain(HRESULT hr, DWORD lookupId) override;
};

class TestSingleton : public TestPlain {
 public:
  explicit TestSingleton(IUnknown* outer) : TestPlain(outer) {}
  HRESULT GetCLSID(CLSID* clsid) override;
};

class TestEventSource : public ConnectionPointContainer, public IFrameworkTestEventSource {
 public:
  explicit TestEventSource(IUnknown* outer);
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  HRESULT Fire(LONG value) override;
};

class TestValue : public ZYQClone, public IFrameworkTestValue {
 public:
  explicit TestValue(IUnknown* outer) : ZYQClone(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  HRESULT GetCLSID(CLSID* clsid) override;
  HRESULT get_Value(LONG* value) override;
  HRESULT put_Value(LONG value) override;
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

 private:
  LONG value_ = 0;
};

}  // namespace framework
