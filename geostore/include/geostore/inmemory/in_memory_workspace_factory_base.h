// InMemoryWorkspaceFactoryBase: the base of the factory of in-memory workspaces. It keeps every
// live in-memory workspace of the process in a cache keyed by the workspace's unique name (its
// "CLSID" connection property), so that a workspace is found again by that name, by its connection
// properties or by its plain name, and it hands out fresh unique names. Lookups by name work only
// within one factory: the outside component makes the concrete factory one per process.
//
// The base keeps no reference count; the outside subclass supplies IUnknown, its class identifier,
// its description and the creation of workspaces (a unique name from get_UniqueName, the
// workspace's Create, then AddToCache). The cache holds one reference on each workspace until the
// workspace's IDataset::Delete removes it, or the factory goes.
#pragma once
#include <string>
#include <vector>

#include <interfaces/geodatabase/in_memory.h>
#include <interfaces/geodatabase/workspace_factory.h>
#include <platform/api.h>

#include <framework/dynamic_hash.h>

namespace geostore {

class OVIX_EXPORT InMemoryWorkspaceFactoryBase : public IWorkspaceFactory,
                                                 public IWorkspaceFactoryImpl,
                                                 public IInMemoryWorkspaceFactoryImpl {
 public:
  InMemoryWorkspaceFactoryBase();
  virtual ~InMemoryWorkspaceFactoryBase();
  InMemoryWorkspaceFactoryBase(const InMemoryWorkspaceFactoryBase&) = delete;
  InMemoryWorkspaceFactoryBase& operator=(const InMemoryWorkspaceFactoryBase&) = delete;

  // IWorkspaceFactory (GetClassID and get_WorkspaceDescription are the subclass's)
  HRESULT Open(IPropertySet* properties, HANDLE window, IWorkspace** workspace) override;
  HRESULT OpenFromFile(BSTR name, HANDLE window, IWorkspace** workspace) override;
  HRESULT ReadConnectionPropertiesFromFile(BSTR path, IPropertySet** properties) override;
  HRESULT get_WorkspaceType(ovixWorkspaceType* type) override;
  // VARIANT_TRUE and S_OK when a cached workspace has that plain name, ignoring case.
  virtual HRESULT IsWorkspace(BSTR name, VARIANT_BOOL* isWorkspace);
  virtual HRESULT OpenFromString(BSTR connection, HANDLE window, IWorkspace** workspace);

  // IWorkspaceFactoryImpl
  HRESULT get_ConnectionString(IPropertySet* properties, BSTR* text) override;
  HRESULT get_ConnectionProperties(BSTR text, IPropertySet** properties) override;
  HRESULT RemoveFromCache(IWorkspace* workspace) override;

  // IInMemoryWorkspaceFactoryImpl
  HRESULT AddToCache(IWorkspace* workspace) override;
  HRESULT get_UniqueName(BSTR* name) override;
  HRESULT OpenFromName(BSTR uniqueName, IWorkspace** workspace) override;

  int32_t CachedCount() const { return cache_.Count(); }
  uint32_t CacheBucketCount() const { return cache_.BucketCount(); }

 protected:
  // The cached workspaces in cache order (no references taken).
  std::vector<IWorkspace*> CachedWorkspaces() const;

 private:
  // The first cached workspace whose IDataset name equals `name` ignoring case, or null.
  IWorkspace* FindByPlainName(BSTR name) const;

  using Cache = framework::ovixSystem::DynamicHash<std::wstring, const std::wstring&, IWorkspace*,
                                                   IWorkspace*>;
  Cache cache_{127};
};

}  // namespace geostore
