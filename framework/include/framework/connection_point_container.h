// The base of objects that fire events: answers IConnectionPointContainer and holds one connection
// point per outgoing event interface, added by the owner's constructor.
#pragma once
#include <platform/connpt.h>

#include <framework/base_array.h>
#include <framework/unknown.h>

namespace framework {

class ConnectionPointContainer : public Unknown, public IConnectionPointContainer {
 public:
  // std::bad_alloc when the point array cannot be had.
  explicit ConnectionPointContainer(IUnknown* outer);
  ~ConnectionPointContainer() override;

  // Adds a connection point for the event interface; E_OUTOFMEMORY when it cannot be had.
  HRESULT AddConnectionPoint(REFIID eventInterface);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"ConnectionPointContainer"; }

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

 private:
  BaseArray<IConnectionPoint*> points_;
};

}  // namespace framework
