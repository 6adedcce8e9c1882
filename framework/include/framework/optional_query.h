// The query of an outside object for an interface it may lack: a failure other than "no such
// interface" is written to the debug output, and either way the caller goes on without it.
#pragma once
#include <platform/com_ptr.h>

#include <framework/debug_report.h>

namespace framework {

template <class I>
ComPtr<I> QueryOptional(IUnknown* object) {
  ComPtr<I> out;
  if (!object) return out;
  const HRESULT hr = object->QueryInterface(IidOf<I>(), out.put_void());
  if (FAILED(hr)) {
    ReportFailedQuery(IidOf<I>(), hr);
    out = nullptr;
  }
  return out;
}

template <class I, class T>
ComPtr<I> QueryOptional(const ComPtr<T>& object) {
  return QueryOptional<I>(static_cast<IUnknown*>(object.get()));
}

}  // namespace framework
