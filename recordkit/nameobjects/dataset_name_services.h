// The questions that dataset names pass to the workspace they open (metadata, metadata editing,
// native types, SQL privileges) and the metadata synchronisation they pass to the dataset. The
// names of tables, feature datasets and geometric networks answer alike: a workspace without the
// metadata or native-type service gives S_OK and null, one without a service to change or check
// metadata gives E_NOINTERFACE. The feature class name asks its workspace itself.
#pragma once
#include <interfaces/geodatabase/metadata.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/objects/property_set.h>
#include <platform/com_ptr.h>
#include <platform/oleauto.h>

namespace recordkit {

namespace names {

HRESULT GetMetadata(IUnknown* workspace, ovixDatasetType type, BSTR name, IPropertySet** metadata);
// Through the service that takes the name object when the workspace offers it.
HRESULT PutMetadata(IUnknown* workspace, ovixDatasetType type, BSTR name, IDatasetName* self,
                    IPropertySet* metadata);
// Through the service that takes the name object when the service that takes a type and a name
// offers it too; `can` is left as it was (true) when the workspace cannot answer.
HRESULT CanEditMetadata(IUnknown* workspace, ovixDatasetType type, BSTR name, IDatasetName* self,
                        VARIANT_BOOL* can);
HRESULT GetNativeType(IUnknown* workspace, ovixDatasetType type, BSTR name,
                      INativeType** nativeType);

HRESULT GetPrivileges(IUnknown* workspace, IDatasetName* self, LONG* privileges);
HRESULT Grant(IUnknown* workspace, IDatasetName* self, BSTR user, LONG privileges,
              VARIANT_BOOL withGrant);
HRESULT Revoke(IUnknown* workspace, IDatasetName* self, BSTR user, LONG privileges);

// Opens the dataset through the name's own Open and synchronises its metadata; E_FAIL when it
// cannot be opened or keeps no metadata.
HRESULT Synchronize(IName* self, ovixMetadataSyncAction action, LONG value);

}  // namespace names

namespace names {

// IMetadata, IMetadataEdit and INativeTypeInfo of a dataset name, passed to its workspace. The
// name class gives OpenWorkspace(ComPtr<IUnknown>*), MetadataKey(workspace, type, BSTR* name) (the
// type and name under which the workspace keeps the dataset) and ServiceName() (the name object
// handed to the workspace).
template <class Derived>
class MetadataServices : public IMetadata, public IMetadataEdit, public INativeTypeInfo {
 public:
  HRESULT get_Metadata(IPropertySet** metadata) override {
    if (!metadata) return E_POINTER;
    *metadata = nullptr;
    Key key;
    HRESULT hr = Open(&key);
    return FAILED(hr) ? hr : GetMetadata(key.workspace.get(), key.type, key.name, metadata);
  }
  HRESULT put_Metadata(IPropertySet* metadata) override {
    if (!metadata) return E_POINTER;
    Key key;
    HRESULT hr = Open(&key);
    return FAILED(hr) ? hr
                      : PutMetadata(key.workspace.get(), key.type, key.name,
                                    Self().ServiceName().get(), metadata);
  }
  HRESULT Synchronize(ovixMetadataSyncAction action, LONG value) override {
    return names::Synchronize(static_cast<IName*>(&Self()), action, value);
  }
  HRESULT get_CanEditMetadata(VARIANT_BOOL* can) override {
    if (!can) return E_POINTER;
    *can = VARIANT_TRUE;
    Key key;
    HRESULT hr = Open(&key);
    return FAILED(hr) ? hr
                      : CanEditMetadata(key.workspace.get(), key.type, key.name,
                                        Self().ServiceName().get(), can);
  }
  // A workspace that cannot be reached gives E_FAIL rather than its own failure.
  HRESULT get_NativeType(INativeType** nativeType) override {
    if (!nativeType) return E_POINTER;
    *nativeType = nullptr;
    Key key;
    if (FAILED(Open(&key))) return E_FAIL;
    return GetNativeType(key.workspace.get(), key.type, key.name, nativeType);
  }

 protected:
  ~MetadataServices() = default;

 private:
  struct Key {
    ComPtr<IUnknown> workspace;
    ovixDatasetType type = ovixDatasetTypeAny;
    BSTR name = nullptr;
    ~Key() { SysFreeString(name); }
  };
  Derived& Self() { return static_cast<Derived&>(*this); }
  HRESULT Open(Key* key) {
    HRESULT hr = Self().OpenWorkspace(&key->workspace);
    if (FAILED(hr)) return hr;
    return FAILED(Self().MetadataKey(key->workspace.get(), &key->type, &key->name)) ? E_FAIL : S_OK;
  }
};

// ISQLPrivilege of a dataset name, passed to its workspace with ServiceName().
template <class Derived>
class PrivilegeServices : public ISQLPrivilege {
 public:
  HRESULT get_SQLPrivileges(LONG* privileges) override {
    if (!privileges) return E_POINTER;
    ComPtr<IUnknown> workspace;
    HRESULT hr = Self().OpenWorkspace(&workspace);
    return FAILED(hr) ? hr : GetPrivileges(workspace.get(), Self().ServiceName().get(), privileges);
  }
  HRESULT Grant(BSTR user, LONG privileges, VARIANT_BOOL withGrant) override {
    ComPtr<IUnknown> workspace;
    HRESULT hr = Self().OpenWorkspace(&workspace);
    return FAILED(hr) ? hr
                      : names::Grant(workspace.get(), Self().ServiceName().get(), user, privileges,
                                     withGrant);
  }
  HRESULT Revoke(BSTR user, LONG privileges) override {
    ComPtr<IUnknown> workspace;
    HRESULT hr = Self().OpenWorkspace(&workspace);
    return FAILED(hr)
               ? hr
               : names::Revoke(workspace.get(), Self().ServiceName().get(), user, privileges);
  }

 protected:
  ~PrivilegeServices() = default;

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
};

}  // namespace names

}  // namespace recordkit
