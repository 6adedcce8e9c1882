#include "in_memory_workspace.h"

#include <ids/strataform/type_library.h>
#include <interfaces/geodatabase/events.h>
#include <interfaces/objects/uid.h>
#include <platform/bstring.h>
#include <platform/guarded.h>

#include "events.h"
#include "in_memory_class.h"

namespace inmemory {

InMemoryWorkspace::InMemoryWorkspace(IUnknown* outer) : ConnectionPointContainer(outer) {
  HRESULT hr = AddConnectionPoint(IID_IWorkspaceEvents);
  if (FAILED(hr)) throw hr;
}

HRESULT InMemoryWorkspace::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IWorkspace) return AnswerInterface(static_cast<IWorkspace*>(this), object);
  if (riid == IID_IWorkspaceConnection)
    return AnswerInterface(static_cast<IWorkspaceConnection*>(this), object);
  if (riid == IID_IFeatureWorkspace)
    return AnswerInterface(static_cast<IFeatureWorkspace*>(this), object);
  if (riid == IID_IFeatureWorkspaceImpl)
    return AnswerInterface(static_cast<IFeatureWorkspaceImpl*>(this), object);
  if (riid == IID_IGeodatabaseRelease)
    return AnswerInterface(static_cast<IGeodatabaseRelease*>(this), object);
  if (riid == IID_IWorkspaceEventsImpl)
    return AnswerInterface(static_cast<IWorkspaceEventsImpl*>(this), object);
  if (riid == IID_IDataset) return AnswerInterface(static_cast<IDataset*>(this), object);
  if (riid == IID_IWorkspaceEdit)
    return AnswerInterface(static_cast<IWorkspaceEdit*>(this), object);
  if (riid == IID_ISQLSyntax) return AnswerInterface(static_cast<ISQLSyntax*>(this), object);
  if (riid == IID_IWorkspaceProperties)
    return AnswerInterface(static_cast<IWorkspaceProperties*>(this), object);
  return ConnectionPointContainer::InternalQueryInterface(riid, object);
}

HRESULT InMemoryWorkspace::MakeClass(BSTR name, IFields* fields, LONG shapeField,
                                     IUID* instanceClass, const GUID& defaultClass, REFIID riid,
                                     void** made) {
  ComPtr<ITable> existing;
  if (FindTable(name, existing.put()) == S_OK) return E_INVALIDARG;
  GUID rowClass = defaultClass;
  if (instanceClass) {
    ComPtr<IUIDAdmin> admin = QueryAs<IUIDAdmin>(instanceClass);
    if (!admin || FAILED(admin->get_GUID(&rowClass)) || rowClass == GUID_NULL) {
      return E_INVALIDARG;
    }
  }
  return Guarded([&]() -> HRESULT {
    auto made_class = ComPtr<InMemoryClass>::Adopt(new InMemoryClass(nullptr));
    IWorkspace* self = static_cast<IWorkspace*>(this);
    made_class->putref_Workspace(self);
    HRESULT hr = made_class->Create(self, name, fields, shapeField, rowClass);
    if (FAILED(hr)) {
      made_class->putref_Workspace(nullptr);
      return hr;
    }
    if (FAILED(hr = RegisterTable(name, static_cast<ITable*>(made_class.get())))) {
      made_class->putref_Workspace(nullptr);
      return hr;
    }
    BroadcastDatasetCreated(static_cast<IDataset*>(made_class.get()));
    return made_class->QueryInterface(riid, made);
  });
}

HRESULT InMemoryWorkspace::CreateTable(BSTR name, IFields* fields, IUID* instanceClass, IUID*, BSTR,
                                       ITable** table) {
  if (!name || !fields || !table) return E_POINTER;
  *table = nullptr;
  return MakeClass(name, fields, -1, instanceClass, CLSID_Row, IID_ITable,
                   reinterpret_cast<void**>(table));
}

HRESULT InMemoryWorkspace::CreateFeatureClass(BSTR name, IFields* fields, IUID* instanceClass,
                                              IUID*, ovixFeatureType, BSTR shapeFieldName, BSTR,
                                              IFeatureClass** featureClass) {
  if (!name || !fields || !featureClass) return E_POINTER;
  *featureClass = nullptr;
  LONG shapeField = -1;
  HRESULT hr = fields->FindField(shapeFieldName, &shapeField);
  if (FAILED(hr)) return hr;
  if (shapeField < 0) return E_INVALIDARG;
  return MakeClass(name, fields, shapeField, instanceClass, CLSID_Feature, IID_IFeatureClass,
                   reinterpret_cast<void**>(featureClass));
}

HRESULT InMemoryWorkspace::get_Category(BSTR* category) {
  if (!category) return E_POINTER;
  *category = SysAllocString(L"In-memory workspace");
  return *category ? S_OK : E_OUTOFMEMORY;
}

HRESULT InMemoryWorkspace::BroadcastDatasetCreated(IDataset* dataset) {
  return FireEvents<IWorkspaceEvents>(this, IID_IWorkspaceEvents, [&](IWorkspaceEvents* sink) {
    return sink->OnCreateDataset(dataset);
  });
}

HRESULT InMemoryWorkspace::BroadcastDatasetRenamed(IDataset* dataset, BSTR oldName, BSTR newName) {
  return FireEvents<IWorkspaceEvents>(this, IID_IWorkspaceEvents, [&](IWorkspaceEvents* sink) {
    return sink->OnRenameDataset(dataset, oldName, newName);
  });
}

HRESULT InMemoryWorkspace::BroadcastDatasetDeleted(IDataset* dataset) {
  return FireEvents<IWorkspaceEvents>(this, IID_IWorkspaceEvents, [&](IWorkspaceEvents* sink) {
    return sink->OnDeleteDataset(dataset);
  });
}

HRESULT InMemoryWorkspace::BroadcastDatasetModified(IDataset* dataset) {
  return FireEvents<IWorkspaceEvents2>(this, IID_IWorkspaceEvents, [&](IWorkspaceEvents2* sink) {
    return sink->OnModifyDataset(dataset);
  });
}

}  // namespace inmemory
