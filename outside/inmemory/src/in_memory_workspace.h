// The in-memory workspace: creates its tables and feature classes, names its category and
// announces the creation and deletion of its datasets to the sinks of IWorkspaceEvents.
#pragma once
#include <geostore/inmemory/in_memory_workspace_base.h>

#include <framework/connection_point_container.h>

namespace inmemory {

class InMemoryWorkspace final : public framework::ConnectionPointContainer,
                                public geostore::InMemoryWorkspaceBase {
 public:
  explicit InMemoryWorkspace(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"InMemoryWorkspace"; }

  // A name already registered is refused (E_INVALIDARG): a second class would hide the first.
  HRESULT CreateTable(BSTR name, IFields* fields, IUID* instanceClass, IUID* extensionClass,
                      BSTR configKeyword, ITable** table) override;
  HRESULT CreateFeatureClass(BSTR name, IFields* fields, IUID* instanceClass, IUID* extensionClass,
                             ovixFeatureType featureType, BSTR shapeFieldName, BSTR configKeyword,
                             IFeatureClass** featureClass) override;
  HRESULT get_Category(BSTR* category) override;

  HRESULT BroadcastDatasetCreated(IDataset* dataset) override;
  HRESULT BroadcastDatasetRenamed(IDataset* dataset, BSTR oldName, BSTR newName) override;
  HRESULT BroadcastDatasetDeleted(IDataset* dataset) override;
  HRESULT BroadcastDatasetModified(IDataset* dataset) override;

 private:
  HRESULT MakeClass(BSTR name, IFields* fields, LONG shapeField, IUID* instanceClass,
                    const GUID& defaultClass, REFIID riid, void** made);
};

}  // namespace inmemory
