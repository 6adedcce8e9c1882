// The attachment manager's storage administration: binding to a table's storage, and creating and
// deleting the attachment table with its relationship class.
#include "attachments/attachment_manager.h"

#include <geostore/gdb_catalog_util.h>
#include <geostore/geomodel_util.h>
#include <interfaces/geodatabase/catalog.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/objects/uid.h>
#include <platform/com.h>
#include <platform/guarded.h>
#include <recordkitlib/attachment_columns.h>
#include <recordkitlib/recordkit_util.h>

#include <cwchar>
#include <string>

namespace recordkit {

namespace {

// One column of a new attachment table; 0 length and `setNullable` false keep the field's own.
struct ColumnDef {
  const wchar_t* name;
  ovixFieldType type;
  LONG length;
  bool setNullable;
  VARIANT_BOOL nullable;
};

constexpr ColumnDef kColumns[] = {
    {recordkitlib::c_fnAttachmentTableID, ovixFieldTypeOID, 0, false, VARIANT_FALSE},
    {recordkitlib::c_fnAttachmentTableParentId, ovixFieldTypeInteger, 0, true, VARIANT_FALSE},
    {recordkitlib::c_fnAttachmentTableContentType, ovixFieldTypeString, 150, true, VARIANT_FALSE},
    {recordkitlib::c_fnAttachmentTableName, ovixFieldTypeString, 250, true, VARIANT_FALSE},
    {recordkitlib::c_fnAttachmentTableSize, ovixFieldTypeInteger, 0, true, VARIANT_FALSE},
    {recordkitlib::c_fnAttachmentTableData, ovixFieldTypeBlob, 0, true, VARIANT_TRUE},
};

// The field set of a new attachment table, in the fixed order of its columns.
HRESULT BuildAttachmentFields(IFields** out) {
  ComPtr<IFieldsEdit> fields;
  HRESULT hr = CoCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldsEdit,
                                fields.put_void());
  if (FAILED(hr)) return hr;
  fields->put_FieldCount(static_cast<LONG>(std::size(kColumns)));
  for (LONG i = 0; i < static_cast<LONG>(std::size(kColumns)); ++i) {
    const ColumnDef& column = kColumns[i];
    ComPtr<IFieldEdit> field;
    hr = CoCreateInstance(CLSID_Field, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldEdit,
                          field.put_void());
    if (FAILED(hr)) return hr;
    field->put_Name(BString(column.name));
    field->put_Type(column.type);
    if (column.length > 0) field->put_Length(column.length);
    if (column.setNullable) field->put_IsNullable(column.nullable);
    fields->putref_Field(i, field.get());
  }
  return fields->QueryInterface(IID_IFields, reinterpret_cast<void**>(out));
}

std::wstring Formatted(const wchar_t* suffix, BSTR name) {
  std::wstring text = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
  return text + suffix;
}

HRESULT DatasetName(IUnknown* object, BSTR* name) {
  ComPtr<IDataset> dataset = QueryAs<IDataset>(object);
  if (!dataset) return E_NOINTERFACE;
  return dataset->get_Name(name);
}

}  // namespace

HRESULT AttachmentManager::Init(ITable* table) {
  if (!table) return E_INVALIDARG;
  try {
    CleanUp();
    AttachmentStorageInfo info;
    HRESULT hr = FindAttachmentStorage(table, &info);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) {
      return Error(E_INVALIDARG, L"The table doesn't have attachment storage setup.", 0,
                   IID_IAttachmentManager);
    }
    hr = CacheMembers(info);
    if (FAILED(hr)) CleanUp();
    return hr;
  } catch (...) {
    CleanUp();
    return E_OUTOFMEMORY;
  }
}

HRESULT AttachmentManager::HasAttachmentStorage(ITable* table, VARIANT_BOOL* hasStorage) {
  if (!table || !hasStorage) return E_POINTER;
  *hasStorage = VARIANT_FALSE;
  ComPtr<ITableAttachments> attachments = QueryAs<ITableAttachments>(table);
  if (!attachments) return S_OK;
  return attachments->get_HasAttachments(hasStorage);
}

