// Attachment: one row of an attachment table as a value: its IDs, file name, content type, size,
// global ID and the bytes as a memory blob stream. The attachment manager fills it from a row and
// hands it to clients; it is not persisted.
#pragma once
#include <interfaces/geodatabase/attachments.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>

#include <framework/unknown.h>

namespace recordkit {

class Attachment final : public framework::Unknown, public IAttachment, public IAttachmentImpl {
 public:
  explicit Attachment(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"Attachment"; }
  const wchar_t* GetProgID() override { return L"\"ovix.Attachment\""; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // IAttachment
  HRESULT get_AttachmentID(LONG* id) override;
  HRESULT get_GlobalID(BSTR* globalId) override;
  HRESULT get_ParentID(LONG* id) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_Name(BSTR* name) override;
  HRESULT put_ContentType(BSTR contentType) override;
  HRESULT get_ContentType(BSTR* contentType) override;
  HRESULT get_Size(LONG* size) override;
  HRESULT putref_Data(IMemoryBlobStream* data) override;
  HRESULT get_Data(IMemoryBlobStream** data) override;

  // IAttachmentImpl
  HRESULT Init(IRow* row, LONG contentTypePosition, LONG namePosition, LONG dataPosition,
               LONG parentIdPosition, LONG attachmentIdPosition, LONG globalIdPosition,
               LONG sizePosition) override;
  HRESULT put_AttachmentID(LONG id) override;
  HRESULT put_ParentID(LONG id) override;
  HRESULT put_Size(LONG size) override;

 private:
  void Reset();
  // Refuses content whose byte count a 32-bit size cannot hold.
  HRESULT CheckDataSize(IMemoryBlobStream* data, REFIID riid);

  LONG attachmentId_ = -1;
  LONG parentId_ = -1;
  BString globalId_;
  LONG size_ = 0;
  BString name_;
  BString contentType_;
  ComPtr<IMemoryBlobStream> data_;
};

}  // namespace recordkit
