#include <test_support/sqlite_relationship_class.h>

#include "bstr_text.h"

#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <interfaces/objects/set.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <test_support/out_value.h>
#include <test_support/relationship_class_list.h>

#include <cwctype>

namespace test_support {

namespace {

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// The names of a sub-field list, upper case; empty for "" and "*" (every column).
std::vector<std::wstring> SubFieldNames(const std::wstring& list) {
  std::vector<std::wstring> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(L',', start);
    if (end == std::wstring::npos) end = list.size();
    std::wstring name = list.substr(start, end - start);
    while (!name.empty() && name.front() == L' ') name.erase(name.begin());
    while (!name.empty() && name.back() == L' ') name.pop_back();
    if (name == L"*") return {};
    if (!name.empty()) names.push_back(Upper(name));
    start = end + 1;
  }
  return names;
}

// A column name as an SQL identifier, its own double quotes doubled.
std::wstring Identifier(const std::wstring& name) {
  std::wstring quoted = L"\"";
  for (wchar_t c : name) {
    quoted += c;
    if (c == L'"') quoted += c;
  }
  return quoted + L"\"";
}

// Blobs are kept in SQLite as hexadecimal text.
std::wstring ToHex(const BYTE* bytes, ULONG size) {
  static const wchar_t digits[] = L"0123456789abcdef";
  std::wstring text;
  text.reserve(size * 2);
  for (ULONG i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

bool FromHex(const wchar_t* text, UINT length, std::vector<BYTE>* bytes) {
  if (length % 2) return false;
  auto nibble = [](wchar_t c) -> int {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
  };
  bytes->clear();
  for (UINT i = 0; i < length; i += 2) {
    int high = nibble(text[i]);
    int low = nibble(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<BYTE>(high * 16 + low));
  }
  return true;
}

// A row of a class table: it shows only the columns of its sub-field list (the others read as
// null), turns blobs into memory blob streams and back, and deletes sets of rows of its table.
class ClassRow final : public DoubleUnknown<IObject, IRowEdit> {
 public:
  ClassRow(SqliteClassTable* table, IRow* inner, std::vector<std::wstring> visible)
      : table_(table), inner_(inner), visible_(std::move(visible)) {}

  HRESULT get_Value(LONG index, VARIANT* value) override {
    if (!value) return E_POINTER;
    VariantInit(value);
    size_t column = 0;
    bool isColumn = table_->Inner().ColumnOf(index, &column);
    if (isColumn && !Visible(column)) {
      value->vt = VT_NULL;
      return S_OK;
    }
    HRESULT hr = inner_->get_Value(index, value);
    if (FAILED(hr) || !isColumn || !IsBlob(column) || value->vt != VT_BSTR) return hr;
    std::vector<BYTE> bytes;
    bool decoded = FromHex(value->bstrVal, SysStringLen(value->bstrVal), &bytes);
    VariantClear(value);
    if (!decoded) return E_FAIL;
    ComPtr<IMemoryBlobStream> stream;
    hr = CoCreateInstance(CLSID_MemoryBlobStream, nullptr, CLSCTX_INPROC_SERVER,
                          IID_IMemoryBlobStream, stream.put_void());
    if (FAILED(hr)) return hr;
    hr = stream->ImportFromMemory(bytes.data(), static_cast<ULONG>(bytes.size()));
    if (FAILED(hr)) return hr;
    value->vt = VT_UNKNOWN;
    value->punkVal = stream.detach();
    return S_OK;
  }
  HRESULT put_Value(LONG index, VARIANT value) override {
    size_t column = 0;
    if (!table_->Inner().ColumnOf(index, &column) || !IsBlob(column) || value.vt != VT_UNKNOWN) {
      return inner_->put_Value(index, value);
    }
    ComPtr<IMemoryBlobStream> stream;
    if (!value.punkVal ||
        FAILED(value.punkVal->QueryInterface(IID_IMemoryBlobStream, stream.put_void()))) {
      return DISP_E_TYPEMISMATCH;
    }
    BYTE* bytes = nullptr;
    ULONG size = 0;
    HRESULT hr = stream->get_Memory(&bytes, &size);
    if (FAILED(hr)) return hr;
    std::wstring hex = ToHex(bytes, size);
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocStringLen(hex.data(), static_cast<UINT>(hex.size()));
    hr = inner_->put_Value(index, text);
    VariantClear(&text);
    return hr;
  }
  HRESULT get_Fields(IFields** fields) override { return inner_->get_Fields(fields); }
  HRESULT get_HasOID(VARIANT_BOOL* hasOID) override { return inner_->get_HasOID(hasOID); }
  HRESULT get_OID(LONG* oid) override { return inner_->get_OID(oid); }
  HRESULT get_Table(ITable** table) override {
    if (!table) return E_POINTER;
    *table = static_cast<ITable*>(table_.get());
    table_->AddRef();
    return S_OK;
  }
  HRESULT Store() override { return inner_->Store(); }
  HRESULT Delete() override { return inner_->Delete(); }
  HRESULT get_Class(IObjectClass** objectClass) override {
    if (!objectClass) return E_POINTER;
    *objectClass = static_cast<IObjectClass*>(table_.get());
    table_->AddRef();
    return S_OK;
  }

  HRESULT DeleteSet(ISet* rows) override { return table_->DeleteSet(rows); }

 private:
  ~ClassRow() override = default;
  void* Offered(REFIID riid) override {
    if (riid == IID_IRowBuffer || riid == IID_IRow) return static_cast<IObject*>(this);
    return InterfaceOf<IObject, IRowEdit>(this, riid);
  }
  bool IsBlob(size_t column) const {
    const auto& columns = table_->Inner().Rows().Columns();
    return column < columns.size() && columns[column].type == ColumnType::Blob;
  }
  bool Visible(size_t column) const {
    if (visible_.empty()) return true;
    const auto& columns = table_->Inner().Rows().Columns();
    if (column >= columns.size()) return false;
    std::wstring name = Upper(columns[column].name);
    for (const std::wstring& shown : visible_) {
      if (shown == name) return true;
    }
    return false;
  }

  ComPtr<SqliteClassTable> table_;
  ComPtr<IRow> inner_;
  std::vector<std::wstring> visible_;
};

// A cursor over rows read when it was opened.
class ClassCursor final : public DoubleUnknown<ICursor> {
 public:
  ClassCursor(SqliteClassTable* table, std::vector<ComPtr<IRow>> rows)
      : table_(table), rows_(std::move(rows)) {}
  HRESULT FindField(BSTR name, LONG* index) override {
    return OutValue(index, table_->IndexOf(TextOf(name)));
  }
  HRESULT get_Fields(IFields** fields) override { return table_->get_Fields(fields); }
  HRESULT NextRow(IRow** row) override {
    if (!row) return E_POINTER;
    *row = nullptr;
    if (position_ >= rows_.size()) return S_FALSE;
    return rows_[position_++].CopyTo(row);
  }
  HRESULT UpdateRow(IRow*) override { return E_NOTIMPL; }
  HRESULT DeleteRow() override { return E_NOTIMPL; }
  HRESULT InsertRow(IRowBuffer*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT Flush() override { return S_OK; }

 private:
  ~ClassCursor() override = default;
  void* Offered(REFIID riid) override { return InterfaceOf<ICursor>(this, riid); }
  ComPtr<SqliteClassTable> table_;
  std::vector<ComPtr<IRow>> rows_;
  size_t position_ = 0;
};

// The IDs of a set, as an SQL list.
HRESULT IdList(IFIDSet* ids, std::wstring* list) {
  ids->Reset();
  LONG id = 0;
  while (ids->Next(&id) == S_OK) *list += (list->empty() ? L"" : L",") + std::to_wstring(id);
  return S_OK;
}

}  // namespace

// ---------------------------------------------------------------- class table

SqliteClassTable::SqliteClassTable(SqliteGeodatabase* geodatabase, SqliteTable* inner)
    : geodatabase_(geodatabase), inner_(inner) {}

SqliteClassTable::~SqliteClassTable() {
  auto it = geodatabase_->open_.find(Name());
  if (it != geodatabase_->open_.end() && it->second == this) geodatabase_->open_.erase(it);
}

std::wstring SqliteClassTable::Name() const { return inner_->Rows().Name(); }

void* SqliteClassTable::Offered(REFIID riid) {
  return InterfaceOf<ITable, IClass, IDataset, IObjectClass, ITableImpl, ITableAttachments>(this,
                                                                                            riid);
}

ComPtr<IRow> SqliteClassTable::Wrap(IRow* inner, const std::wstring& subFields) {
  return ComPtr<IRow>::Adopt(new ClassRow(this, inner, SubFieldNames(subFields)));
}

std::wstring SqliteClassTable::QueryDefSubFields() const {
  BString list;
  if (queryDef_) queryDef_->get_SubFields(&list);
  return TextOf(list.get());
}

HRESULT SqliteClassTable::CreateRow(IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  ComPtr<IRow> inner;
  HRESULT hr = inner_->CreateRow(inner.put());
  if (FAILED(hr)) return hr;
  *row = Wrap(inner.get(), L"").detach();
  return S_OK;
}

HRESULT SqliteClassTable::GetRow(LONG oid, IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  ComPtr<IRow> inner;
  HRESULT hr = inner_->GetRow(oid, inner.put());
  if (FAILED(hr)) return hr;
  std::wstring subFields = QueryDefSubFields();
  fetched.push_back(subFields.empty() ? L"*" : subFields);
  *row = Wrap(inner.get(), subFields).detach();
  return S_OK;
}

HRESULT SqliteClassTable::Rows(const std::wstring& where, const std::wstring& subFields,
                               std::vector<ComPtr<IRow>>* rows) {
  std::vector<LONG> oids;
  if (!inner_->Rows().Select(where, &oids)) return E_FAIL;
  fetched.push_back(subFields.empty() ? L"*" : subFields);
  for (LONG oid : oids) {
    ComPtr<IRow> inner;
    if (inner_->GetRow(oid, inner.put()) == S_OK) rows->push_back(Wrap(inner.get(), subFields));
  }
  return S_OK;
}

HRESULT SqliteClassTable::Search(IQueryFilter* filter, VARIANT_BOOL, ICursor** cursor) {
  if (!cursor) return E_POINTER;
  *cursor = nullptr;
  std::vector<LONG> oids;
  HRESULT hr = inner_->Matching(filter, &oids);
  if (FAILED(hr)) return hr;
  BString list;
  if (filter) filter->get_SubFields(&list);
  std::wstring subFields = TextOf(list.get());
  if (SubFieldNames(subFields).empty()) subFields = QueryDefSubFields();
  fetched.push_back(subFields.empty() ? L"*" : subFields);
  std::vector<ComPtr<IRow>> rows;
  for (LONG oid : oids) {
    ComPtr<IRow> inner;
    if (inner_->GetRow(oid, inner.put()) == S_OK) rows.push_back(Wrap(inner.get(), subFields));
  }
  *cursor = new ClassCursor(this, std::move(rows));
  return S_OK;
}

HRESULT SqliteClassTable::get_Name(BSTR* name) {
  if (qualifiedName.empty()) return inner_->get_Name(name);
  return BString(qualifiedName.c_str()).CopyTo(name);
}

HRESULT SqliteClassTable::get_HasOID(VARIANT_BOOL* has) { return OutFlag(has, hasOid); }

HRESULT SqliteClassTable::get_Workspace(IWorkspace** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = static_cast<IWorkspace*>(geodatabase_.get());
  geodatabase_->AddRef();
  return S_OK;
}

HRESULT SqliteClassTable::get_RelationshipClasses(ovixRelRole role,
                                                  IEnumRelationshipClass** classes) {
  if (!classes) return E_POINTER;
  *classes = nullptr;
  std::wstring me = Upper(Name());
  std::vector<ComPtr<IRelationshipClass>> found;
  for (const CatalogRelationship& record : geodatabase_->Relationships()) {
    bool origin = Upper(record.origin) == me;
    bool destination = Upper(record.destination) == me;
    bool plays = role == ovixRelRoleOrigin        ? origin
                 : role == ovixRelRoleDestination ? destination
                                                  : origin || destination;
    if (!plays) continue;
    ComPtr<SqliteRelationshipClass> relationship = geodatabase_->RelationshipClass(record.name);
    if (!relationship) return E_FAIL;
    found.push_back(
        ComPtr<IRelationshipClass>(static_cast<IRelationshipClass*>(relationship.get())));
  }
  *classes = new RelationshipClassList(std::move(found));
  return S_OK;
}

HRESULT SqliteClassTable::get_HasAttachments(VARIANT_BOOL* has) {
  if (!has) return E_POINTER;
  *has = VARIANT_FALSE;
  if (!geodatabase_->attachmentsSupported) return GDB_E_ATTACHMENTS_UNSUPPORTED;
  std::wstring me = Upper(Name());
  for (const CatalogRelationship& record : geodatabase_->Relationships()) {
    if (record.attachment && Upper(record.origin) == me && geodatabase_->Open(record.destination)) {
      *has = VARIANT_TRUE;
    }
  }
  return S_OK;
}

HRESULT SqliteClassTable::DeleteSet(ISet* rows) {
  if (!rows) return E_POINTER;
  ++deleteSetCalls;
  rows->Reset();
  for (;;) {
    ComPtr<IUnknown> member;
    if (rows->Next(member.put()) != S_OK || !member) return S_OK;
    ComPtr<IRow> row;
    ComPtr<ITable> table;
    if (FAILED(member->QueryInterface(IID_IRow, row.put_void())) ||
        FAILED(row->get_Table(table.put())) || table.get() != static_cast<ITable*>(this)) {
      continue;
    }
    HRESULT hr = row->Delete();
    if (FAILED(hr)) return hr;
    ++rowsDeletedBySet;
  }
}

// ---------------------------------------------------------------- relationship class

SqliteRelationshipClass::SqliteRelationshipClass(SqliteGeodatabase* geodatabase,
                                                 CatalogRelationship record,
                                                 SqliteClassTable* destination)
    : geodatabase_(geodatabase), record_(std::move(record)), destination_(destination) {}

void* SqliteRelationshipClass::Offered(REFIID riid) {
  return InterfaceOf<IRelationshipClass, IRelationshipClassImpl2, IDataset>(this, riid);
}

HRESULT SqliteRelationshipClass::get_IsComposite(VARIANT_BOOL* composite) {
  return OutFlag(composite, record_.composite);
}

HRESULT SqliteRelationshipClass::get_Cardinality(ovixRelCardinality* cardinality) {
  return OutValue(cardinality, static_cast<ovixRelCardinality>(record_.cardinality));
}

HRESULT SqliteRelationshipClass::get_OriginClass(IObjectClass** objectClass) {
  if (!objectClass) return E_POINTER;
  *objectClass = nullptr;
  ComPtr<SqliteClassTable> origin = geodatabase_->Open(record_.origin);
  if (!origin) return E_FAIL;
  *objectClass = static_cast<IObjectClass*>(origin.detach());
  return S_OK;
}

HRESULT SqliteRelationshipClass::get_DestinationClass(IObjectClass** objectClass) {
  if (!objectClass) return E_POINTER;
  *objectClass = static_cast<IObjectClass*>(destination_.get());
  destination_->AddRef();
  return S_OK;
}

HRESULT SqliteRelationshipClass::get_OriginForeignKey(BSTR* name) {
  return BString(record_.originForeignKey.c_str()).CopyTo(name);
}

HRESULT SqliteRelationshipClass::get_DestinationForeignKey(BSTR* name) {
  return OutValue(name, nullptr);
}

HRESULT SqliteRelationshipClass::GetObjectsRelatedToObject(IObject* object, ISet** related) {
  if (!related) return E_POINTER;
  *related = nullptr;
  if (!object) return E_INVALIDARG;
  LONG key = 0;
  HRESULT hr = object->get_OID(&key);
  if (FAILED(hr)) return hr;
  ComPtr<ISet> set;
  hr = CoCreateInstance(CLSID_Set, nullptr, CLSCTX_INPROC_SERVER, IID_ISet, set.put_void());
  if (FAILED(hr)) return hr;
  std::vector<ComPtr<IRow>> rows;
  hr = destination_->Rows(Identifier(record_.originForeignKey) + L" = " + std::to_wstring(key),
                          destination_->QueryDefSubFields(), &rows);
  if (FAILED(hr)) return hr;
  for (const ComPtr<IUnknown>& object : geodatabase_->relatedAhead) set->Add(object.get());
  for (const ComPtr<IRow>& row : rows) set->Add(row.get());
  *related = set.detach();
  return S_OK;
}

HRESULT SqliteRelationshipClass::CreateRelationship(IObject* origin, IObject* destination,
                                                    IRelationship** relationship) {
  if (!origin || !destination) return E_INVALIDARG;
  if (!relationship) return E_POINTER;
  *relationship = nullptr;
  if (FAILED(geodatabase_->relationshipFailure)) return geodatabase_->relationshipFailure;
  LONG key = 0;
  if (FAILED(origin->get_OID(&key))) return GDB_E_RELATIONSHIP_ORIGIN_UNREADABLE;
  LONG index = destination_->IndexOf(record_.originForeignKey);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = key;
  if (index < 0 || FAILED(destination->put_Value(index, value)) || FAILED(destination->Store())) {
    return GDB_E_RELATIONSHIP_NOT_STORED;
  }
  return S_OK;
}

HRESULT SqliteRelationshipClass::GetObjectsRelatedToObjectIds(IFIDSet* ids, ovixRelRole role,
                                                              VARIANT_BOOL, ICursor** cursor) {
  if (!ids) return E_INVALIDARG;
  if (!cursor) return E_FAIL;
  *cursor = nullptr;
  if (role != ovixRelRoleOrigin) return E_NOTIMPL;
  std::wstring list;
  IdList(ids, &list);
  std::vector<ComPtr<IRow>> rows;
  if (!list.empty()) {
    HRESULT hr = destination_->Rows(Identifier(record_.originForeignKey) + L" IN (" + list + L")",
                                    destination_->QueryDefSubFields(), &rows);
    if (FAILED(hr)) return hr;
  }
  *cursor = new ClassCursor(destination_.get(), std::move(rows));
  return S_OK;
}

HRESULT SqliteRelationshipClass::get_IsAttachmentRelationship(VARIANT_BOOL* attachment) {
  return OutFlag(attachment, record_.attachment);
}

HRESULT SqliteRelationshipClass::get_Name(BSTR* name) {
  return BString(record_.name.c_str()).CopyTo(name);
}

HRESULT SqliteRelationshipClass::get_Type(ovixDatasetType* type) {
  return OutValue(type, ovixDatasetTypeRelationshipClass);
}

HRESULT SqliteRelationshipClass::get_Workspace(IWorkspace** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = static_cast<IWorkspace*>(geodatabase_.get());
  geodatabase_->AddRef();
  return S_OK;
}

HRESULT SqliteRelationshipClass::Delete() {
  return geodatabase_->Forget(record_.name) ? S_OK : E_FAIL;
}

}  // namespace test_support
