// The system tables: the system catalog that describes itself as table 1, the other system tables
// made from their static definitions, the virtual ones that have a catalog row but no file until
// their first write, and the field sets and indexes built from the definitions.
#include <geostore/gdb_catalog_util.h>
#include <ids/geodatabase/fields.h>
#include <ids/geodatabase/indexes.h>
#include <interfaces/geodatabase/result_codes.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <recordkitlib/system_table_names.h>

#include "storage/auto_lock.h"
#include "storage/catalog.h"
#include "storage/fgdb_system_tables.h"
#include "storage/scan_context.h"
#include "storage/workspace_seam.h"

namespace folderstore {

namespace {

const geostore::FieldDef* FindColumn(const geostore::TableDef& table, const wchar_t* name) {
  for (int32_t i = 0; i < table.fieldCount; ++i) {
    if (String(table.fields[i].name).CompareNoCase(name) == 0) return &table.fields[i];
  }
  return nullptr;
}

}  // namespace

HRESULT CreateFieldSetFromTableDef(const geostore::TableDef* definition, IFields** fields) {
  if (!definition || !fields) return E_POINTER;
  *fields = nullptr;
  ComPtr<IFieldsEdit> edit;
  if (FAILED(CoCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldsEdit,
                              edit.put_void()))) {
    return E_FAIL;
  }
  HRESULT hr = edit->put_FieldCount(definition->fieldCount);
  if (FAILED(hr)) return hr;
  for (int32_t i = 0; i < definition->fieldCount; ++i) {
    const geostore::FieldDef& column = definition->fields[i];
    ComPtr<IFieldEdit> field;
    if (FAILED(CoCreateInstance(CLSID_Field, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldEdit,
                                field.put_void()))) {
      return E_FAIL;
    }
    hr = field->put_Name(BString(column.name));
    if (SUCCEEDED(hr)) hr = field->put_Type(column.type);
    if (SUCCEEDED(hr) && column.length > 0) hr = field->put_Length(column.length);
    if (SUCCEEDED(hr)) hr = field->put_IsNullable(column.isNullable);
    if (SUCCEEDED(hr) && column.type == ovixFieldTypeGeometry)
      hr = geostore::GdbCatalogUtil::AddSpatialRefToItemsTable(field.get());
    if (SUCCEEDED(hr)) hr = edit->putref_Field(i, field.get());
    if (FAILED(hr)) return hr;
  }
  return edit->QueryInterface(IID_IFields, reinterpret_cast<void**>(fields));
}

HRESULT CreateIndexFromIndexDef(const geostore::IndexDef* index,
                                const geostore::TableDef* definition, bool lowerCaseStrings,
                                IIndex** result) {
  if (!index || !definition || !result) return E_POINTER;
  *result = nullptr;
  ComPtr<IIndexEdit> edit;
  HRESULT hr =
      CoCreateInstance(CLSID_Index, nullptr, CLSCTX_INPROC_SERVER, IID_IIndexEdit, edit.put_void());
  if (FAILED(hr)) return hr;
  hr = edit->put_Name(BString(index->name));
  if (SUCCEEDED(hr) && index->fieldCount > 0)
    hr = edit->put_IsAscending(index->fields[0].isAscending ? VARIANT_TRUE : VARIANT_FALSE);
  if (SUCCEEDED(hr)) hr = edit->put_IsUnique(index->isUnique ? VARIANT_TRUE : VARIANT_FALSE);
  ComPtr<IFieldsEdit> fields;
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldsEdit,
                          fields.put_void());
  }
  for (int32_t k = 0; SUCCEEDED(hr) && k < index->fieldCount; ++k) {
    const geostore::FieldDef* column = FindColumn(*definition, index->fields[k].name);
    if (!column) {
      hr = E_INVALIDARG;
      break;
    }
    ComPtr<IFieldEdit> field;
    hr = CoCreateInstance(CLSID_Field, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldEdit,
                          field.put_void());
    String name(column->name);
    if (lowerCaseStrings && column->type == ovixFieldTypeString)
      name.Format(L"LOWER(%s)", column->name);
    if (SUCCEEDED(hr)) hr = field->put_Name(BString(name.c_str()));
    if (SUCCEEDED(hr)) hr = field->put_Type(column->type);
    if (SUCCEEDED(hr) && column->length > 0) hr = field->put_Length(column->length);
    if (SUCCEEDED(hr) && index->fieldCount == 1 &&
        (column->type == ovixFieldTypeOID || column->type == ovixFieldTypeGlobalID)) {
      hr = edit->put_IsUnique(VARIANT_TRUE);
    }
    if (SUCCEEDED(hr)) hr = fields->AddField(field.get());
  }
  if (SUCCEEDED(hr)) hr = edit->putref_Fields(fields.get());
  if (SUCCEEDED(hr)) hr = edit->QueryInterface(IID_IIndex, reinterpret_cast<void**>(result));
  return hr;
}

