// WorkspaceName: the persistent reference to a workspace. It records how the workspace is reached
// (path, connection properties, the class of the factory that opens it, the workspace type)
// without holding it open, opens it on request, and persists itself to streams and XML, leaving
// secrets and the properties its hide switches name out of what it writes.
#pragma once
#include <interfaces/geodatabase/names.h>
#include <interfaces/geodatabase/workspace_factory.h>
#include <interfaces/objects/property_set.h>
#include <interfaces/objects/uid.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>
#include <zyqcore/string.h>

#include <framework/unknown.h>

namespace recordkit {

class WorkspaceName final : public framework::Unknown,
                            public IName,
                            public IWorkspaceNameImpl,
                            public IPersistStream,
                            public IDatabaseCompact,
                            public IWorkspaceName2,
                            public INameChangeVersionImpl,
                            public IXMLSerialize {
 public:
  explicit WorkspaceName(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"WorkspaceName"; }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  // IName
  HRESULT get_NameString(BSTR* text) override;
  HRESULT put_NameString(BSTR text) override;
  HRESULT Open(IUnknown** workspace) override;

  // IWorkspaceNameImpl
  HRESULT Init(BSTR path, IPropertySet* properties, IWorkspaceFactory* factory) override;
  HRESULT put_HideUserProperty(VARIANT_BOOL hide) override;
  HRESULT put_HideVersionProperty(VARIANT_BOOL hide) override;
  HRESULT put_HideHistoricalProperties(VARIANT_BOOL hide) override;

  // IPersistStream
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return S_OK; }

  // IDatabaseCompact
  HRESULT Compact() override;
  HRESULT CanCompact(VARIANT_BOOL* can) override;

  // IWorkspaceName2
  HRESULT get_PathName(BSTR* path) override;
  HRESULT put_PathName(BSTR path) override;
  HRESULT get_WorkspaceFactoryProgID(BSTR* progId) override;
  HRESULT put_WorkspaceFactoryProgID(BSTR progId) override;
  HRESULT get_BrowseName(BSTR* name) override;
  HRESULT put_BrowseName(BSTR name) override;
  HRESULT get_WorkspaceFactory(IWorkspaceFactory** factory) override;
  HRESULT put_ConnectionProperties(IPropertySet* properties) override;
  HRESULT get_ConnectionProperties(IPropertySet** properties) override;
  HRESULT get_Type(ovixWorkspaceType* type) override;
  HRESULT get_Category(BSTR* category) override;
  HRESULT get_ConnectionString(BSTR* text) override;
  HRESULT put_ConnectionString(BSTR text) override;

  // INameChangeVersionImpl
  HRESULT ChangeVersion(IVersion* oldVersion, IVersion* newVersion) override;

  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

 private:
  // The set to write: the held one with the secrets and the hidden properties removed from a copy,
  // or null when none is held.
  HRESULT WrittenProperties(ComPtr<IPropertySet>* written);
  // The factory's class identifier; GUID_NULL without one.
  HRESULT FactoryClassId(GUID* clsid);
  // Replaces the factory by a new one of that class and reads its workspace type.
  HRESULT SetFactoryClass(REFCLSID clsid);
  // The switches as one byte of the stream, and back.
  BYTE SwitchBits() const;
  void SetSwitchBits(BYTE bits);
  // True when the name matches the workspace name given (ChangeVersion).
  bool SameWorkspace(IWorkspaceName* other);

  String path_;
  String nameString_;
  String browseName_;
  ComPtr<IPropertySet> properties_;
  ComPtr<IUID> factoryId_;
  ComPtr<IWorkspaceFactory> factory_;
  ovixWorkspaceType type_ = ovixFileSystemWorkspace;
  // Leave USER and the secrets out of what is written.
  bool hideUser_ = false;
  bool hideVersion_ = false;
  bool hideHistorical_ = false;
  // The caller asked explicitly (HideUserProperty set to false) that the secrets be written.
  bool keepSecrets_ = false;
};

}  // namespace recordkit
