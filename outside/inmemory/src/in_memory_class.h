// The in-memory table or feature class: answers the table interfaces (and the feature-class ones
// when it has a shape field) and tells the sinks of IObjectClassEvents about the objects created,
// changed and deleted through it.
#pragma once
#include <geostore/inmemory/in_memory_class_base.h>

#include <framework/connection_point_container.h>

namespace inmemory {

class InMemoryClass final : public framework::ConnectionPointContainer,
                            public geostore::InMemoryClassBase {
 public:
  explicit InMemoryClass(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"InMemoryClass"; }

  using geostore::InMemoryClassBase::SendChangeNotifications;
  using geostore::InMemoryClassBase::SendCreateNotifications;
  using geostore::InMemoryClassBase::SendDeleteNotifications;

  HRESULT SendChangeNotifications(IObject* object) override;
  HRESULT SendCreateNotifications(IObject* object) override;
  HRESULT SendDeleteNotifications(IObject* object) override;
  HRESULT SendSetChangeNotifications(ISet* objects) override;
  HRESULT SendSetMoveNotifications(ISet* objects, ILine* moveVector) override;
  HRESULT SendSetRotateNotifications(ISet* objects, IPoint* origin, double angle) override;
  HRESULT SendMoveNotifications(IObject* object, ILine* moveVector) override;
  HRESULT SendRotateNotifications(IObject* object, IPoint* origin, double angle) override;

 private:
  HRESULT SendSetChanges(ISet* objects);
};

}  // namespace inmemory
