#include <framework/connection_point.h>

#include <new>

#include <framework/enum_connections.h>

namespace framework {

ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container, REFIID eventInterface,
                                 IUnknown* outer)
    : Unknown(outer), container_(container), eventInterface_(eventInterface), connections_(5) {}

ConnectionPoint::~ConnectionPoint() {
  for (int i = 0; i < connections_.Count(); ++i) {
    if (connections_[i].sink) connections_[i].sink->Release();
  }
}

HRESULT ConnectionPoint::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IConnectionPoint)
    return AnswerInterface(static_cast<IConnectionPoint*>(this), object);
  return Unknown::InternalQueryInterface(riid, object);
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = eventInterface_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  *container = nullptr;
  if (!container_) return E_UNEXPECTED;
  return container_->QueryInterface(IID_IConnectionPointContainer,
                                    reinterpret_cast<void**>(container));
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  IUnknown* events = nullptr;
  if (FAILED(sink->QueryInterface(eventInterface_, reinterpret_cast<void**>(&events))) || !events) {
    return CONNECT_E_CANNOTCONNECT;
  }
  int stored = 0;
  try {
    stored = connections_.Insert(Connection{events, nextCookie_, FALSE});
  } catch (...) {
    stored = 0;
  }
  if (!stored) {
    events->Release();
    return E_OUTOFMEMORY;
  }
  *cookie = nextCookie_++;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  if (cookie == 0) return E_INVALIDARG;
  for (int i = 0; i < connections_.Count(); ++i) {
    if (connections_[i].cookie != cookie) continue;
    if (openEnumerations_ > 0) {
      connections_[i].pending = TRUE;
    } else {
      RemoveConnection(i);
    }
    return S_OK;
  }
  return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (!connections) return E_POINTER;
  *connections = nullptr;
  if (connections_.Count() == 0) return OLE_E_NOCONNECTION;
  auto* enumerator = new (std::nothrow) CEnumConnections_(this);
  if (!enumerator) return E_OUTOFMEMORY;
  return HandOutNew(enumerator, connections);
}

void ConnectionPoint::EnumCreated() { ++openEnumerations_; }

void ConnectionPoint::EnumDeleted() {
  if (--openEnumerations_ != 0) return;
  for (int i = 0; i < connections_.Count();) {
    if (connections_[i].pending) {
      RemoveConnection(i);
    } else {
      ++i;
    }
  }
}

void ConnectionPoint::RemoveConnection(int index) {
  IUnknown* sink = connections_[index].sink;
  connections_.Remove(index);
  // Released after the record is gone: a sink's destructor may call back into this point.
  if (sink) sink->Release();
}

}  // namespace framework
