#include "nameobjects/dataset_name_services.h"

#include <platform/com_ptr.h>

namespace recordkit {

namespace names {

HRESULT GetMetadata(IUnknown* workspace, ovixDatasetType type, BSTR name, IPropertySet** metadata) {
  ComPtr<IWorkspaceMetadataImpl> service = QueryAs<IWorkspaceMetadataImpl>(workspace);
  if (!service) return S_OK;
  return service->get_Metadata(type, name, metadata);
}

HRESULT PutMetadata(IUnknown* workspace, ovixDatasetType type, BSTR name, IDatasetName* self,
                    IPropertySet* metadata) {
  if (ComPtr<IWorkspaceMetadataEditImpl2> byName =
          QueryAs<IWorkspaceMetadataEditImpl2>(workspace)) {
    return byName->put_Metadata(self, metadata);
  }
  ComPtr<IWorkspaceMetadataImpl> service = QueryAs<IWorkspaceMetadataImpl>(workspace);
  if (!service) return E_NOINTERFACE;
  return service->put_Metadata(type, name, metadata);
}

HRESULT CanEditMetadata(IUnknown* workspace, ovixDatasetType type, BSTR name, IDatasetName* self,
                        VARIANT_BOOL* can) {
  ComPtr<IWorkspaceMetadataEditImpl> service = QueryAs<IWorkspaceMetadataEditImpl>(workspace);
  if (!service) return E_NOINTERFACE;
  if (ComPtr<IWorkspaceMetadataEditImpl2> byName =
          QueryAs<IWorkspaceMetadataEditImpl2>(service.get())) {
    return byName->get_CanEditMetadata(self, can);
  }
  return service->get_CanEditMetadata(type, name, can);
}

HRESULT GetNativeType(IUnknown* workspace, ovixDatasetType type, BSTR name,
                      INativeType** nativeType) {
  ComPtr<IWorkspaceNativeTypeInfoImpl> service = QueryAs<IWorkspaceNativeTypeInfoImpl>(workspace);
  if (!service) return S_OK;
  return service->get_NativeType(type, name, nativeType);
}

HRESULT GetPrivileges(IUnknown* workspace, IDatasetName* self, LONG* privileges) {
  ComPtr<IWorkspaceSQLPrivilegeImpl> service = QueryAs<IWorkspaceSQLPrivilegeImpl>(workspace);
  if (!service) return E_NOINTERFACE;
  return service->get_SQLPrivileges(self, privileges);
}

HRESULT Grant(IUnknown* workspace, IDatasetName* self, BSTR user, LONG privileges,
              VARIANT_BOOL withGrant) {
  ComPtr<IWorkspaceSQLPrivilegeImpl> service = QueryAs<IWorkspaceSQLPrivilegeImpl>(workspace);
  if (!service) return E_NOINTERFACE;
  return service->Grant(self, user, privileges, static_cast<LONG>(withGrant));
}

HRESULT Revoke(IUnknown* workspace, IDatasetName* self, BSTR user, LONG privileges) {
  ComPtr<IWorkspaceSQLPrivilegeImpl> service = QueryAs<IWorkspaceSQLPrivilegeImpl>(workspace);
  if (!service) return E_NOINTERFACE;
  return service->Revoke(self, user, privileges);
}

HRESULT Synchronize(IName* self, ovixMetadataSyncAction action, LONG value) {
  ComPtr<IUnknown> dataset;
  if (FAILED(self->Open(dataset.put())) || !dataset) return E_FAIL;
  ComPtr<IMetadata> metadata = QueryAs<IMetadata>(dataset.get());
  if (!metadata) return E_FAIL;
  return metadata->Synchronize(action, value);
}

}  // namespace names

}  // namespace recordkit
