// The attachments of a table's rows, kept in a companion table linked to the table by a
// relationship class: the manager's operations on attachments (IAttachmentManager), the storage's
// setup and removal (IAttachmentStorageAdmin), and what a table offers about its own storage
// (ITableAttachments).
#pragma once
#include <ids/geodatabase/attachment_manager.h>
#include <interfaces/geodatabase/attachments.h>
#include <interfaces/objects/array.h>
#include <platform/oleauto.h>

struct ITable;
struct IEnumAttachment;

OVIX_INTERFACE_TYPE IAttachmentManager : IUnknown {
  OVIX_IID(IID_IAttachmentManager);
  // Stores a new attachment of the parent row; `attachmentId` (optional) receives its ID.
  virtual HRESULT AddAttachment(LONG parentId, IAttachment * attachment, LONG * attachmentId) = 0;
  // The attachments of the parent rows; with `infosOnly` their data is not read.
  virtual HRESULT GetAttachmentsByParentIDs(ILongArray * parentIds, VARIANT_BOOL infosOnly,
                                            IEnumAttachment * *attachments) = 0;
  virtual HRESULT GetAttachmentsByAttachmentIDs(ILongArray * attachmentIds, VARIANT_BOOL infosOnly,
                                                IEnumAttachment * *attachments) = 0;
  // Writes the changed content type, name and data of an existing attachment.
  virtual HRESULT UpdateAttachment(IAttachment * attachment) = 0;
  virtual HRESULT DeleteAttachment(LONG attachmentId) = 0;
  virtual HRESULT DeleteAttachmentsForParent(LONG parentId) = 0;
  virtual HRESULT get_HasGlobalID(VARIANT_BOOL * hasGlobalId) = 0;
};

OVIX_INTERFACE_TYPE IAttachmentStorageAdmin : IUnknown {
  OVIX_IID(IID_IAttachmentStorageAdmin);
  // Binds the manager to the attachment storage of the table.
  virtual HRESULT Init(ITable * table) = 0;
  virtual HRESULT HasAttachmentStorage(ITable * table, VARIANT_BOOL * hasStorage) = 0;
  // S_FALSE when the table has no storage to delete.
  virtual HRESULT DeleteAttachmentStorage(ITable * table) = 0;
  // S_FALSE when the table has storage already.
  virtual HRESULT CreateAttachmentStorage(ITable * table) = 0;
};

// A table's own attachment storage.
OVIX_INTERFACE_TYPE ITableAttachments : IUnknown {
  OVIX_IID(IID_ITableAttachments);
  virtual HRESULT get_HasAttachments(VARIANT_BOOL * hasAttachments) = 0;
  virtual HRESULT get_AttachmentManager(IAttachmentManager * *manager) = 0;
  virtual HRESULT AddAttachments() = 0;
  virtual HRESULT DeleteAttachments() = 0;
};
