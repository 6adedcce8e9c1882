#include "test_classes.h"

#include <new>

#include <platform/com_ptr.h>
#include <zyqcore/stream_io.h>

namespace framework {

HRESULT TestPlain::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFrameworkTestValue)
    return AnswerInterface(static_cast<IFrameworkTestValue*>(this), object);
  return Unknown::InternalQueryInterface(riid, object);
}

HRESULT TestPlain::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FrameworkTestPlain;
  return S_OK;
}

HRESULT TestPlain::get_Value(LONG* value) {
  if (!value) return E_POINTER;
  *value = value_;
  return S_OK;
}

HRESULT TestPlain::put_Value(LONG value) {
  value_ = value;
  return S_OK;
}

HRESULT TestReporter::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFrameworkTestReporter) {
    return AnswerInterface(static_cast<IFrameworkTestReporter*>(this), object);
  }
  return Unknown::InternalQueryInterface(riid, object);
}

HRESULT TestReporter::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FrameworkTestReporter;
  return S_OK;
}

HRESULT TestReporter::FailWithMessage(HRESULT hr, UINT resourceId) {
  return Error(hr, static_cast<USHORT>(resourceId), 0, IID_IFrameworkTestReporter);
}

HRESULT TestReporter::FailWithText(HRESULT hr, LPCWSTR text) {
  return Error(hr, text, 7, IID_IFrameworkTestReporter);
}

HRESULT TestReporter::Chain(HRESULT hr, DWORD lookupId) {
  return ChainError(hr, lookupId, CLSID_FrameworkTestLookupService, IID_IFrameworkTestReporter);
}

HRESULT TestSingleton::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FrameworkTestSingleton;
  return S_OK;
}

TestEventSource::TestEventSource(IUnknown* outer) : ConnectionPointContainer(outer) {
  if (FAILED(AddConnectionPoint(IID_IFrameworkTestEvents))) throw std::bad_alloc();
}

HRESULT TestEventSource::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFrameworkTestEventSource) {
    return AnswerInterface(static_cast<IFrameworkTestEventSource*>(this), object);
  }
  return ConnectionPointContainer::InternalQueryInterface(riid, object);
}

HRESULT TestEventSource::Fire(LONG value) {
  ComPtr<IConnectionPointContainer> container;
  HRESULT hr = QueryInterface(IID_IConnectionPointContainer, container.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<IConnectionPoint> point;
  hr = container->FindConnectionPoint(IID_IFrameworkTestEvents, point.put());
  if (FAILED(hr)) return hr;
  ComPtr<IEnumConnections> connections;
  if (point->EnumConnections(connections.put()) != S_OK) return S_OK;  // nobody listens
  CONNECTDATA data{};
  while (connections->Next(1, &data, nullptr) == S_OK) {
    ComPtr<IUnknown> sink = ComPtr<IUnknown>::Adopt(data.pUnk);
    static_cast<IFrameworkTestEvents*>(sink.get())->OnEvent(value);
  }
  return S_OK;
}

HRESULT TestValue::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFrameworkTestValue)
    return AnswerInterface(static_cast<IFrameworkTestValue*>(this), object);
  return ZYQClone::InternalQueryInterface(riid, object);
}

HRESULT TestValue::GetCLSID(CLSID* clsid) { return GetClassID(clsid); }

HRESULT TestValue::get_Value(LONG* value) {
  if (!value) return E_POINTER;
  *value = value_;
  return S_OK;
}

HRESULT TestValue::put_Value(LONG value) {
  value_ = value;
  SetDirty(true);
  return S_OK;
}

HRESULT TestValue::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FrameworkTestValue;
  return S_OK;
}

HRESULT TestValue::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  LONG value = 0;
  HRESULT hr = ZyqStreamRead(stream, &value, sizeof value);
  if (FAILED(hr)) return hr;
  value_ = value;
  SetDirty(false);
  return S_OK;
}

HRESULT TestValue::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  HRESULT hr = ZyqStreamWrite(stream, &value_, sizeof value_);
  if (SUCCEEDED(hr) && clearDirty) SetDirty(false);
  return hr;
}

HRESULT TestValue::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = sizeof value_;
  return S_OK;
}

}  // namespace framework
