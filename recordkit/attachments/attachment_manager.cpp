// The attachment manager's binding: recognising an attachment table behind a relationship class,
// finding a table's storage, and keeping the positions, tables and column list of the storage
// bound.
#include "attachments/attachment_manager.h"

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/sql_syntax.h>
#include <interfaces/geodatabase/workspace_properties.h>
#include <recordkitlib/attachment_columns.h>

#include <cwctype>
#include <string>

#include <platform/guarded.h>

namespace recordkit {

namespace {

// The property of group 1 that a geodatabase workspace answers with true.
constexpr LONG kGeodatabaseProperty = 7;

bool SameIgnoringCase(BSTR a, const wchar_t* b) {
  if (!a || !b) return false;
  size_t i = 0;
  for (; a[i] && b[i]; ++i) {
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  }
  return a[i] == b[i];
}

// The position of a column found with the workspace's syntax, or -1.
LONG FindColumn(IFields2* fields, ISQLSyntax* syntax, const wchar_t* name) {
  LONG index = -1;
  BString text(name);
  if (fields->FindFieldIgnoreQualification(syntax, text, &index) != S_OK) return -1;
  return index;
}

}  // namespace

AttachmentManager::AttachmentManager(IUnknown* outer) : framework::Unknown(outer) { CleanUp(); }

AttachmentManager::~AttachmentManager() = default;

HRESULT AttachmentManager::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IAttachmentManager)
    return AnswerInterface(static_cast<IAttachmentManager*>(this), object);
  if (riid == IID_IAttachmentStorageAdmin)
    return AnswerInterface(static_cast<IAttachmentStorageAdmin*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT AttachmentManager::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_AttachmentManager;
  return S_OK;
}

bool AttachmentManager::IsGeodatabase(ITable* table) {
  ComPtr<IDataset> dataset = QueryAs<IDataset>(table);
  if (!dataset) return false;
  ComPtr<IWorkspace> workspace;
  if (FAILED(dataset->get_Workspace(workspace.put())) || !workspace) return false;
  ComPtr<IWorkspaceProperties> properties = QueryAs<IWorkspaceProperties>(workspace.get());
  if (!properties) return false;
  ComPtr<IWorkspaceProperty> property;
  if (FAILED(properties->get_Property(ovixWorkspacePropertyGroup, kGeodatabaseProperty,
                                      property.put())) ||
      !property) {
    return false;
  }
  VARIANT value;
  VariantInit(&value);
  if (FAILED(property->get_PropertyValue(&value))) return false;
  bool geodatabase = value.vt == VT_BOOL && value.boolVal == VARIANT_TRUE;
  VariantClear(&value);
  return geodatabase;
}

bool AttachmentManager::IsAttachmentTable(IRelationshipClass* relationshipClass, ITable* table,
                                          Positions* positions) {
  if (!relationshipClass || !table || !positions) return false;
  // The link must be an attachment relationship over the parent-ID column: columns of the right
  // names behind any other relationship class are not attachment storage.
  ComPtr<IRelationshipClassImpl2> relationship =
      QueryAs<IRelationshipClassImpl2>(relationshipClass);
  VARIANT_BOOL attachment = VARIANT_FALSE;
  if (!relationship || FAILED(relationship->get_IsAttachmentRelationship(&attachment)) ||
      attachment != VARIANT_TRUE) {
    return false;
  }
  BString foreignKey;
  if (FAILED(relationshipClass->get_OriginForeignKey(&foreignKey)) ||
      !SameIgnoringCase(foreignKey, recordkitlib::c_fnAttachmentTableParentId)) {
    return false;
  }

  ComPtr<IClass> objectClass = QueryAs<IClass>(table);
  ComPtr<IDataset> dataset = QueryAs<IDataset>(table);
  if (!objectClass || !dataset) return false;
  ComPtr<IFields> fieldSet;
  if (FAILED(objectClass->get_Fields(fieldSet.put())) || !fieldSet) return false;
  ComPtr<IFields2> fields = QueryAs<IFields2>(fieldSet.get());
  ComPtr<IWorkspace> workspace;
  dataset->get_Workspace(workspace.put());
  ComPtr<ISQLSyntax> syntax = QueryAs<ISQLSyntax>(workspace.get());
  if (!fields || !syntax) return false;

  Positions found;
  const std::pair<const wchar_t*, LONG*> columns[] = {
      {recordkitlib::c_fnAttachmentTableContentType, &found.contentType},
      {recordkitlib::c_fnAttachmentTableName, &found.name},
      {recordkitlib::c_fnAttachmentTableData, &found.data},
      {recordkitlib::c_fnAttachmentTableParentId, &found.parentId},
      {recordkitlib::c_fnAttachmentTableSize, &found.size},
  };
  for (const auto& [name, position] : columns) {
    *position = FindColumn(fields.get(), syntax.get(), name);
    if (*position == -1) return false;
  }
  VARIANT_BOOL hasOid = VARIANT_FALSE;
  if (FAILED(objectClass->get_HasOID(&hasOid)) || hasOid == VARIANT_FALSE) return false;
  BString oidName;
  if (FAILED(objectClass->get_OIDFieldName(&oidName))) return false;
  found.objectId = FindColumn(fields.get(), syntax.get(), oidName.get());
  if (found.objectId == -1) return false;

  LONG count = 0;
  fields->get_FieldCount(&count);
  for (LONG i = 0; i < count && found.globalId == -1; ++i) {
    ComPtr<IField> field;
    ovixFieldType type = ovixFieldTypeInteger;
    if (SUCCEEDED(fields->get_Field(i, field.put())) && field &&
        SUCCEEDED(field->get_Type(&type)) && type == ovixFieldTypeGlobalID) {
      found.globalId = i;
    }
  }
  *positions = found;
  return true;
}

