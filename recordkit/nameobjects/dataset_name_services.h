// The questions that dataset names pass to the workspace they open (metadata, metadata editing,
// native types, SQL privileges) and the metadata synchronisation they pass to the dataset. Every
// name answers alike: a workspace without the metadata or native-type service gives S_OK and null,
// one without a service to change or check metadata gives E_NOINTERFACE.
#pragma once
#include <interfaces/geodatabase/metadata.h>
#include <interfaces/geodatabase/names.h>
#include <interfaces/objects/property_set.h>
#include <platform/oleauto.h>

namespace names {

HRESULT GetMetadata(IUnknown* workspace, ovixDatasetType type, BSTR name, IPropertySet** metadata);
// Through the service that takes the name object when the workspace offers it.
HRESULT PutMetadata(IUnknown* workspace, ovixDatasetType type, BSTR name, IDatasetName* self,
                    IPropertySet* metadata);
// `can` is left as it was (true) when the workspace cannot answer.
HRESULT CanEditMetadata(IUnknown* workspace, ovixDatasetType type, BSTR name, IDatasetName* self,
                        VARIANT_BOOL* can);
HRESULT GetNativeType(IUnknown* workspace, ovixDatasetType type, BSTR name, INativeType** nativeType);

HRESULT GetPrivileges(IUnknown* workspace, IDatasetName* self, LONG* privileges);
HRESULT Grant(IUnknown* workspace, IDatasetName* self, BSTR user, LONG privileges, VARIANT_BOOL withGrant);
HRESULT Revoke(IUnknown* workspace, IDatasetName* self, BSTR user, LONG privileges);

// Opens the dataset through the name's own Open and synchronises its metadata; E_FAIL when it
// cannot be opened or keeps no metadata.
HRESULT Synchronize(IName* self, ovixMetadataSyncAction action, LONG value);

}  // namespace names
