// Creating one system table from its constant definition: the plain table through the store, then
// its indexes on the table opened by the same name.
#include <geostore/gdb_catalog_util.h>
#include <geostore/geomodel_util.h>
#include <geostore/system_table_defs.h>
#include <ids/geodatabase/fields.h>
#include <ids/geodatabase/indexes.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>

namespace geostore {

namespace {

// A new index of the definition over the opened table's columns: each index column takes the
// type and length of the table's column of that name, and a one-column index on an OID or GlobalID
// column is unique whatever the definition says.
HRESULT MakeIndex(const IndexDef& definition, IFields* tableFields, IIndex** index) {
  ComPtr<IIndexEdit> edit;
  HRESULT hr =
      CoCreateInstance(CLSID_Index, nullptr, CLSCTX_INPROC_SERVER, IID_IIndexEdit, edit.put_void());
  if (FAILED(hr)) return hr;
  hr = edit->put_Name(BString(definition.name));
  if (SUCCEEDED(hr) && definition.fieldCount > 0) {
    hr = edit->put_IsAscending(definition.fields[0].isAscending ? VARIANT_TRUE : VARIANT_FALSE);
  }
  if (SUCCEEDED(hr)) hr = edit->put_IsUnique(definition.isUnique ? VARIANT_TRUE : VARIANT_FALSE);
  ComPtr<IFieldsEdit> fields;
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldsEdit,
                          fields.put_void());
  }
  for (int32_t k = 0; SUCCEEDED(hr) && k < definition.fieldCount; ++k) {
    const BString name(definition.fields[k].name);
    LONG position = -1;
    hr = tableFields->FindField(name, &position);
    if (SUCCEEDED(hr) && position < 0) hr = E_INVALIDARG;
    ComPtr<IField> tableField;
    if (SUCCEEDED(hr)) hr = tableFields->get_Field(position, tableField.put());
    ovixFieldType type = ovixFieldTypeSmallInteger;
    LONG length = 0;
    if (SUCCEEDED(hr)) hr = tableField->get_Type(&type);
    if (SUCCEEDED(hr)) hr = tableField->get_Length(&length);
    ComPtr<IFieldEdit> field;
    if (SUCCEEDED(hr)) {
      hr = CoCreateInstance(CLSID_Field, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldEdit,
                            field.put_void());
    }
    if (SUCCEEDED(hr)) hr = field->put_Name(name);
    if (SUCCEEDED(hr)) hr = field->put_Type(type);
    if (SUCCEEDED(hr)) hr = field->put_Length(length);
    if (SUCCEEDED(hr) && definition.fieldCount == 1 &&
        (type == ovixFieldTypeOID || type == ovixFieldTypeGlobalID)) {
      hr = edit->put_IsUnique(VARIANT_TRUE);
    }
    if (SUCCEEDED(hr)) hr = fields->AddField(field.get());
  }
  if (SUCCEEDED(hr)) hr = edit->putref_Fields(fields.get());
  if (SUCCEEDED(hr)) hr = edit->QueryInterface(IID_IIndex, reinterpret_cast<void**>(index));
  return hr;
}

}  // namespace

HRESULT GeomodelUtil::DefineTable(IWorkspace* workspace, const TableDef* definition,
                                  const wchar_t* tableName) {
  if (!workspace || !definition) return E_POINTER;
  ComPtr<IFieldsEdit> fields;
  if (FAILED(CoCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER, IID_IFieldsEdit,
                              fields.put_void()))) {
    return E_FAIL;
  }
  const BString name(tableName ? tableName : definition->name);
  HRESULT hr = fields->put_FieldCount(definition->fieldCount);
  if (FAILED(hr)) return hr;
  ComPtr<IClassFactory> fieldFactory;
  if (FAILED(CoGetClassObject(CLSID_Field, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                              fieldFactory.put_void()))) {
    return E_FAIL;
  }
  for (int32_t i = 0; i < definition->fieldCount; ++i) {
    const FieldDef& column = definition->fields[i];
    ComPtr<IFieldEdit> field;
    if (FAILED(fieldFactory->CreateInstance(nullptr, IID_IFieldEdit, field.put_void())))
      return E_FAIL;
    hr = field->put_Name(BString(column.name));
    if (SUCCEEDED(hr)) hr = field->put_Type(column.type);
    if (SUCCEEDED(hr)) hr = field->put_Length(column.length);
    if (SUCCEEDED(hr)) hr = field->put_IsNullable(column.isNullable);
    if (SUCCEEDED(hr) && column.type == ovixFieldTypeGeometry)
      hr = GdbCatalogUtil::AddSpatialRefToItemsTable(field.get());
    if (SUCCEEDED(hr)) hr = fields->putref_Field(i, field.get());
    if (FAILED(hr)) return hr;
  }

  ComPtr<IGeodatabaseWorkspaceImpl> store;
  hr = workspace->QueryInterface(IID_IGeodatabaseWorkspaceImpl, store.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<IFields> fieldSet;
  hr = fields->QueryInterface(IID_IFields, fieldSet.put_void());
  if (SUCCEEDED(hr)) hr = store->CreateTableBasic(name, fieldSet.get(), BString(L""));
  if (FAILED(hr)) return hr;
  if (definition->indexCount == 0) return S_OK;

  ComPtr<IFeatureWorkspace> features;
  hr = workspace->QueryInterface(IID_IFeatureWorkspace, features.put_void());
  ComPtr<ITable> table;
  if (SUCCEEDED(hr)) hr = features->OpenTable(name, table.put());
  if (FAILED(hr)) return hr;
  ComPtr<IClass> tableClass;
  hr = table->QueryInterface(IID_IClass, tableClass.put_void());
  ComPtr<IFields> tableFields;
  if (SUCCEEDED(hr)) hr = tableClass->get_Fields(tableFields.put());
  if (FAILED(hr)) return hr;
  for (int32_t i = 0; i < definition->indexCount; ++i) {
    ComPtr<IIndex> index;
    hr = MakeIndex(definition->indexes[i], tableFields.get(), index.put());
    if (SUCCEEDED(hr)) hr = tableClass->AddIndex(index.get());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace geostore
