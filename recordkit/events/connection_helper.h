// ConnectionHelper: stands between a listener and an event source so that the source does not hold
// the listener. The helper connects its own implementation of the event interface I to the
// source's connection point and forwards every event to the listener's. It holds neither the
// listener nor the source: the listener calls Unadvise before it goes away.
//
// A helper class derives from ConnectionHelper<I> and from I, answers its I through GetThis and
// forwards each event method to Listener().
#pragma once
#include <interfaces/geodatabase/events.h>
#include <platform/com_ptr.h>
#include <platform/connpt.h>

#include <framework/debug_report.h>
#include <framework/unknown.h>

namespace recordkit {

template <class I>
class ConnectionHelper : public framework::Unknown, public IConnectionHelper {
 public:
  explicit ConnectionHelper(IUnknown* outer) : framework::Unknown(outer) {}

  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IConnectionHelper)
      return AnswerInterface(static_cast<IConnectionHelper*>(this), object);
    if (eventIid_ != GUID_NULL && riid == eventIid_) return AnswerInterface(GetThis(), object);
    return framework::Unknown::InternalQueryInterface(riid, object);
  }

  HRESULT Advise(IUnknown* listener, const IID* iid, IUnknown* source) override {
    if (!source || !listener || !iid) return E_POINTER;
    if (listener_) return E_UNEXPECTED;
    ComPtr<IConnectionPoint> point;
    HRESULT hr = FindPoint(source, *iid, &point);
    if (FAILED(hr)) return hr;
    eventIid_ = *iid;
    ComPtr<I> events;
    if (FAILED(listener->QueryInterface(*iid, events.put_void())) || !events) return E_NOINTERFACE;
    DWORD cookie = 0;
    hr = point->Advise(GetThis(), &cookie);
    if (FAILED(hr)) return hr;  // not connected: nothing is stored
    listener_ = events.get();
    cookie_ = cookie;
    source_ = source;
    return S_OK;
  }

  HRESULT Unadvise(IUnknown* source) override {
    if (!source) return E_POINTER;
    if (!listener_ || cookie_ == 0 || !source_) return E_UNEXPECTED;
    if (source != source_ && !SameObject(source, source_)) return E_POINTER;
    ComPtr<IConnectionPoint> point;
    HRESULT hr = FindPoint(source, eventIid_, &point);
    if (FAILED(hr)) return hr;
    // The connection point's answer does not matter: the helper counts itself disconnected. The
    // point may hold the last reference on the helper, so the state is cleared first and nothing
    // of the helper is touched after the call.
    DWORD cookie = cookie_;
    cookie_ = 0;
    listener_ = nullptr;
    source_ = nullptr;
    point->Unadvise(cookie);
    return S_OK;
  }

  HRESULT get_Sink(IUnknown** listener) override {
    if (!listener) return E_POINTER;
    *listener = nullptr;
    if (listener_) listener_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(listener));
    return S_OK;
  }

 protected:
  // The helper's own event interface.
  virtual I* GetThis() = 0;
  // The listener's event interface; null while unconnected.
  I* Listener() const { return listener_; }

 private:
  // The source's connection point for `iid`; E_UNEXPECTED for a source that has none.
  static HRESULT FindPoint(IUnknown* source, REFIID iid, ComPtr<IConnectionPoint>* point) {
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.put_void());
    if (FAILED(hr) || !container) {
      if (hr != E_NOINTERFACE) framework::ReportFailedQuery(IID_IConnectionPointContainer, hr);
      return E_UNEXPECTED;
    }
    return container->FindConnectionPoint(iid, point->put());
  }
  static bool SameObject(IUnknown* a, IUnknown* b) {
    ComPtr<IUnknown> first, second;
    a->QueryInterface(IID_IUnknown, first.put_void());
    b->QueryInterface(IID_IUnknown, second.put_void());
    return first && first.get() == second.get();
  }

  I* listener_ = nullptr;
  IUnknown* source_ = nullptr;
  DWORD cookie_ = 0;
  GUID eventIid_ = GUID_NULL;
};

}  // namespace recordkit
