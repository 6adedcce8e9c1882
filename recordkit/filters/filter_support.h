// Helpers shared by the filter classes.
#pragma once
#include <platform/com_ptr.h>

#include <framework/debug_report.h>

namespace recordkit {

namespace filters {

// The interface I of an object, or empty. A failure other than "no such interface" is written to
// the debug output and treated as absence.
template <class I>
ComPtr<I> Query(IUnknown* object) {
  ComPtr<I> out;
  if (!object) return out;
  HRESULT hr = object->QueryInterface(IidOf<I>(), out.put_void());
  if (FAILED(hr)) {
    if (hr != E_NOINTERFACE) framework::ReportFailedQuery(IidOf<I>(), hr);
    out.reset();
  }
  return out;
}

}  // namespace filters

}  // namespace recordkit