HRESULT AttachmentManager::CreateAttachmentStorage(ITable* table) {
  if (!table) return E_POINTER;
  try {
    CleanUp();
    if (!IsGeodatabase(table)) {
      return Error(E_INVALIDARG, L"Attachment storage is only supported for geodatabases.", 0,
                   IID_IAttachmentStorageAdmin);
    }
    VARIANT_BOOL hasStorage = VARIANT_FALSE;
    HRESULT hr = HasAttachmentStorage(table, &hasStorage);
    if (FAILED(hr)) return hr;
    if (hasStorage == VARIANT_TRUE) return S_FALSE;

    ComPtr<IClass> objectClass = QueryAs<IClass>(table);
    VARIANT_BOOL hasOid = VARIANT_FALSE;
    if (objectClass) objectClass->get_HasOID(&hasOid);
    if (hasOid == VARIANT_FALSE) {
      return Error(E_INVALIDARG, L"Table doesn't have an object id field.", 0,
                   IID_IAttachmentStorageAdmin);
    }

    ComPtr<IDataset> dataset = QueryAs<IDataset>(table);
    if (!dataset) return E_INVALIDARG;
    BString parentName;
    hr = dataset->get_Name(&parentName);
    if (FAILED(hr)) return hr;
    ComPtr<IWorkspace> workspace;
    hr = dataset->get_Workspace(workspace.put());
    if (FAILED(hr)) return hr;
    if (!workspace) return E_UNEXPECTED;
    // Only an S_OK answer says that the connected user owns the table; a failure to tell refuses
    // too.
    if (recordkitlib::RecordkitUtil::UserIsOwner(
            workspace.get(), parentName.get() ? parentName.get() : L"") != S_OK) {
      return recordkitlib::RecordkitUtil::ChainError(GDB_E_NOT_OWNER, IID_IAttachmentStorageAdmin);
    }
    hr = CreateStorage(table, workspace.get(), parentName.get());
    if (FAILED(hr)) CleanUp();
    return hr;
  } catch (...) {
    CleanUp();
    return E_OUTOFMEMORY;
  }
}

HRESULT AttachmentManager::CreateStorage(ITable* table, IWorkspace* workspace, BSTR parentName) {
  BString tableName(Formatted(L"__ATTACH", parentName).c_str());
  BString relationshipName(Formatted(L"__ATTACHREL", parentName).c_str());

  ComPtr<IFields> fields;
  HRESULT hr = BuildAttachmentFields(fields.put());
  if (FAILED(hr)) return hr;
  ComPtr<IUIDAdmin> instanceClass;
  hr = CoCreateInstance(CLSID_UID, nullptr, CLSCTX_INPROC_SERVER, IID_IUIDAdmin,
                        instanceClass.put_void());
  if (FAILED(hr)) return hr;
  instanceClass->put_GUID(&CLSID_Object);
  ComPtr<IUID> instanceUid = QueryAs<IUID>(instanceClass.get());

  ComPtr<IFeatureWorkspace> featureWorkspace = QueryAs<IFeatureWorkspace>(workspace);
  if (!featureWorkspace) return E_NOINTERFACE;
  ComPtr<ITable> attachmentTable;
  hr = featureWorkspace->CreateTable(tableName, fields.get(), instanceUid.get(), nullptr, nullptr,
                                     attachmentTable.put());
  if (FAILED(hr)) return hr;
  if (!attachmentTable) return E_UNEXPECTED;

  // From here on a failure takes the new table away again.
  auto dropTable = [&](HRESULT failure) {
    if (ComPtr<IDataset> created = QueryAs<IDataset>(attachmentTable.get())) created->Delete();
    return failure;
  };

  ComPtr<IWorkspaceCatalogManagerImpl> catalogManager =
      QueryAs<IWorkspaceCatalogManagerImpl>(workspace);
  if (!catalogManager) return dropTable(E_NOINTERFACE);
  ComPtr<ICatalogDataset> catalog;
  hr = catalogManager->get_GeodatabaseCatalog(catalog.put());
  if (FAILED(hr)) return dropTable(hr);
  if (!catalog) return dropTable(E_FAIL);
  ComPtr<ICatalogSearch> search = QueryAs<ICatalogSearch>(catalog.get());
  if (!search) return dropTable(E_NOINTERFACE);
  ComPtr<ICatalogItem> rootItem;
  hr = search->GetRootFolderItem(rootItem.put());
  if (FAILED(hr)) return dropTable(hr);
  if (!rootItem) return dropTable(E_FAIL);
  GUID rootId = GUID_NULL;
  hr = rootItem->get_ID(&rootId);
  if (FAILED(hr)) return dropTable(hr);

  BString rootPath;
  geostore::GdbCatalogUtil::GetRootFolderPath(workspace, &rootPath);
  BString parentOidName;
  if (ComPtr<IClass> parentClass = QueryAs<IClass>(table))
    parentClass->get_OIDFieldName(&parentOidName);
  BString originName;
  BString destinationName;
  DatasetName(table, &originName);
  DatasetName(attachmentTable.get(), &destinationName);

  ComPtr<IDERelationshipClassEx2> element;
  geostore::GeomodelUtil::DERelationshipClassFromArgumentList(
      rootPath.get(), relationshipName.get(), originName.get(), destinationName.get(),
      L"attachment", L"object", ovixRelCardinalityOneToMany, ovixRelNotificationNone, VARIANT_TRUE,
      VARIANT_FALSE, VARIANT_TRUE, nullptr, parentOidName.get(), nullptr,
      recordkitlib::c_fnAttachmentTableParentId, nullptr, element.put());
  if (!element) return dropTable(E_OUTOFMEMORY);

  ComPtr<ICatalogWorkspaceImpl> catalogWorkspace = QueryAs<ICatalogWorkspaceImpl>(workspace);
  if (!catalogWorkspace) return dropTable(E_NOINTERFACE);
  ComPtr<IRelationshipClass> relationshipClass;
  hr = catalogWorkspace->CreateRelationshipClassEx(element.get(), relationshipName, VARIANT_TRUE,
                                                   rootId, relationshipClass.put());
  if (FAILED(hr)) return dropTable(hr);
  if (!relationshipClass) return dropTable(E_UNEXPECTED);

  Positions positions;
  positions.contentType = 2;
  positions.name = 3;
  positions.data = 5;
  positions.parentId = 1;
  positions.objectId = 0;
  positions.globalId = -1;
  positions.size = 4;
  return CacheMembers(table, relationshipClass.get(), attachmentTable.get(), positions);
}

