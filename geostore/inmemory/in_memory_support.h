// Small helpers that the in-memory sources share: objects made by class identifier, texts handed
// out as BSTRs, and one interface of what a row operation answered.
#pragma once
#include <platform/com_ptr.h>
#include <platform/oleauto.h>
#include <zyqcore/create_instance.h>

#include <string>

namespace geostore::inmemory {

// A new object of the class asked for I; empty when it cannot be made (the failure is written to
// the debug output by ZyqCreateInstance).
template <class I>
ComPtr<I> Make(const CLSID& clsid) {
  ComPtr<I> object;
  ZyqCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), object.put_void());
  return object;
}

inline HRESULT CopyText(const std::wstring& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Runs `make` into a ComPtr<From> and hands its interface I out: E_POINTER for a null out, the
// failure of `make`, else the answer of the query (E_NOINTERFACE for a row that is no feature).
template <class I, class From, class Make>
HRESULT HandOutAs(I** out, Make&& make) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ComPtr<From> made;
  HRESULT hr = make(made.put());
  if (FAILED(hr)) return hr;
  return made->QueryInterface(IidOf<I>(), reinterpret_cast<void**>(out));
}

}  // namespace geostore::inmemory
