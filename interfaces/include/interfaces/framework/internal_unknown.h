// The non-delegating unknown of every framework object. An outer object that aggregates a framework
// object reaches the inner object's own identity and count through it; every other interface of the
// inner object forwards to its controlling unknown.
#pragma once
#include <ids/framework/internal_unknown.h>
#include <platform/unknown.h>

OVIX_INTERFACE_TYPE IOVIXInternalUnknown {
  OVIX_IID(IID_IOVIXInternalUnknown);
  virtual HRESULT InternalQueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG InternalAddRef() = 0;
  virtual ULONG InternalRelease() = 0;
};
