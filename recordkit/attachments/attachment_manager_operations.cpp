// The attachment manager's operations on attachments: adding, reading by parent or attachment IDs,
// updating, and deleting one attachment or all of a parent row's.
#include "attachments/attachment_manager.h"

#include <ids/objects/query_def.h>
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <interfaces/objects/set.h>
#include <interfaces/system/clone.h>
#include <platform/com.h>
#include <platform/guarded.h>

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "attachments/attachment_enumerator.h"

namespace recordkit {

namespace {

constexpr wchar_t kTooLarge[] = L"Attachment data of 2 GiB or more cannot be stored.";

bool Missing(BSTR text) { return !text || SysStringLen(text) == 0; }

// Same texts, compared exactly.
bool SameText(BSTR a, BSTR b) {
  UINT length = SysStringLen(a);
  return length == SysStringLen(b) && (length == 0 || std::wmemcmp(a, b, length) == 0);
}

// Whether two streams hold the same bytes.
bool SameBytes(IMemoryBlobStream* a, IMemoryBlobStream* b) {
  BYTE* first = nullptr;
  BYTE* second = nullptr;
  ULONG firstSize = 0;
  ULONG secondSize = 0;
  if (FAILED(a->get_Memory(&first, &firstSize)) || FAILED(b->get_Memory(&second, &secondSize)))
    return false;
  if (firstSize != secondSize) return false;
  return firstSize == 0 || (first && second && std::memcmp(first, second, firstSize) == 0);
}

HRESULT PutText(IRow* row, LONG position, BSTR text) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = text;
  return row->put_Value(position, value);  // the row copies the value
}

HRESULT PutStream(IRow* row, LONG position, IMemoryBlobStream* data) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_UNKNOWN;
  value.punkVal = data;
  return row->put_Value(position, value);
}

HRESULT PutLong(IRow* row, LONG position, LONG number) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = number;
  return row->put_Value(position, value);
}

}  // namespace

HRESULT AttachmentManager::DataSize(IMemoryBlobStream* data, LONG* size) {
  ULONG bytes = 0;
  HRESULT hr = data->get_Size(&bytes);
  if (FAILED(hr)) return hr;
  // The size column is a 32-bit signed integer: a larger size must not wrap to a negative one.
  if (bytes > static_cast<ULONG>(INT32_MAX))
    return Error(E_INVALIDARG, kTooLarge, 0, IID_IAttachmentManager);
  *size = static_cast<LONG>(bytes);
  return S_OK;
}

HRESULT AttachmentManager::CreateAttachmentRow(BSTR contentType, IMemoryBlobStream* data, BSTR name,
                                               IRow** row) {
  LONG size = 0;
  HRESULT hr = DataSize(data, &size);
  if (FAILED(hr)) return hr;
  ComPtr<IRow> created;
  hr = attachmentTable_->CreateRow(created.put());
  if (FAILED(hr)) return hr;
  if (!created) return E_UNEXPECTED;
  hr = PutText(created.get(), positions_.contentType, contentType);
  if (SUCCEEDED(hr)) hr = PutText(created.get(), positions_.name, name);
  if (SUCCEEDED(hr)) hr = PutStream(created.get(), positions_.data, data);
  if (SUCCEEDED(hr)) hr = PutLong(created.get(), positions_.size, size);
  if (SUCCEEDED(hr)) hr = created->Store();
  if (FAILED(hr)) return hr;
  *row = created.detach();
  return S_OK;
}