HRESULT Catalog::CreateSystemTable(const geostore::TableDef* definition) {
  if (!definition) return E_POINTER;
  if (!systemCatalog_) return CreateSystemCatalog(definition);
  // An ordinary system table: its fields through the catalog, then its indexes.
  ComPtr<IFields> fields;
  HRESULT hr = CreateFieldSetFromTableDef(definition, fields.put());
  if (FAILED(hr)) return hr;
  Datafile* datafile = nullptr;
  hr = CreateTable(definition->name, fields.get(), L"",
                   definition->indexCount ? &datafile : nullptr);
  if (FAILED(hr) || !datafile) return hr;
  for (int32_t i = 0; SUCCEEDED(hr) && i < definition->indexCount; ++i) {
    ComPtr<IIndex> index;
    hr = CreateIndexFromIndexDef(&definition->indexes[i], definition, false, index.put());
    if (SUCCEEDED(hr)) hr = datafile->AddIndex(index.get());
  }
  const HRESULT released = ReleaseDatafile(definition->name);
  return FAILED(hr) ? hr : released;
}

HRESULT Catalog::CreateSystemCatalog(const geostore::TableDef* definition) {
  FileSystemPath path;
  GetFilePath(1, false, path);
  if (path.Exists()) return GDB_E_TABLE_EXISTS;
  ComPtr<IFields> fields;
  HRESULT hr = CreateFieldSetFromTableDef(definition, fields.put());
  if (FAILED(hr)) return hr;
  String fileName;
  GetFileName(1, false, fileName);
  Datafile* made = nullptr;
  hr = MakeDatafile(recordkitlib::c_tnSystemCatalog, fileName, Datafile::Standard, &made);
  if (FAILED(hr)) return hr;
  std::unique_ptr<Datafile> catalog(made);
  AutoLock lock(workspace_, recordkitlib::c_tnSystemCatalog, LockChangeCatalog);
  hr = lock.AcquireLock();
  if (SUCCEEDED(hr)) hr = catalog->Create(fields.get(), L"");
  if (FAILED(hr)) return hr;

  rowBuffer_ = FieldValues::ForFields(fields.get());
  hr = rowBuffer_ ? FillCatalogRow(recordkitlib::c_tnSystemCatalog, Datafile::Standard,
                                   catalog->GetTableGuid())
                  : E_OUTOFMEMORY;
  LONG number = -1;
  if (SUCCEEDED(hr)) hr = catalog->InsertRow(rowBuffer_->Values(), number, true, true);
  if (rowBuffer_) rowBuffer_->Release();
  if (FAILED(hr)) {
    catalog->Close();
    catalog->Delete(true);
    rowBuffer_.reset();
    return hr;
  }
  DatafileCacheEntry& entry = cache_[CacheKey(recordkitlib::c_tnSystemCatalog)];
  entry.datafile = std::move(catalog);
  entry.useCount = 1;
  entry.tableNumber = number;
  systemCatalog_ = entry.datafile.get();

  if (format_ < 5) return S_OK;
  for (int32_t i = 0; i < definition->indexCount; ++i) {
    ComPtr<IIndex> index;
    hr = CreateIndexFromIndexDef(&definition->indexes[i], definition, true, index.put());
    if (SUCCEEDED(hr)) hr = systemCatalog_->AddIndex(index.get());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT Catalog::CreateVirtualSystemTable(const geostore::TableDef* definition) {
  if (!definition) return E_POINTER;
  bool wasOpen = false;
  HRESULT hr = OpenCatalogForWriting(wasOpen);
  if (FAILED(hr)) return hr;
  AutoLock lock(workspace_, recordkitlib::c_tnSystemCatalog, LockChangeCatalog);
  hr = lock.AcquireLock();
  if (FAILED(hr) && !wasOpen) {
    CloseCatalogUnless(wasOpen);
    return hr;
  }
  const LONG number = systemCatalog_->GetMaxRowID() + 1;
  String fileName;
  GetFileName(number, false, fileName);
  Datafile* made = nullptr;
  hr = MakeDatafile(definition->name, fileName, Datafile::Virtual, &made);
  std::unique_ptr<Datafile> table(made);
  if (FAILED(hr)) {
    CloseCatalogUnless(wasOpen);
    return hr;
  }
  GUID tableGuid = GUID_NULL;
  if (format_ <= 3 && FAILED(CoCreateGuid(&tableGuid))) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = FillCatalogRow(definition->name, Datafile::Virtual, tableGuid);
  LONG objectId = number;
  if (SUCCEEDED(hr)) hr = systemCatalog_->InsertRow(rowBuffer_->Values(), objectId, false, true);
  rowBuffer_->Release();
  CloseCatalogUnless(wasOpen);
  return hr;
}

HRESULT Catalog::GetVirtualTableFieldSet(const wchar_t* name, IFields** fields) {
  if (!fields) return E_POINTER;
  *fields = nullptr;
  if (!name) return E_FAIL;
  for (const SystemTableEntry& entry : gdbSystemTables) {
    if (String(entry.definition->name).CompareNoCase(name) == 0)
      return CreateFieldSetFromTableDef(entry.definition, fields);
  }
  for (const SystemTableEntry& entry : gdbLegacySystemTables) {
    if (String(entry.definition->name).CompareNoCase(name) == 0)
      return CreateFieldSetFromTableDef(entry.definition, fields);
  }
  return E_FAIL;
}

HRESULT Catalog::MaterializeSystemTable(const wchar_t* name, LONG number, Datafile** datafile) {
  if (!name || !datafile) return E_POINTER;
  *datafile = nullptr;
  String fileName;
  GetFileName(number, false, fileName);
  Datafile* made = nullptr;
  HRESULT hr = MakeDatafile(name, fileName, Datafile::Standard, &made);
  if (FAILED(hr)) return hr;
  std::unique_ptr<Datafile> table(made);
  ComPtr<IFields> fields;
  hr = GetVirtualTableFieldSet(name, fields.put());
  if (SUCCEEDED(hr)) hr = table->Create(fields.get(), L"");
  if (FAILED(hr)) return hr;

  bool wasOpen = false;
  hr = OpenCatalogForWriting(wasOpen);
  if (SUCCEEDED(hr)) hr = FillCatalogRow(name, Datafile::Standard, table->GetTableGuid());
  if (SUCCEEDED(hr)) {
    ScanContext context(number);
    hr = PositionOnRow(context, number);
    AutoLock lock(workspace_, recordkitlib::c_tnSystemCatalog, LockChangeCatalog);
    if (SUCCEEDED(hr)) hr = lock.AcquireLock();
    if (SUCCEEDED(hr))
      hr = systemCatalog_->UpdateRow(context, rowBuffer_->Values(), rowBuffer_->FieldMap());
  }
  if (rowBuffer_) rowBuffer_->Release();
  if (systemCatalog_) systemCatalog_->Close();
  if (FAILED(hr)) {
    // The table stays virtual: the half-made file goes.
    table->Close();
    table->Delete(true);
    return hr;
  }
  *datafile = table.release();
  return S_OK;
}

}  // namespace folderstore
