// AttachmentInfo: the description of one attachment without its bytes (ID, name, content type,
// size, parent row). Attachment queries hand lists of them out; it persists to streams and XML.
#pragma once
#include <interfaces/geodatabase/attachments.h>
#include <interfaces/geodatabase/version_support.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/bstring.h>
#include <platform/stream.h>

#include <framework/unknown.h>

namespace recordkit {

class AttachmentInfo final : public framework::Unknown,
                             public IAttachmentInfo,
                             public IAttachmentInfoImpl,
                             public IXMLSerialize,
                             public IPersistStream,
                             public IXMLVersionSupport,
                             public IDocumentVersionSupport {
 public:
  explicit AttachmentInfo(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"AttachmentInfo"; }
  const wchar_t* GetProgID() override { return L"\"ovix.AttachmentInfo\""; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_AttachmentID(LONG* id) override;
  HRESULT get_Name(BSTR* name) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_ParentID(LONG* id) override;
  HRESULT put_ParentID(LONG id) override;
  HRESULT get_ContentType(BSTR* contentType) override;
  HRESULT put_ContentType(BSTR contentType) override;
  HRESULT get_Size(LONG* size) override;

  HRESULT Init(IAttachment* attachment) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  HRESULT get_MinNamespaceSupported(BSTR* ns) override;
  HRESULT IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL* supported) override;
  HRESULT ConvertToSupportedObject(ovixTarvolaVersion release, IUnknown** substitute) override;

 private:
  void Reset();

  LONG attachmentId_ = -1;
  BString name_;
  BString contentType_;
  LONG size_ = 0;
  LONG parentId_ = -1;
  bool dirty_ = false;
};

}  // namespace recordkit
