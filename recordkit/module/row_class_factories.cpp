#include "module/row_class_factories.h"

#include <new>

namespace recordkit {

HRESULT FeatureObjectRowClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer && riid != IID_IUnknown) return E_INVALIDARG;
  Feature* row = new (std::nothrow) Feature(outer, state_);
  if (!row) return E_OUTOFMEMORY;
  if (outer) {
    // The construction's count of 1 belongs to the outer object.
    *object = row->NonDelegatingUnknown();
    return S_OK;
  }
  HRESULT hr = row->NonDelegatingUnknown()->QueryInterface(riid, object);
  if (FAILED(hr)) {
    *object = nullptr;
    delete row;
    return hr;
  }
  row->InternalRelease();
  return S_OK;
}

}  // namespace recordkit