HRESULT AttachmentManager::AddAttachment(LONG parentId, IAttachment* attachment,
                                         LONG* attachmentId) {
  if (!attachment) return E_INVALIDARG;
  if (!parentTable_ || !attachmentTable_) return E_UNEXPECTED;
  if (attachmentId) *attachmentId = -1;
  return Guarded(
      [&] {
        BString contentType;
        BString name;
        ComPtr<IMemoryBlobStream> data;
        attachment->get_ContentType(&contentType);
        attachment->get_Data(data.put());
        attachment->get_Name(&name);
        if (Missing(contentType.get()) || Missing(name.get()) || !data) {
          return Error(
              E_INVALIDARG,
              L"Missing mandatory field in attachment (contentType, name, data are mandatory)", 0,
              IID_IAttachmentManager);
        }
        LONG size = 0;
        HRESULT hr = DataSize(data.get(), &size);
        if (FAILED(hr)) return hr;

        ComPtr<IRow> parent;
        hr = parentTable_->GetRow(parentId, parent.put());
        if (FAILED(hr)) return hr;

        ComPtr<IRow> row;
        hr = CreateAttachmentRow(contentType, data.get(), name, row.put());
        if (FAILED(hr))
          return Error(E_FAIL, L"Unable to create attachment row.", 0, IID_IAttachmentManager);
        LONG newId = -1;
        hr = row->get_OID(&newId);
        if (FAILED(hr)) {
          row->Delete();
          return hr;
        }
        ComPtr<IObject> origin = QueryAs<IObject>(parent.get());
        ComPtr<IObject> destination = QueryAs<IObject>(row.get());
        ComPtr<IRelationship> relationship;
        hr = origin && destination ? relationshipClass_->CreateRelationship(
                                         origin.get(), destination.get(), relationship.put())
                                   : E_NOINTERFACE;
        if (FAILED(hr)) {
          // An attachment row without its parent link would be found by no query: take it away
          // again.
          row->Delete();
          return Error(E_FAIL, L"Unable to associate attachment to object.", 0,
                       IID_IAttachmentManager);
        }
        if (attachmentId) *attachmentId = newId;
        return S_OK;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT AttachmentManager::BuildFIDSet(ILongArray* ids, IFIDSet** set) {
  ComPtr<IFIDSet> made;
  HRESULT hr =
      CoCreateInstance(CLSID_FIDSet, nullptr, CLSCTX_INPROC_SERVER, IID_IFIDSet, made.put_void());
  if (FAILED(hr)) return hr;
  LONG count = 0;
  hr = ids->get_Count(&count);
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < count; ++i) {
    LONG id = 0;
    if (SUCCEEDED(ids->get_Element(i, &id))) made->Add(id);
  }
  *set = made.detach();
  return S_OK;
}

HRESULT AttachmentManager::ReadAttachment(IRow* row, ComPtr<IAttachment>* attachment) {
  ComPtr<IAttachmentImpl> made;
  HRESULT hr = CoCreateInstance(CLSID_Attachment, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAttachmentImpl, made.put_void());
  if (FAILED(hr)) return hr;
  hr = made->Init(row, positions_.contentType, positions_.name, positions_.data,
                  positions_.parentId, positions_.objectId, positions_.globalId, positions_.size);
  if (FAILED(hr)) return hr;
  return made->QueryInterface(IID_IAttachment, attachment->put_void());
}

HRESULT AttachmentManager::BuildAttsArray(ICursor* cursor,
                                          std::vector<ComPtr<IAttachment>>* attachments) {
  for (;;) {
    ComPtr<IRow> row;
    if (cursor->NextRow(row.put()) != S_OK || !row) return S_OK;
    ComPtr<IAttachment> attachment;
    HRESULT hr = ReadAttachment(row.get(), &attachment);
    if (FAILED(hr)) return hr;
    attachments->push_back(std::move(attachment));
  }
}

HRESULT AttachmentManager::HandOut(ICursor* cursor, IEnumAttachment** out) {
  if (!cursor) return E_UNEXPECTED;
  std::vector<ComPtr<IAttachment>> attachments;
  HRESULT hr = BuildAttsArray(cursor, &attachments);
  if (FAILED(hr)) return hr;
  framework::BaseArray<IAttachment*> items(static_cast<int>(attachments.size()));
  for (const ComPtr<IAttachment>& attachment : attachments) {
    if (!items.Insert(attachment.get())) return E_OUTOFMEMORY;
  }
  return AttachmentEnumerator::Create(items, out);
}

HRESULT AttachmentManager::SetDontGetBlobValues(ComPtr<IQueryDef>* previous) {
  ComPtr<ITableImpl> table = QueryAs<ITableImpl>(attachmentTable_.get());
  if (!table) return E_NOINTERFACE;
  HRESULT hr = table->get_QueryDef(previous->put());
  if (FAILED(hr)) return hr;
  ComPtr<IQueryDef> definition;
  if (*previous) {
    ComPtr<IClone> source = QueryAs<IClone>(previous->get());
    ComPtr<IClone> copy;
    hr = source ? source->Clone(copy.put()) : E_NOINTERFACE;
    if (FAILED(hr)) return hr;
    definition = QueryAs<IQueryDef>(copy.get());
  } else {
    hr = CoCreateInstance(CLSID_QueryDef, nullptr, CLSCTX_INPROC_SERVER, IID_IQueryDef,
                          definition.put_void());
    if (FAILED(hr)) return hr;
  }
  if (!definition) return E_NOINTERFACE;
  hr = definition->put_SubFields(infosOnlySubfields_);
  if (FAILED(hr)) return hr;
  return table->putref_QueryDef(definition.get());
}

void AttachmentManager::RestoreQueryDef(IQueryDef* previous) {
  if (ComPtr<ITableImpl> table = QueryAs<ITableImpl>(attachmentTable_.get()))
    table->putref_QueryDef(previous);
}

HRESULT AttachmentManager::GetAttachmentsByParentIDs(ILongArray* parentIds, VARIANT_BOOL infosOnly,
                                                     IEnumAttachment** attachments) {
  if (!parentIds || !attachments) return E_POINTER;
  *attachments = nullptr;
  if (!parentTable_ || !attachmentTable_) return E_UNEXPECTED;
  return Guarded(
      [&] {
        ComPtr<IFIDSet> ids;
        HRESULT hr = BuildFIDSet(parentIds, ids.put());
        if (FAILED(hr)) return hr;
        ComPtr<IRelationshipClassImpl2> relationship =
            QueryAs<IRelationshipClassImpl2>(relationshipClass_.get());
        if (!relationship) return E_NOINTERFACE;
        bool swapped = infosOnly != VARIANT_FALSE;
        ComPtr<IQueryDef> previous;
        if (swapped) {
          hr = SetDontGetBlobValues(&previous);
          if (FAILED(hr)) {
            RestoreQueryDef(previous.get());
            return hr;
          }
        }
        ComPtr<ICursor> cursor;
        hr = relationship->GetObjectsRelatedToObjectIds(ids.get(), ovixRelRoleOrigin, VARIANT_FALSE,
                                                        cursor.put());
        // The table's own definition comes back before any row is read.
        if (swapped) RestoreQueryDef(previous.get());
        if (FAILED(hr)) return hr;
        return HandOut(cursor.get(), attachments);
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT AttachmentManager::GetAttachmentsByAttachmentIDs(ILongArray* attachmentIds,
                                                         VARIANT_BOOL infosOnly,
                                                         IEnumAttachment** attachments) {
  if (!attachmentIds || !attachments) return E_POINTER;
  *attachments = nullptr;
  if (!attachmentTable_) return E_UNEXPECTED;
  return Guarded(
      [&] {
        ComPtr<IQueryFilter> filter;
        HRESULT hr = CoCreateInstance(CLSID_QueryFilter, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IQueryFilter, filter.put_void());
        if (FAILED(hr)) return hr;
        ComPtr<IFIDSet> ids;
        hr = BuildFIDSet(attachmentIds, ids.put());
        if (FAILED(hr)) return hr;
        ComPtr<IQueryFilterFIDSet> withIds = QueryAs<IQueryFilterFIDSet>(filter.get());
        if (!withIds) return E_NOINTERFACE;
        withIds->putref_FIDSet(ids.get());
        BString all(L"*");
        filter->put_SubFields(infosOnly == VARIANT_TRUE ? infosOnlySubfields_.get() : all.get());
        ComPtr<ICursor> cursor;
        hr = attachmentTable_->Search(filter.get(), VARIANT_FALSE, cursor.put());
        if (FAILED(hr)) return hr;
        return HandOut(cursor.get(), attachments);
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT AttachmentManager::UpdateAttachment(IAttachment* attachment) {
  if (!attachment) return E_POINTER;
  if (!attachmentTable_) return E_UNEXPECTED;
  return Guarded(
      [&] {
        LONG attachmentId = -1;
        attachment->get_AttachmentID(&attachmentId);
        if (attachmentId < 0)
          return Error(E_INVALIDARG, L"Invalid attachmentID.", 0, IID_IAttachmentManager);

        BString contentType;
        BString name;
        ComPtr<IMemoryBlobStream> data;
        LONG parentId = -1;
        attachment->get_ContentType(&contentType);
        attachment->get_Name(&name);
        attachment->get_Data(data.put());
        attachment->get_ParentID(&parentId);
        LONG size = 0;
        if (data) {
          HRESULT hr = DataSize(data.get(), &size);
          if (FAILED(hr)) return hr;
        }
        if (Missing(contentType.get()) && Missing(name.get()) && !data) return S_FALSE;

        ComPtr<IRow> row;
        attachmentTable_->GetRow(attachmentId, row.put());
        if (!row) {
          return Error(E_INVALIDARG, L"Unable to find attachment with given attachmentID.", 0,
                       IID_IAttachmentManager);
        }
        ComPtr<IAttachment> stored;
        HRESULT hr = ReadAttachment(row.get(), &stored);
        if (FAILED(hr)) return hr;
        BString storedContentType;
        BString storedName;
        ComPtr<IMemoryBlobStream> storedData;
        LONG storedParentId = -1;
        stored->get_ContentType(&storedContentType);
        stored->get_Name(&storedName);
        stored->get_Data(storedData.put());
        stored->get_ParentID(&storedParentId);
        if (storedParentId != parentId) {
          return Error(E_INVALIDARG, L"Unable to re-assign attachment to a different object.", 0,
                       IID_IAttachmentManager);
        }
        if (!storedData) {
          return Error(E_UNEXPECTED, L"Attachment to update is corrupt in database (no data).", 0,
                       IID_IAttachmentManager);
        }

        bool contentTypeChanged =
            !Missing(contentType.get()) && !SameText(contentType.get(), storedContentType.get());
        bool nameChanged = !Missing(name.get()) && !SameText(name.get(), storedName.get());
        // New data counts as changed when its bytes differ, also at the same size.
        bool dataChanged = data && !SameBytes(data.get(), storedData.get());

        hr = S_OK;
        if (contentTypeChanged) hr = PutText(row.get(), positions_.contentType, contentType);
        if (SUCCEEDED(hr) && nameChanged) hr = PutText(row.get(), positions_.name, name);
        if (SUCCEEDED(hr) && dataChanged) {
          hr = PutStream(row.get(), positions_.data, data.get());
          if (SUCCEEDED(hr)) hr = PutLong(row.get(), positions_.size, size);
        }
        if (FAILED(hr)) return hr;
        return row->Store();
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT AttachmentManager::DeleteAttachment(LONG attachmentId) {
  if (!attachmentTable_) return E_UNEXPECTED;
  ComPtr<IRow> row;
  HRESULT hr = attachmentTable_->GetRow(attachmentId, row.put());
  if (FAILED(hr)) return hr;
  if (!row) return E_UNEXPECTED;
  return row->Delete();
}

HRESULT AttachmentManager::DeleteAttachmentsForParent(LONG parentId) {
  if (!parentTable_ || !attachmentTable_) return E_UNEXPECTED;
  return Guarded(
      [&] {
        ComPtr<IRow> parent;
        HRESULT hr = parentTable_->GetRow(parentId, parent.put());
        if (FAILED(hr)) return hr;
        ComPtr<IObject> object = QueryAs<IObject>(parent.get());
        if (!object) return E_NOINTERFACE;

        ComPtr<IQueryDef> previous;
        hr = SetDontGetBlobValues(&previous);
        ComPtr<ISet> related;
        if (SUCCEEDED(hr))
          hr = relationshipClass_->GetObjectsRelatedToObject(object.get(), related.put());
        RestoreQueryDef(previous.get());
        if (FAILED(hr)) return hr;
        LONG count = 0;
        if (related && FAILED(hr = related->get_Count(&count))) return hr;
        if (count == 0) return S_OK;

        related->Reset();
        ComPtr<IUnknown> first;
        hr = related->Next(first.put());
        if (FAILED(hr)) return hr;
        ComPtr<IRowEdit> edit = QueryAs<IRowEdit>(first.get());
        if (!edit)
          return Error(E_UNEXPECTED, L"Related object isn't a row.", 0, IID_IAttachmentManager);
        return edit->DeleteSet(related.get());
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

HRESULT AttachmentManager::get_HasGlobalID(VARIANT_BOOL* hasGlobalId) {
  if (!hasGlobalId) return E_POINTER;
  *hasGlobalId = positions_.globalId >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

}  // namespace recordkit
