// Interfaces of the framework's test library, shared by the library, the tests and the client.
#pragma once
#include <ids/tests/framework.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IFrameworkTestValue : IUnknown {
  OVIX_IID(IID_IFrameworkTestValue);
  virtual HRESULT get_Value(LONG * value) = 0;
  virtual HRESULT put_Value(LONG value) = 0;
};

OVIX_INTERFACE_TYPE IFrameworkTestReporter : IUnknown {
  OVIX_IID(IID_IFrameworkTestReporter);
  // Fails with `hr` and the message of that number from the library's string table.
  virtual HRESULT FailWithMessage(HRESULT hr, UINT resourceId) = 0;
  // Fails with `hr` and the text.
  virtual HRESULT FailWithText(HRESULT hr, LPCWSTR text) = 0;
  // Chains `hr` onto the thread's error records.
  virtual HRESULT Chain(HRESULT hr, DWORD lookupId) = 0;
};

OVIX_INTERFACE_TYPE IFrameworkTestEvents : IUnknown {
  OVIX_IID(IID_IFrameworkTestEvents);
  virtual HRESULT OnEvent(LONG value) = 0;
};

OVIX_INTERFACE_TYPE IFrameworkTestEventSource : IUnknown {
  OVIX_IID(IID_IFrameworkTestEventSource);
  // Calls OnEvent on every sink advised on the event interface, in the order they were advised.
  virtual HRESULT Fire(LONG value) = 0;
};

// Message numbers of the test library's string table.
inline constexpr UINT kTestMessageFailed = 101;
inline constexpr UINT kTestMessageEmpty = 102;
inline constexpr UINT kTestMessageMissing = 199;