HRESULT AttachmentManager::FindAttachmentStorage(ITable* table, AttachmentStorageInfo* info) {
  ComPtr<IObjectClass> objectClass = QueryAs<IObjectClass>(table);
  if (!objectClass) return E_INVALIDARG;
  ComPtr<IEnumRelationshipClass> classes;
  HRESULT hr = objectClass->get_RelationshipClasses(ovixRelRoleOrigin, classes.put());
  if (FAILED(hr)) return hr;
  if (!classes) return S_FALSE;
  classes->Reset();
  for (;;) {
    ComPtr<IRelationshipClass> relationshipClass;
    if (classes->Next(relationshipClass.put()) != S_OK || !relationshipClass) return S_FALSE;
    ComPtr<IObjectClass> destination;
    hr = relationshipClass->get_DestinationClass(destination.put());
    if (FAILED(hr)) return hr;
    ComPtr<ITable> destinationTable = QueryAs<ITable>(destination.get());
    Positions positions;
    if (destinationTable &&
        IsAttachmentTable(relationshipClass.get(), destinationTable.get(), &positions)) {
      info->positions = positions;
      info->parentTable = ComPtr<ITable>(table);
      info->attachmentTable = destinationTable;
      info->relationshipClass = relationshipClass;
      return S_OK;
    }
  }
}

HRESULT AttachmentManager::CacheMembers(const AttachmentStorageInfo& info) {
  return CacheMembers(info.parentTable.get(), info.relationshipClass.get(),
                      info.attachmentTable.get(), info.positions);
}

HRESULT AttachmentManager::CacheMembers(ITable* parentTable, IRelationshipClass* relationshipClass,
                                        ITable* attachmentTable, const Positions& positions) {
  positions_ = positions;
  parentTable_ = parentTable;
  relationshipClass_ = ComPtr<IRelationshipClass>(relationshipClass);
  attachmentTable_ = ComPtr<ITable>(attachmentTable);
  workspace_.reset();
  if (ComPtr<IDataset> dataset = QueryAs<IDataset>(parentTable))
    dataset->get_Workspace(workspace_.put());
  return CacheInfosOnlySubfields();
}

HRESULT AttachmentManager::CacheInfosOnlySubfields() {
  BString oidName;
  if (ComPtr<IClass> objectClass = QueryAs<IClass>(attachmentTable_.get()))
    objectClass->get_OIDFieldName(&oidName);
  return Guarded(
      [&] {
        std::wstring list = recordkitlib::c_fnAttachmentTableContentType;
        list += L",";
        list += recordkitlib::c_fnAttachmentTableName;
        list += L",";
        if (oidName.get()) list.append(oidName.get(), oidName.length());
        list += L",";
        list += recordkitlib::c_fnAttachmentTableParentId;
        list += L",";
        list += recordkitlib::c_fnAttachmentTableSize;
        infosOnlySubfields_ = BString(list.c_str(), static_cast<UINT>(list.size()));
        return infosOnlySubfields_.get() ? S_OK : E_OUTOFMEMORY;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

void AttachmentManager::CleanUp() {
  positions_ = Positions();
  workspace_.reset();
  relationshipClass_.reset();
  attachmentTable_.reset();
  parentTable_ = nullptr;
  infosOnlySubfields_ = BString();
}

}  // namespace recordkit
