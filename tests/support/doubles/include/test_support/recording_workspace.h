// Recording workspace factories and the workspaces they open, for the tests of everything that
// reaches a workspace by name before the real stores exist. Two factory classes are registered in
// the process by class identifier, by ProgID and in the workspace-factory category: a file-system
// factory and a remote-database factory (which also converts connection strings and compacts).
// Every workspace they open reads one shared catalog of datasets that the test fills, answers from
// it, and records each call it receives with its arguments.
#pragma once
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/geodatabase/workspace_factory.h>
#include <interfaces/objects/property_set.h>
#include <platform/com_ptr.h>

#include <map>
#include <string>
#include <vector>

namespace test_support {

// One call that a factory, a workspace or a dataset received.
struct WorkspaceCall {
  std::wstring operation;   // the method's name, "OpenFromFile", "OpenTable", "get_Metadata" ...
  std::wstring text;        // the path, dataset name, user or connection text passed
  LONG type = 0;            // the dataset type passed, where one is
  ComPtr<IUnknown> object;  // the property set, dataset name or workspace name passed, where one is
};

// A dataset of the catalog.
struct CatalogDataset {
  CatalogDataset(std::wstring name, ovixDatasetType type, std::wstring container = L"",
                 LONG objectClassId = -1, std::wstring modelName = L"", unsigned lookups = 7)
      : name(std::move(name)),
        type(type),
        container(std::move(container)),
        objectClassId(objectClassId),
        modelName(std::move(modelName)),
        lookups(lookups) {}
  std::wstring name;
  ovixDatasetType type = ovixDatasetTypeTable;
  std::wstring container;   // the feature dataset that holds it; empty at the top of the workspace
  LONG objectClassId = -1;  // -1: not registered as an object class
  std::wstring modelName;
  // For a feature dataset, the ways it finds its classes by name: 1 IFeatureDatasetImpl,
  // 2 IFeatureClassContainerEx, 4 IFeatureClassContainer.
  unsigned lookups = 7;
};

// The services a workspace offers beyond IWorkspace and IWorkspaceConnection; all by default.
enum WorkspaceService : unsigned {
  kFeatureWorkspaceService = 1u << 0,  // IFeatureWorkspace, IFeatureWorkspaceImpl
  kTopologyListingService = 1u << 1,   // IFeatureWorkspaceTopologyImpl
  kMetadataService = 1u << 2,          // IWorkspaceMetadataImpl
  kMetadataEditService = 1u << 3,      // IWorkspaceMetadataEditImpl
  kMetadataEdit2Service = 1u << 4,     // IWorkspaceMetadataEditImpl2
  kPrivilegeService = 1u << 5,         // IWorkspaceSQLPrivilegeImpl
  kNativeTypeService = 1u << 6,        // IWorkspaceNativeTypeInfoImpl
  // IWorkspaceExtensionManagerImpl: one extension that keeps the catalog's datasets of the kinds
  // the listing services do not know (types 12 and above).
  kExtensionService = 1u << 7,
  kAllWorkspaceServices = (1u << 8) - 1,
  // IGeodatabaseReleaseImpl answering that the item catalog is used; the catalog's dataset
  // enumerator then lists every dataset under a parent. Not among the defaults.
  kItemCatalogService = 1u << 8,
};

class RecordingWorkspaces {
 public:
  static constexpr const wchar_t* kFileProgId = L"ovixTest.RecordingWorkspaceFactory";
  static constexpr const wchar_t* kDatabaseProgId = L"ovixTest.RecordingDatabaseWorkspaceFactory";

  // Registers both factory classes; a temporary registry must be in place.
  RecordingWorkspaces();
  ~RecordingWorkspaces();
  RecordingWorkspaces(const RecordingWorkspaces&) = delete;
  RecordingWorkspaces& operator=(const RecordingWorkspaces&) = delete;

  void AddDataset(const CatalogDataset& dataset) { datasets_.push_back(dataset); }
  void SetServices(unsigned services) { services_ = services; }
  // Makes every open operation of the workspaces fail with `hr` (S_OK opens again).
  void FailOpens(HRESULT hr) { openFailure_ = hr; }

  const std::vector<WorkspaceCall>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // The calls of one operation, in order.
  std::vector<WorkspaceCall> CallsOf(const std::wstring& operation) const;

  // A new factory of either class, created through the COM runtime.
  static ComPtr<IWorkspaceFactory> NewFactory(bool database);
  // The number of workspaces and datasets alive.
  int LiveObjects() const { return live_; }

  // Used by the recording objects.
  static RecordingWorkspaces* Current();
  void Record(WorkspaceCall call) { calls_.push_back(std::move(call)); }
  const CatalogDataset* Find(const std::wstring& name) const;
  const std::vector<CatalogDataset>& datasets() const { return datasets_; }
  unsigned services() const { return services_; }
  HRESULT openFailure() const { return openFailure_; }
  std::map<std::wstring, ComPtr<IPropertySet>>& metadata() { return metadata_; }
  std::map<std::wstring, LONG>& privileges() { return privileges_; }
  void Count(int delta) { live_ += delta; }

 private:
  std::vector<CatalogDataset> datasets_;
  std::vector<WorkspaceCall> calls_;
  std::map<std::wstring, ComPtr<IPropertySet>> metadata_;
  std::map<std::wstring, LONG> privileges_;
  unsigned services_ = kAllWorkspaceServices;
  HRESULT openFailure_ = S_OK;
  int live_ = 0;
  std::vector<DWORD> cookies_;
};

// A property set made by the outside value library, filled with text values.
ComPtr<IPropertySet> NewPropertySet(
    const std::vector<std::pair<std::wstring, std::wstring>>& values);
// The text value of a property, or "<absent>".
std::wstring PropertyText(IPropertySet* set, const wchar_t* name);

}  // namespace test_support
