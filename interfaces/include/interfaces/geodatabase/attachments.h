// Attachments as values: one attachment row (IAttachment), its description without the bytes
// (IAttachmentInfo) and its content (IAttachmentData), with the interfaces that fill them.
#pragma once
#include <ids/geodatabase/attachments.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <platform/oleauto.h>

struct IRow;

// How an attachment's content travels: inside the object, or written to a file named by a URL.
enum ovixTransportType : int32_t {
  ovixTransportTypeEmbedded = 1,
  ovixTransportTypeUrl = 2,
};

OVIX_INTERFACE_TYPE IAttachment : IUnknown {
  OVIX_IID(IID_IAttachment);
  virtual HRESULT get_AttachmentID(LONG * id) = 0;
  virtual HRESULT get_GlobalID(BSTR * globalId) = 0;
  virtual HRESULT get_ParentID(LONG * id) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT get_Name(BSTR * name) = 0;
  virtual HRESULT put_ContentType(BSTR contentType) = 0;
  virtual HRESULT get_ContentType(BSTR * contentType) = 0;
  virtual HRESULT get_Size(LONG * size) = 0;
  virtual HRESULT putref_Data(IMemoryBlobStream * data) = 0;
  virtual HRESULT get_Data(IMemoryBlobStream * *data) = 0;
};

// Fills an attachment from a row of an attachment table, given the positions of its fields in the
// order content type, name, data, parent ID, object ID, global ID (-1: none) and size.
OVIX_INTERFACE_TYPE IAttachmentImpl : IUnknown {
  OVIX_IID(IID_IAttachmentImpl);
  virtual HRESULT Init(IRow * row, LONG contentTypePosition, LONG namePosition, LONG dataPosition,
                       LONG parentIdPosition, LONG attachmentIdPosition, LONG globalIdPosition,
                       LONG sizePosition) = 0;
  virtual HRESULT put_AttachmentID(LONG id) = 0;
  virtual HRESULT put_ParentID(LONG id) = 0;
  virtual HRESULT put_Size(LONG size) = 0;
};

// The attachments of a query, in the order they were read.
OVIX_INTERFACE_TYPE IEnumAttachment : IUnknown {
  OVIX_IID(IID_IEnumAttachment);
  virtual HRESULT Reset() = 0;
  // The next attachment, or S_FALSE and null at the end.
  virtual HRESULT Next(IAttachment * *attachment) = 0;
};

OVIX_INTERFACE_TYPE IAttachmentInfo : IUnknown {
  OVIX_IID(IID_IAttachmentInfo);
  virtual HRESULT get_AttachmentID(LONG * id) = 0;
  virtual HRESULT get_Name(BSTR * name) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT get_ParentID(LONG * id) = 0;
  virtual HRESULT put_ParentID(LONG id) = 0;
  virtual HRESULT get_ContentType(BSTR * contentType) = 0;
  virtual HRESULT put_ContentType(BSTR contentType) = 0;
  virtual HRESULT get_Size(LONG * size) = 0;
};

OVIX_INTERFACE_TYPE IAttachmentInfoImpl : IUnknown {
  OVIX_IID(IID_IAttachmentInfoImpl);
  virtual HRESULT Init(IAttachment * attachment) = 0;
};

OVIX_INTERFACE_TYPE IAttachmentData : IUnknown {
  OVIX_IID(IID_IAttachmentData);
  // A copy of the bytes, or null.
  virtual HRESULT get_Data(SAFEARRAY * *bytes) = 0;
  // Takes over the array given (null allowed); the caller must not free it afterwards.
  virtual HRESULT put_Data(SAFEARRAY * bytes) = 0;
  virtual HRESULT get_AttachmentInfo(IAttachmentInfo * *info) = 0;
  virtual HRESULT putref_AttachmentInfo(IAttachmentInfo * info) = 0;
  virtual HRESULT get_URL(BSTR * url) = 0;
  virtual HRESULT put_URL(BSTR url) = 0;
  virtual HRESULT get_TransportType(ovixTransportType * type) = 0;
  virtual HRESULT put_TransportType(ovixTransportType type) = 0;
};

OVIX_INTERFACE_TYPE IAttachmentDataImpl : IUnknown {
  OVIX_IID(IID_IAttachmentDataImpl);
  virtual HRESULT Init(IAttachment * attachment) = 0;
  // With ovixTransportTypeUrl the bytes are written to `filePath` (its extension replaced by the
  // attachment's) and the URL names that file, under `urlPrefix` when one is given.
  virtual HRESULT InitEx(IAttachment * attachment, ovixTransportType type, BSTR filePath,
                         BSTR urlPrefix) = 0;
};
