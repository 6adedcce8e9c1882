#include "selections/selection_tables.h"

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geodatabase/selections.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geodatabase/workspace_properties.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <zyqcore/create_instance.h>

#include "selections/selection_statements.h"
#include "selections/selection_support.h"
#include "selections/statement_runner.h"

namespace recordkit {

namespace selection_tables {

namespace {

using namespace selection_statements;

// The category of the enterprise database workspace, which never holds selection tables.
constexpr const wchar_t* kEnterpriseCategory = L"KVZ Database";

VARIANT LongValue(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

HRESULT NewField(const wchar_t* name, ovixFieldType type, IField** field) {
  ComPtr<IFieldEdit> edit;
  HRESULT hr = ZyqCreateInstance(CLSID_Field, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldEdit,
                                 edit.put_void());
  if (FAILED(hr) || !edit) return FAILED(hr) ? hr : E_FAIL;
  if (FAILED(hr = edit->put_IsNullable(VARIANT_FALSE)) ||
      FAILED(hr = edit->put_Name(BString(name))) || FAILED(hr = edit->put_Type(type))) {
    return hr;
  }
  return edit->QueryInterface(IID_IField, reinterpret_cast<void**>(field));
}

// A table of two non-null fields, created in the workspace.
HRESULT CreateTwoFieldTable(IFeatureWorkspace* workspace, const wchar_t* name, const wchar_t* first,
                            ovixFieldType firstType, const wchar_t* second,
                            ovixFieldType secondType, ITable** table) {
  ComPtr<IFieldsEdit> fields;
  ComPtr<IField> a, b;
  HRESULT hr = ZyqCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldsEdit,
                                 fields.put_void());
  if (FAILED(hr) || !fields) return FAILED(hr) ? hr : E_FAIL;
  if (FAILED(hr = NewField(first, firstType, a.put())) ||
      FAILED(hr = NewField(second, secondType, b.put())) ||
      FAILED(hr = fields->put_FieldCount(2)) || FAILED(hr = fields->putref_Field(0, a.get())) ||
      FAILED(hr = fields->putref_Field(1, b.get()))) {
    return hr;
  }
  ComPtr<IFields> schema;
  if (FAILED(hr = fields->QueryInterface(IID_IFields, schema.put_void()))) return hr;
  return workspace->CreateTable(BString(name), schema.get(), nullptr, nullptr, nullptr, table);
}

HRESULT OpenOrCreate(IFeatureWorkspace* workspace, const wchar_t* name, const wchar_t* first,
                     ovixFieldType firstType, const wchar_t* second, ovixFieldType secondType,
                     ITable** table) {
  *table = nullptr;
  ComPtr<ITable> found;
  if (FAILED(workspace->OpenTable(BString(name), found.put())) || !found) {
    found.reset();
    if (FAILED(CreateTwoFieldTable(workspace, name, first, firstType, second, secondType,
                                   found.put())) ||
        !found) {
      return E_FAIL;
    }
  }
  *table = found.detach();
  return S_OK;
}

HRESULT WorkspaceOf(ITable* table, IWorkspace** workspace) {
  ComPtr<IDataset> dataset;
  HRESULT hr = table->QueryInterface(IID_IDataset, dataset.put_void());
  if (FAILED(hr) || !dataset) return FAILED(hr) ? hr : E_NOINTERFACE;
  return dataset->get_Workspace(workspace);
}

bool IsFolder(IWorkspace* workspace, HRESULT* hr) {
  VARIANT_BOOL directory = VARIANT_FALSE;
  *hr = workspace->IsDirectory(&directory);
  return directory == VARIANT_TRUE;
}

bool IsEnterprise(IWorkspace* workspace) {
  ComPtr<IDataset> dataset;
  BString category;
  // A workspace whose category cannot be read is not taken for the enterprise store.
  if (FAILED(workspace->QueryInterface(IID_IDataset, dataset.put_void())) || !dataset ||
      FAILED(dataset->get_Category(&category)) || !category.get()) {
    return false;
  }
  return std::wstring(category.get(), SysStringLen(category.get())) == kEnterpriseCategory;
}

// Opens "Selections" in a workspace; the workspace answers IFeatureWorkspace.
HRESULT TryWorkspace(IWorkspace* workspace, IFeatureWorkspace** feature, ITable** selections) {
  ComPtr<IFeatureWorkspace> candidate;
  HRESULT hr = workspace->QueryInterface(IID_IFeatureWorkspace, candidate.put_void());
  if (FAILED(hr) || !candidate) return E_FAIL;
  if (FAILED(OpenSelectionsTable(candidate.get(), selections))) return E_FAIL;
  *feature = candidate.detach();
  return S_OK;
}

}  // namespace

HRESULT IsReadOnly(IWorkspace* workspace, bool* readOnly) {
  *readOnly = false;
  if (!workspace) return E_POINTER;
  ComPtr<IWorkspaceProperties> properties;
  ComPtr<IWorkspaceProperty> property;
  if (FAILED(workspace->QueryInterface(IID_IWorkspaceProperties, properties.put_void())) ||
      !properties ||
      FAILED(properties->get_Property(ovixWorkspacePropertyGroup, 2, property.put())) ||
      !property) {
    return S_OK;
  }
  VARIANT_BOOL supported = VARIANT_FALSE;
  if (FAILED(property->get_IsSupported(&supported)) || supported != VARIANT_TRUE) return S_OK;
  VARIANT value, flag;
  VariantInit(&value);
  VariantInit(&flag);
  HRESULT hr = property->get_PropertyValue(&value);
  if (SUCCEEDED(hr)) hr = VariantChangeType(&flag, &value, 0, VT_BOOL);
  if (SUCCEEDED(hr)) *readOnly = flag.boolVal == VARIANT_TRUE;
  VariantClear(&value);
  VariantClear(&flag);
  return hr;
}

HRESULT TargetIsReadOnly(ITable* target, bool* readOnly) {
  *readOnly = false;
  if (!target) return E_POINTER;
  ComPtr<IWorkspace> workspace;
  HRESULT hr = WorkspaceOf(target, workspace.put());
  if (FAILED(hr)) return hr;
  return workspace ? IsReadOnly(workspace.get(), readOnly) : E_FAIL;
}

HRESULT OpenSelectionsTable(IFeatureWorkspace* workspace, ITable** table) {
  *table = nullptr;
  ComPtr<IWorkspace> plain;
  bool readOnly = false;
  if (FAILED(workspace->QueryInterface(IID_IWorkspace, plain.put_void())) || !plain ||
      FAILED(IsReadOnly(plain.get(), &readOnly)) || readOnly) {
    return E_FAIL;
  }
  return OpenOrCreate(workspace, kSelectionsTable, kSelectionIdColumn, ovixFieldTypeOID,
                      kTargetNameColumn, ovixFieldTypeString, table);
}

// Adds to a new "SelectedObjects" the index on "SelectionID" that every statement and cursor
// selects by. The index is an aid only: a store that refuses it keeps the table without it.
void AddSelectionIdIndex(ITable* idList) {
  ComPtr<IClass> schema;
  ComPtr<IFields> tableFields;
  LONG at = -1;
  ComPtr<IField> field;
  ComPtr<IFieldsEdit> indexFields;
  ComPtr<IIndexEdit> index;
  if (FAILED(idList->QueryInterface(IID_IClass, schema.put_void())) || !schema ||
      FAILED(schema->get_Fields(tableFields.put())) || !tableFields ||
      FAILED(tableFields->FindField(BString(kSelectionIdColumn), &at)) || at < 0 ||
      FAILED(tableFields->get_Field(at, field.put())) || !field ||
      FAILED(ZyqCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldsEdit,
                               indexFields.put_void())) ||
      !indexFields || FAILED(indexFields->put_FieldCount(1)) ||
      FAILED(indexFields->putref_Field(0, field.get())) ||
      FAILED(ZyqCreateInstance(CLSID_Index, nullptr, CLSCTX_INPROC_SERVER, IID_IIndexEdit,
                               index.put_void())) ||
      !index) {
    return;
  }
  ComPtr<IFields> set;
  ComPtr<IIndex> made;
  if (FAILED(indexFields->QueryInterface(IID_IFields, set.put_void())) ||
      FAILED(index->putref_Fields(set.get())) ||
      FAILED(index->QueryInterface(IID_IIndex, made.put_void()))) {
    return;
  }
  schema->AddIndex(made.get());
}

HRESULT OpenIDListTable(IFeatureWorkspace* workspace, ITable** table) {
  *table = nullptr;
  ComPtr<ITable> found;
  if (SUCCEEDED(workspace->OpenTable(BString(kSelectedObjectsTable), found.put())) && found) {
    *table = found.detach();
    return S_OK;
  }
  found.reset();
  if (FAILED(CreateTwoFieldTable(workspace, kSelectedObjectsTable, kSelectionIdColumn,
                                 ovixFieldTypeInteger, kObjectIdColumn, ovixFieldTypeInteger,
                                 found.put())) ||
      !found) {
    return E_FAIL;
  }
  AddSelectionIdIndex(found.get());
  *table = found.detach();
  return S_OK;
}

HRESULT CreateTables(ITable* target, IWorkspace* callerWorkspace, IFeatureWorkspace** workspace,
                     ITable** selections, ITable** idList) {
  *workspace = nullptr;
  *selections = nullptr;
  *idList = nullptr;
  if (!target) return E_FAIL;
  ComPtr<IFeatureWorkspace> chosen;
  ComPtr<ITable> selectionsTable;
  ComPtr<IVirtualTable> isVirtual;
  if (FAILED(target->QueryInterface(IID_IVirtualTable, isVirtual.put_void())) || !isVirtual) {
    ComPtr<IWorkspace> own;
    HRESULT hr = WorkspaceOf(target, own.put());
    if (FAILED(hr) || !own) return E_FAIL;
    bool folder = IsFolder(own.get(), &hr);
    if (FAILED(hr)) return E_FAIL;
    if (!folder && !IsEnterprise(own.get()))
      TryWorkspace(own.get(), chosen.put(), selectionsTable.put());
  }
  if (!chosen) {
    if (!callerWorkspace) return E_FAIL;
    HRESULT hr = S_OK;
    if (IsFolder(callerWorkspace, &hr) || FAILED(hr)) return E_FAIL;
    if (FAILED(TryWorkspace(callerWorkspace, chosen.put(), selectionsTable.put()))) return E_FAIL;
  }
  ComPtr<ITable> ids;
  if (FAILED(OpenIDListTable(chosen.get(), ids.put()))) return E_FAIL;
  *workspace = chosen.detach();
  *selections = selectionsTable.detach();
  *idList = ids.detach();
  return S_OK;
}

HRESULT AddSelectionRecord(ITable* target, ITable* selections, LONG* id) {
  *id = -1;
  ComPtr<IDataset> dataset;
  BString name;
  if (!target || FAILED(target->QueryInterface(IID_IDataset, dataset.put_void())) || !dataset ||
      FAILED(dataset->get_Name(&name))) {
    return E_FAIL;
  }
  ComPtr<IRowBuffer> buffer;
  ComPtr<ICursor> inserter;
  HRESULT hr = selections->CreateRowBuffer(buffer.put());
  if (FAILED(hr) || FAILED(hr = selections->Insert(VARIANT_FALSE, inserter.put()))) return hr;
  if (!buffer || !inserter) return E_FAIL;
  LONG field = -1;
  if (FAILED(inserter->FindField(BString(kTargetNameColumn), &field)) || field < 0) return E_FAIL;
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = name.get();
  buffer->put_Value(field, text);
  VARIANT oid;
  VariantInit(&oid);
  if (FAILED(hr = inserter->InsertRow(buffer.get(), &oid))) return hr;
  if (oid.vt != VT_I4) {
    VariantClear(&oid);
    return E_FAIL;
  }
  *id = oid.lVal;
  return S_OK;
}

namespace {

// One buffered insert into "SelectedObjects" under a selection.
class IdWriter {
 public:
  HRESULT Open(ITable* idList) {
    if (!idList || FAILED(idList->CreateRowBuffer(buffer_.put())) || !buffer_ ||
        FAILED(idList->Insert(VARIANT_TRUE, inserter_.put())) || !inserter_) {
      return E_FAIL;
    }
    return S_OK;
  }
  // Failures of the values are answered as they come, of the insert as E_FAIL.
  HRESULT Write(LONG selection, LONG oid) {
    HRESULT hr = buffer_->put_Value(0, LongValue(selection));
    if (FAILED(hr) || FAILED(hr = buffer_->put_Value(1, LongValue(oid)))) return hr;
    return FAILED(inserter_->InsertRow(buffer_.get(), nullptr)) ? E_FAIL : S_OK;
  }
  HRESULT Flush() { return FAILED(inserter_->Flush()) ? E_FAIL : S_OK; }

