// Connection points: outgoing event interfaces.
#pragma once
#include <platform/unknown.h>

struct CONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
};

struct IConnectionPointContainer;
struct IEnumConnections;

OVIX_INTERFACE_TYPE IConnectionPoint : IUnknown {
  OVIX_IID(IID_IConnectionPoint);
  virtual HRESULT GetConnectionInterface(IID * iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer * *container) = 0;
  virtual HRESULT Advise(IUnknown * sink, DWORD * cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections * *connections) = 0;
};

OVIX_INTERFACE_TYPE IEnumConnectionPoints : IUnknown {
  OVIX_IID(IID_IEnumConnectionPoints);
  virtual HRESULT Next(ULONG count, IConnectionPoint * *points, ULONG * fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnectionPoints * *copy) = 0;
};

OVIX_INTERFACE_TYPE IConnectionPointContainer : IUnknown {
  OVIX_IID(IID_IConnectionPointContainer);
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints * *points) = 0;
  virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint * *point) = 0;
};

OVIX_INTERFACE_TYPE IEnumConnections : IUnknown {
  OVIX_IID(IID_IEnumConnections);
  virtual HRESULT Next(ULONG count, CONNECTDATA * connections, ULONG * fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnections * *copy) = 0;
};
