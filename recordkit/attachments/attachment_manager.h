// AttachmentManager: the one object that knows where a table's attachments are kept. It finds,
// creates and deletes the storage (a companion table linked to the parent table by an attachment
// relationship class) and adds, reads, updates and deletes the attachments in it. The parent table
// keeps the manager, so the manager keeps the parent table without a reference.
#pragma once
#include <interfaces/geodatabase/attachment_manager.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/relationships.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>

#include <framework/unknown.h>

#include <vector>

struct IMemoryBlobStream;
struct ICursor;
struct IFIDSet;

namespace recordkit {

class AttachmentManager final : public framework::Unknown,
                                public IAttachmentManager,
                                public IAttachmentStorageAdmin {
 public:
  // The seven positions of an attachment table's fields; -1 for unbound or absent.
  struct Positions {
    LONG contentType = -1;
    LONG name = -1;
    LONG data = -1;
    LONG parentId = -1;
    LONG objectId = -1;
    LONG globalId = -1;
    LONG size = -1;
  };

  // What the storage search finds: the positions, the searched table, the attachment table and the
  // relationship class between them.
  struct AttachmentStorageInfo {
    Positions positions;
    ComPtr<ITable> parentTable;
    ComPtr<ITable> attachmentTable;
    ComPtr<IRelationshipClass> relationshipClass;
  };

  explicit AttachmentManager(IUnknown* outer);
  ~AttachmentManager() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"AttachmentManager"; }
  const wchar_t* GetProgID() override { return L"\"ovix.AttachmentManager\""; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // IAttachmentStorageAdmin (attachment_manager_storage.cpp)
  HRESULT Init(ITable* table) override;
  HRESULT HasAttachmentStorage(ITable* table, VARIANT_BOOL* hasStorage) override;
  HRESULT DeleteAttachmentStorage(ITable* table) override;
  HRESULT CreateAttachmentStorage(ITable* table) override;

  // IAttachmentManager (attachment_manager_operations.cpp)
  HRESULT AddAttachment(LONG parentId, IAttachment* attachment, LONG* attachmentId) override;
  HRESULT GetAttachmentsByParentIDs(ILongArray* parentIds, VARIANT_BOOL infosOnly,
                                    IEnumAttachment** attachments) override;
  HRESULT GetAttachmentsByAttachmentIDs(ILongArray* attachmentIds, VARIANT_BOOL infosOnly,
                                        IEnumAttachment** attachments) override;
  HRESULT UpdateAttachment(IAttachment* attachment) override;
  HRESULT DeleteAttachment(LONG attachmentId) override;
  HRESULT DeleteAttachmentsForParent(LONG parentId) override;
  HRESULT get_HasGlobalID(VARIANT_BOOL* hasGlobalId) override;

  // The column list read when the data is not wanted (empty while unbound).
  BSTR InfosOnlySubfields() const { return infosOnlySubfields_.get(); }
  const Positions& BoundPositions() const { return positions_; }

  // Whether `table`, the destination of `relationshipClass`, is an attachment table: the
  // relationship class is an attachment relationship class and the table has the attachment
  // columns and an object ID. Fills the positions when it is.
  static bool IsAttachmentTable(IRelationshipClass* relationshipClass, ITable* table,
                                Positions* positions);
  // True when the table lives in a geodatabase workspace.
  static bool IsGeodatabase(ITable* table);

 private:
  HRESULT FindAttachmentStorage(ITable* table, AttachmentStorageInfo* info);
  HRESULT CacheMembers(const AttachmentStorageInfo& info);
  HRESULT CacheMembers(ITable* parentTable, IRelationshipClass* relationshipClass,
                       ITable* attachmentTable, const Positions& positions);
  HRESULT CacheInfosOnlySubfields();
  void CleanUp();

  // Storage creation after the checks: the table, then the relationship class under the catalog's
  // root folder; the new table is deleted again when a later step fails.
  HRESULT CreateStorage(ITable* table, IWorkspace* workspace, BSTR parentName);

  // Operations' helpers.
  HRESULT CreateAttachmentRow(BSTR contentType, IMemoryBlobStream* data, BSTR name, IRow** row);
  HRESULT BuildFIDSet(ILongArray* ids, IFIDSet** set);
  HRESULT BuildAttsArray(ICursor* cursor, std::vector<ComPtr<IAttachment>>* attachments);
  // The attachments of the cursor's rows, in cursor order, handed out as an enumerator.
  HRESULT HandOut(ICursor* cursor, IEnumAttachment** out);
  HRESULT ReadAttachment(IRow* row, ComPtr<IAttachment>* attachment);
  HRESULT SetDontGetBlobValues(ComPtr<IQueryDef>* previous);
  void RestoreQueryDef(IQueryDef* previous);
  // The stream's size as the size column holds it; an error for data of 2 GiB or more.
  HRESULT DataSize(IMemoryBlobStream* data, LONG* size);

  ComPtr<IWorkspace> workspace_;
  ITable* parentTable_ = nullptr;  // not counted: the table keeps the manager
  ComPtr<IRelationshipClass> relationshipClass_;
  ComPtr<ITable> attachmentTable_;
  BString infosOnlySubfields_;
  Positions positions_;
};

}  // namespace recordkit