HRESULT AttachmentManager::DeleteAttachmentStorage(ITable* table) {
  if (!table) return E_POINTER;
  return Guarded(
      [&] {
        ComPtr<ITableAttachments> attachments = QueryAs<ITableAttachments>(table);
        if (!attachments) return S_FALSE;
        VARIANT_BOOL hasStorage = VARIANT_FALSE;
        HRESULT hr = attachments->get_HasAttachments(&hasStorage);
        if (FAILED(hr)) return hr;
        if (hasStorage != VARIANT_TRUE) return S_FALSE;

        // The same ownership test, with the same meaning, as storage creation.
        ComPtr<IDataset> dataset = QueryAs<IDataset>(table);
        BString name;
        ComPtr<IWorkspace> workspace;
        if (dataset) {
          dataset->get_Name(&name);
          dataset->get_Workspace(workspace.put());
        }
        if (!workspace || recordkitlib::RecordkitUtil::UserIsOwner(
                              workspace.get(), name.get() ? name.get() : L"") != S_OK) {
          return recordkitlib::RecordkitUtil::ChainError(GDB_E_NOT_OWNER,
                                                         IID_IAttachmentStorageAdmin);
        }
        // Only the storage bound to this very table is deleted: a manager bound to another table's
        // storage would otherwise drop that table's attachments after checking this one.
        if (!attachmentTable_ || table != parentTable_) return E_UNEXPECTED;

        // The relationship class goes first: a relationship class left over a deleted table would
        // keep the parent table looking as if it had storage.
        if (ComPtr<IDataset> relationship = QueryAs<IDataset>(relationshipClass_.get())) {
          hr = relationship->Delete();
          if (FAILED(hr)) {
            CleanUp();
            return hr;
          }
        }
        ComPtr<IDataset> attachmentDataset = QueryAs<IDataset>(attachmentTable_.get());
        hr = attachmentDataset ? attachmentDataset->Delete() : E_NOINTERFACE;
        CleanUp();
        return hr;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

}  // namespace recordkit
