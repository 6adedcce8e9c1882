#include "in_memory_class.h"

#include <interfaces/geodatabase/events.h>

#include "events.h"

namespace inmemory {

InMemoryClass::InMemoryClass(IUnknown* outer) : ConnectionPointContainer(outer) {
  HRESULT hr = AddConnectionPoint(IID_IObjectClassEvents);
  if (FAILED(hr)) throw hr;
}

HRESULT InMemoryClass::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ITable) return AnswerInterface(static_cast<ITable*>(this), object);
  if (riid == IID_IDataset) return AnswerInterface(static_cast<IDataset*>(this), object);
  if (riid == IID_IDatasetEdit) return AnswerInterface(static_cast<IDatasetEdit*>(this), object);
  if (riid == IID_ITableImpl) return AnswerInterface(static_cast<ITableImpl*>(this), object);
  if (riid == IID_ITableWrite) return AnswerInterface(static_cast<ITableWrite*>(this), object);
  if (riid == IID_ITableWriteImpl)
    return AnswerInterface(static_cast<ITableWriteImpl*>(this), object);
  if (riid == IID_ITableNotifImpl)
    return AnswerInterface(static_cast<ITableNotifImpl*>(this), object);
  if (riid == IID_ITableRowNotifImpl)
    return AnswerInterface(static_cast<ITableRowNotifImpl*>(this), object);
  if (riid == IID_IClass) return AnswerInterface(static_cast<IClass*>(this), object);
  if (riid == IID_IClassImpl) return AnswerInterface(static_cast<IClassImpl*>(this), object);
  if (riid == IID_IObjectClass) return AnswerInterface(static_cast<IObjectClass*>(this), object);
  if (riid == IID_ISubtypes) return AnswerInterface(static_cast<ISubtypes*>(this), object);
  if (riid == IID_IInMemoryClassImpl)
    return AnswerInterface(static_cast<IInMemoryClassImpl*>(this), object);
  if (m_isFeatureClass) {
    if (riid == IID_IFeatureClass)
      return AnswerInterface(static_cast<IFeatureClass*>(this), object);
    if (riid == IID_IGeoDataset) return AnswerInterface(static_cast<IGeoDataset*>(this), object);
    if (riid == IID_IFeatureClassImpl)
      return AnswerInterface(static_cast<IFeatureClassImpl*>(this), object);
  }
  return ConnectionPointContainer::InternalQueryInterface(riid, object);
}

HRESULT InMemoryClass::SendCreateNotifications(IObject* object) {
  return FireEvents<IObjectClassEvents>(
      this, IID_IObjectClassEvents,
      [&](IObjectClassEvents* sink) { return sink->OnCreate(object); });
}

HRESULT InMemoryClass::SendChangeNotifications(IObject* object) {
  return FireEvents<IObjectClassEvents>(
      this, IID_IObjectClassEvents,
      [&](IObjectClassEvents* sink) { return sink->OnChange(object); });
}

HRESULT InMemoryClass::SendDeleteNotifications(IObject* object) {
  return FireEvents<IObjectClassEvents>(
      this, IID_IObjectClassEvents,
      [&](IObjectClassEvents* sink) { return sink->OnDelete(object); });
}

HRESULT InMemoryClass::SendMoveNotifications(IObject* object, ILine*) {
  return SendChangeNotifications(object);
}

HRESULT InMemoryClass::SendRotateNotifications(IObject* object, IPoint*, double) {
  return SendChangeNotifications(object);
}

HRESULT InMemoryClass::SendSetChanges(ISet* objects) {
  return ForEachInSet(objects, [&](IUnknown* element) {
    ComPtr<IObject> object = QueryAs<IObject>(element);
    return object ? SendChangeNotifications(object.get()) : S_OK;
  });
}

HRESULT InMemoryClass::SendSetChangeNotifications(ISet* objects) { return SendSetChanges(objects); }

HRESULT InMemoryClass::SendSetMoveNotifications(ISet* objects, ILine*) {
  return SendSetChanges(objects);
}

HRESULT InMemoryClass::SendSetRotateNotifications(ISet* objects, IPoint*, double) {
  return SendSetChanges(objects);
}

}  // namespace inmemory
