// AttachmentData: the bytes of one attachment, or the URL of the file they were written to, with
// the attachment's description and how the content travels. It persists to streams and XML.
#pragma once
#include <interfaces/geodatabase/attachments.h>
#include <interfaces/geodatabase/version_support.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>

#include <framework/unknown.h>

namespace recordkit {

class AttachmentData final : public framework::Unknown,
                             public IAttachmentData,
                             public IAttachmentDataImpl,
                             public IXMLSerialize,
                             public IPersistStream,
                             public IXMLVersionSupport,
                             public IDocumentVersionSupport {
 public:
  explicit AttachmentData(IUnknown* outer);
  ~AttachmentData() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"AttachmentData"; }
  const wchar_t* GetProgID() override { return L"\"ovix.AttachmentData\""; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_Data(SAFEARRAY** bytes) override;
  HRESULT put_Data(SAFEARRAY* bytes) override;
  HRESULT get_AttachmentInfo(IAttachmentInfo** info) override;
  HRESULT putref_AttachmentInfo(IAttachmentInfo* info) override;
  HRESULT get_URL(BSTR* url) override;
  HRESULT put_URL(BSTR url) override;
  HRESULT get_TransportType(ovixTransportType* type) override;
  HRESULT put_TransportType(ovixTransportType type) override;

  HRESULT Init(IAttachment* attachment) override;
  HRESULT InitEx(IAttachment* attachment, ovixTransportType type, BSTR filePath,
                 BSTR urlPrefix) override;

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
  void SetData(SAFEARRAY* bytes);
  // Steps shared by Init and InitEx: reset, describe the attachment and take its bytes.
  HRESULT Fill(IAttachment* attachment);
  // Writes the bytes to the file and sets the URL; the bytes leave the object either way.
  HRESULT WriteToFile(IAttachment* attachment, BSTR filePath, BSTR urlPrefix);

  ComPtr<IAttachmentInfo> info_;
  SAFEARRAY* data_ = nullptr;
  bool dirty_ = false;
  BString url_;
  ovixTransportType transportType_ = ovixTransportTypeEmbedded;
};

}  // namespace recordkit
