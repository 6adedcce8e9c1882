// Metadata, native types and SQL privileges of datasets, and the workspace services through which
// dataset names reach them without opening the dataset.
#pragma once
#include <ids/geodatabase/metadata.h>
#include <interfaces/geodatabase/datasets.h>
#include <platform/oleauto.h>

struct IPropertySet;
struct IDatasetName;

// What a metadata synchronisation does.
enum ovixMetadataSyncAction : int32_t {
  ovixMetadataSyncActionNone = 0,
  ovixMetadataSyncActionAlways = 1,
  ovixMetadataSyncActionOnce = 2,
};

OVIX_INTERFACE_TYPE IMetadata : IUnknown {
  OVIX_IID(IID_IMetadata);
  virtual HRESULT get_Metadata(IPropertySet * *metadata) = 0;
  virtual HRESULT put_Metadata(IPropertySet * metadata) = 0;
  virtual HRESULT Synchronize(ovixMetadataSyncAction action, LONG value) = 0;
};

OVIX_INTERFACE_TYPE IMetadataEdit : IUnknown {
  OVIX_IID(IID_IMetadataEdit);
  virtual HRESULT get_CanEditMetadata(VARIANT_BOOL * can) = 0;
};

// A store's own type of a dataset; the stores give it its operations.
OVIX_INTERFACE_TYPE INativeType : IUnknown { OVIX_IID(IID_INativeType); };

OVIX_INTERFACE_TYPE INativeTypeInfo : IUnknown {
  OVIX_IID(IID_INativeTypeInfo);
  virtual HRESULT get_NativeType(INativeType * *type) = 0;
};

OVIX_INTERFACE_TYPE ISQLPrivilege : IUnknown {
  OVIX_IID(IID_ISQLPrivilege);
  virtual HRESULT get_SQLPrivileges(LONG * privileges) = 0;
  virtual HRESULT Grant(BSTR user, LONG privileges, VARIANT_BOOL withGrant) = 0;
  virtual HRESULT Revoke(BSTR user, LONG privileges) = 0;
};

// The workspace's metadata of a dataset given by type and name.
OVIX_INTERFACE_TYPE IWorkspaceMetadataImpl : IUnknown {
  OVIX_IID(IID_IWorkspaceMetadataImpl);
  virtual HRESULT get_Metadata(ovixDatasetType type, BSTR name, IPropertySet * *metadata) = 0;
  virtual HRESULT put_Metadata(ovixDatasetType type, BSTR name, IPropertySet * metadata) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceMetadataEditImpl : IUnknown {
  OVIX_IID(IID_IWorkspaceMetadataEditImpl);
  virtual HRESULT get_CanEditMetadata(ovixDatasetType type, BSTR name, VARIANT_BOOL * can) = 0;
};

// The same services given the dataset's name object.
OVIX_INTERFACE_TYPE IWorkspaceMetadataEditImpl2 : IUnknown {
  OVIX_IID(IID_IWorkspaceMetadataEditImpl2);
  virtual HRESULT get_CanEditMetadata(IDatasetName * name, VARIANT_BOOL * can) = 0;
  virtual HRESULT put_Metadata(IDatasetName * name, IPropertySet * metadata) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceSQLPrivilegeImpl : IUnknown {
  OVIX_IID(IID_IWorkspaceSQLPrivilegeImpl);
  virtual HRESULT get_SQLPrivileges(IDatasetName * name, LONG * privileges) = 0;
  virtual HRESULT Grant(IDatasetName * name, BSTR user, LONG privileges, LONG withGrant) = 0;
  virtual HRESULT Revoke(IDatasetName * name, BSTR user, LONG privileges) = 0;
};

OVIX_INTERFACE_TYPE IWorkspaceNativeTypeInfoImpl : IUnknown {
  OVIX_IID(IID_IWorkspaceNativeTypeInfoImpl);
  virtual HRESULT get_NativeType(ovixDatasetType type, BSTR name, INativeType * *nativeType) = 0;
};
