// One outgoing event interface of a container: the sinks advised on it, each with its cookie.
// Removal of a sink while an enumeration of the sinks is open is deferred until the last one ends,
// so that a sink may unadvise itself from inside an event.
#pragma once
#include <platform/connpt.h>

#include <framework/base_array.h>
#include <framework/unknown.h>

namespace framework {

class ConnectionPoint : public Unknown, public IConnectionPoint {
 public:
  struct Connection {
    IUnknown* sink;  // the sink's event interface, holding one reference
    DWORD cookie;
    BOOL pending;  // Unadvise was deferred
  };

  // `container` is held without a reference: the container owns the point. std::bad_alloc when
  // the connection array cannot be had.
  ConnectionPoint(IConnectionPointContainer* container, REFIID eventInterface, IUnknown* outer);
  ~ConnectionPoint() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"ConnectionPoint"; }

  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** connections) override;

  // Count an enumeration of the connections in and out; the last one out removes pending records.
  void EnumCreated();
  void EnumDeleted();
  // The container is being destroyed: the point no longer reaches it.
  void ContainerGone() { container_ = nullptr; }

  int ConnectionCount() const { return connections_.Count(); }
  const Connection& ConnectionAt(int index) const { return connections_[index]; }

 private:
  void RemoveConnection(int index);

  IConnectionPointContainer* container_;
  IID eventInterface_;
  DWORD nextCookie_ = 100;
  BaseArray<Connection> connections_;
  LONG openEnumerations_ = 0;
};

}  // namespace framework