 private:
  ComPtr<IRowBuffer> buffer_;
  ComPtr<ICursor> inserter_;
};

}  // namespace

HRESULT InsertObjectIDs(bool firstOnly, ITable* idList, LONG selection, const LONG* ids, LONG count,
                        LONG* inserted) {
  *inserted = 0;
  if (count <= 0) return S_OK;
  if (!ids) return E_POINTER;
  IdWriter writer;
  if (FAILED(writer.Open(idList))) return E_FAIL;
  for (LONG i = 0; i < count; ++i) {
    if (FAILED(writer.Write(selection, ids[i]))) return E_FAIL;
    ++*inserted;
    if (firstOnly) break;
  }
  return writer.Flush();
}

HRESULT InsertObjectIDs(bool firstOnly, ITable* idList, LONG selection, ICursor* rows,
                        IFIDSet* keep, LONG* inserted) {
  *inserted = 0;
  if (!rows) return E_POINTER;
  IdWriter writer;
  if (FAILED(writer.Open(idList))) return E_FAIL;
  ComPtr<IRow> row;
  HRESULT fetched;
  while ((fetched = rows->NextRow(row.put())) == S_OK && row) {
    LONG oid = -1;
    HRESULT hr = row->get_OID(&oid);
    if (FAILED(hr)) return hr;
    if (keep) {
      VARIANT_BOOL held = VARIANT_FALSE;
      if (FAILED(hr = keep->Find(oid, &held))) return hr;
      if (held != VARIANT_TRUE) continue;
    }
    if (FAILED(hr = writer.Write(selection, oid))) return hr;
    ++*inserted;
    if (firstOnly) break;
  }
  // A fetch that fails is a failed search, not the end of the rows.
  if (FAILED(fetched)) return E_FAIL;
  return writer.Flush();
}

HRESULT CountRows(ITable* idList, const std::wstring& where, LONG* count) {
  *count = 0;
  ComPtr<IQueryFilter> filter;
  if (!idList || FAILED(selections::NewWhereFilter(where, filter.put()))) return E_FAIL;
  return FAILED(idList->RowCount(filter.get(), count)) ? E_FAIL : S_OK;
}

HRESULT DeleteSelection(IWorkspace* workspace, ITable* idList, LONG selection) {
  if (!workspace || !idList) return S_OK;
  ComPtr<IFeatureWorkspace> tables;
  if (FAILED(workspace->QueryInterface(IID_IFeatureWorkspace, tables.put_void())) || !tables)
    return E_FAIL;
  auto run = [&]() -> HRESULT {
    ComPtr<IQueryFilter> filter;
    ComPtr<ICursor> cursor;
    if (FAILED(selections::NewWhereFilter(RowsWhereClause(selection), filter.put())) ||
        FAILED(idList->Update(filter.get(), VARIANT_TRUE, cursor.put())) || !cursor) {
      return E_FAIL;
    }
    ComPtr<IRow> row;
    HRESULT hr;
    while ((hr = cursor->NextRow(row.put())) == S_OK) {
      if (FAILED(cursor->DeleteRow())) return E_FAIL;
    }
    if (FAILED(hr)) return E_FAIL;
    ComPtr<ITable> selections;
    ComPtr<IRow> record;
    if (FAILED(tables->OpenTable(BString(kSelectionsTable), selections.put())) || !selections ||
        FAILED(selections->GetRow(selection, record.put())) || !record ||
        FAILED(record->Delete())) {
      return E_FAIL;
    }
    return S_OK;
  };
  return selection_statements::RunAsOneUnit(workspace, run);
}

bool SameWorkspace(IWorkspace* a, IWorkspace* b) {
  if (a == b) return a != nullptr;
  if (!a || !b) return false;
  ComPtr<IUnknown> ua, ub;
  a->QueryInterface(IID_IUnknown, ua.put_void());
  b->QueryInterface(IID_IUnknown, ub.put_void());
  return ua && ua.get() == ub.get();
}

}  // namespace selection_tables

}  // namespace recordkit
