// Firing an event on every sink advised on a container's connection point.
#pragma once
#include <platform/com_ptr.h>

#include <framework/connection_point.h>
#include <framework/connection_point_container.h>

namespace inmemory {

// Calls `fire` with the event interface I of each sink advised on the point for `pointIid`; the
// first failure is answered, S_OK else.
template <class I, class Fire>
HRESULT FireEvents(framework::ConnectionPointContainer* container, REFIID pointIid, Fire&& fire) {
  ComPtr<IConnectionPoint> point;
  if (FAILED(container->FindConnectionPoint(pointIid, point.put())) || !point) return S_OK;
  auto* own = static_cast<framework::ConnectionPoint*>(point.get());
  own->EnumCreated();
  HRESULT result = S_OK;
  for (int i = 0; i < own->ConnectionCount(); ++i) {
    const auto& connection = own->ConnectionAt(i);
    if (connection.pending) continue;
    ComPtr<I> sink = QueryAs<I>(connection.sink);
    if (!sink) continue;
    HRESULT hr = fire(sink.get());
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  own->EnumDeleted();
  return result;
}

}  // namespace inmemory
