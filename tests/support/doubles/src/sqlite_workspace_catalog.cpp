// The geodatabase double's workspace side: its properties, its item catalog (a root folder item)
// and the relationship classes recorded in a catalog table of the SQLite database.
#include <test_support/sqlite_relationship_class.h>

#include "bstr_text.h"

#include <interfaces/objects/property_set.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <test_support/fixed_workspace_property.h>
#include <test_support/out_value.h>

namespace test_support {

namespace {

constexpr wchar_t kCatalogTable[] = L"gdb_relationship_classes";

// The catalog: its search service finds the one root folder item.
class Catalog final : public DoubleUnknown<ICatalogDataset, ICatalogSearch, ICatalogItem> {
 public:
  HRESULT GetRootFolderItem(ICatalogItem** item) override {
    if (!item) return E_POINTER;
    *item = static_cast<ICatalogItem*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT get_ID(GUID* id) override { return OutValue(id, SqliteGeodatabase::kRootItem); }
  HRESULT get_Name(BSTR* name) override { return BString(L"").CopyTo(name); }
  HRESULT get_Path(BSTR* path) override { return BString(L"\\").CopyTo(path); }

 private:
  ~Catalog() override = default;
  // The root folder item is handed out by GetRootFolderItem only.
  void* Offered(REFIID riid) override {
    return InterfaceOf<ICatalogDataset, ICatalogSearch>(this, riid);
  }
};

// The first name of a string array, or "".
std::wstring FirstName(IStringArray* names) {
  BString name;
  if (names) names->get_Element(0, &name);
  return TextOf(name.get());
}

}  // namespace

const GUID SqliteGeodatabase::kRootItem = {
    0x5d1c0a37, 0x2b4e, 0x4f11, {0x9a, 0x0c, 0x6e, 0x21, 0x44, 0x7b, 0x18, 0x03}};

SqliteGeodatabase::SqliteGeodatabase() : inner_(SqliteWorkspace::Create()) {
  inner_->answersSyntaxAndEditState = true;
  inner_->Database().Execute(
      std::wstring(L"CREATE TABLE ") + kCatalogTable +
      L" (name TEXT PRIMARY KEY COLLATE NOCASE, origin TEXT, destination TEXT, "
      L"origin_pk TEXT, origin_fk TEXT, attachment INTEGER, forward_label TEXT, "
      L"backward_label TEXT, cardinality INTEGER, notification INTEGER, composite INTEGER)");
}

ComPtr<SqliteGeodatabase> SqliteGeodatabase::Create() {
  return ComPtr<SqliteGeodatabase>::Adopt(new SqliteGeodatabase());
}

void* SqliteGeodatabase::Offered(REFIID riid) {
  return InterfaceOf<IWorkspace, IFeatureWorkspace, ISQLSyntax, IWorkspaceProperties,
                     IWorkspaceCatalogManagerImpl, ICatalogWorkspaceImpl, IGeodatabaseReleaseImpl>(
      this, riid);
}

HRESULT SqliteGeodatabase::QueryInterface(REFIID riid, void** object) {
  HRESULT hr = DoubleUnknown::QueryInterface(riid, object);
  return hr == E_NOINTERFACE ? inner_->QueryInterface(riid, object) : hr;
}

HRESULT SqliteGeodatabase::get_ConnectionProperties(IPropertySet** properties) {
  if (!properties) return E_POINTER;
  *properties = nullptr;
  ComPtr<IPropertySet> set;
  HRESULT hr = CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                                set.put_void());
  if (FAILED(hr)) return hr;
  if (connectedUser.empty()) {
    *properties = set.detach();
    return S_OK;
  }
  VARIANT user;
  VariantInit(&user);
  user.vt = VT_BSTR;
  user.bstrVal = SysAllocString(connectedUser.c_str());
  hr = set->SetProperty(BString(L"USER"), user);
  VariantClear(&user);
  if (FAILED(hr)) return hr;
  *properties = set.detach();
  return S_OK;
}

ComPtr<SqliteClassTable> SqliteGeodatabase::Open(const std::wstring& name) {
  if (!inner_->Database().HasTable(name)) return nullptr;
  ComPtr<ITable> table;
  if (FAILED(inner_->OpenTable(BString(name.c_str()), table.put())) || !table) return nullptr;
  auto* inner = static_cast<SqliteTable*>(table.get());
  // A live class table over the same SQLite table object is that table; one over a table that was
  // deleted and made again is not.
  auto open = open_.find(name);
  if (open != open_.end() && &open->second->Inner() == inner)
    return ComPtr<SqliteClassTable>(open->second);
  auto* made = new SqliteClassTable(this, inner);
  open_[name] = made;
  return ComPtr<SqliteClassTable>::Adopt(made);
}

ComPtr<SqliteClassTable> SqliteGeodatabase::CreateClassTable(const std::wstring& name,
                                                             std::vector<ColumnDef> columns) {
  inner_->CreateTable(name, L"OBJECTID", std::move(columns));
  return Open(name);
}

HRESULT SqliteGeodatabase::OpenTable(BSTR name, ITable** table) {
  if (!name || !table) return E_POINTER;
  *table = nullptr;
  ComPtr<SqliteClassTable> opened = Open(TextOf(name));
  if (!opened) return E_FAIL;
  *table = static_cast<ITable*>(opened.detach());
  return S_OK;
}

HRESULT SqliteGeodatabase::CreateTable(BSTR name, IFields* fields, IUID* instanceClass,
                                       IUID* extensionClass, BSTR configKeyword, ITable** table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  ComPtr<ITable> created;
  HRESULT hr = inner_->CreateTable(name, fields, instanceClass, extensionClass, configKeyword,
                                   created.put());
  if (FAILED(hr)) return hr;
  return OpenTable(name, table);
}

HRESULT SqliteGeodatabase::get_Property(ovixWorkspacePropertyGroupType group, LONG property,
                                        IWorkspaceProperty** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (group == ovixWorkspacePropertyGroup && property == 7) {
    *value = FixedWorkspaceProperty::Boolean(geodatabase);
    return S_OK;
  }
  return inner_->get_Property(group, property, value);
}

HRESULT SqliteGeodatabase::get_GeodatabaseCatalog(ICatalogDataset** catalog) {
  if (!catalog) return E_INVALIDARG;
  *catalog = hasCatalog ? new Catalog() : nullptr;
  return S_OK;
}

HRESULT SqliteGeodatabase::get_CatalogSchemaSupported(VARIANT_BOOL* supported) {
  return OutFlag(supported, hasCatalog);
}

bool SqliteGeodatabase::Record(const CatalogRelationship& r) {
  std::vector<SqlRow> none;
  return inner_->Database().Query(
      std::wstring(L"INSERT INTO ") + kCatalogTable + L" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {r.name, r.origin, r.destination, r.originPrimaryKey, r.originForeignKey,
       int64_t{r.attachment ? 1 : 0}, r.forwardLabel, r.backwardLabel, int64_t{r.cardinality},
       int64_t{r.notification}, int64_t{r.composite ? 1 : 0}},
      &none);
}

std::vector<CatalogRelationship> SqliteGeodatabase::Relationships() {
  std::vector<SqlRow> rows;
  std::vector<CatalogRelationship> found;
  if (!inner_->Database().Query(
          std::wstring(L"SELECT * FROM ") + kCatalogTable + L" ORDER BY rowid", {}, &rows)) {
    return found;
  }
  auto text = [](const SqlValue& value) {
    const auto* t = std::get_if<std::wstring>(&value);
    return t ? *t : std::wstring();
  };
  auto number = [](const SqlValue& value) {
    const auto* n = std::get_if<int64_t>(&value);
    return n ? static_cast<LONG>(*n) : LONG{0};
  };
  for (const SqlRow& row : rows) {
    if (row.size() != 11) continue;
    found.push_back({text(row[0]), text(row[1]), text(row[2]), text(row[3]), text(row[4]),
                     number(row[5]) != 0, text(row[6]), text(row[7]), number(row[8]),
                     number(row[9]), number(row[10]) != 0});
  }
  return found;
}

ComPtr<SqliteRelationshipClass> SqliteGeodatabase::RelationshipClass(const std::wstring& name) {
  for (const CatalogRelationship& record : Relationships()) {
    if (record.name != name) continue;
    ComPtr<SqliteClassTable> destination = Open(record.destination);
    if (!Open(record.origin) || !destination) return nullptr;
    return ComPtr<SqliteRelationshipClass>::Adopt(
        new SqliteRelationshipClass(this, record, destination.get()));
  }
  return nullptr;
}

bool SqliteGeodatabase::Forget(const std::wstring& name) {
  std::vector<SqlRow> none;
  return inner_->Database().Query(
      std::wstring(L"DELETE FROM ") + kCatalogTable + L" WHERE name = ?", {name}, &none);
}

HRESULT SqliteGeodatabase::CreateRelationshipClassEx(IDERelationshipClassEx2* element, BSTR name,
                                                     VARIANT_BOOL, GUID parentItem,
                                                     IRelationshipClass** relationshipClass) {
  if (!relationshipClass) return E_POINTER;
  *relationshipClass = nullptr;
  if (!element || !name) return E_INVALIDARG;
  if (parentItem != kRootItem) return E_INVALIDARG;
  CatalogRelationship record;
  record.name = TextOf(name);
  BString path;
  element->get_CatalogPath(&path);
  if (TextOf(path.get()) != L"\\" + record.name) return E_INVALIDARG;
  ComPtr<IStringArray> origins;
  ComPtr<IStringArray> destinations;
  element->get_OriginClassNames(origins.put());
  element->get_DestinationClassNames(destinations.put());
  record.origin = FirstName(origins.get());
  record.destination = FirstName(destinations.get());
  BString key;
  element->get_OriginPrimaryKey(&key);
  record.originPrimaryKey = TextOf(key.get());
  element->get_OriginForeignKey(&key);
  record.originForeignKey = TextOf(key.get());
  VARIANT_BOOL flag = VARIANT_FALSE;
  element->get_IsAttachmentRelationship(&flag);
  record.attachment = flag == VARIANT_TRUE;
  element->get_IsComposite(&flag);
  record.composite = flag == VARIANT_TRUE;
  element->get_ForwardPathLabel(&key);
  record.forwardLabel = TextOf(key.get());
  element->get_BackwardPathLabel(&key);
  record.backwardLabel = TextOf(key.get());
  ovixRelCardinality cardinality = ovixRelCardinalityOneToOne;
  element->get_Cardinality(&cardinality);
  record.cardinality = cardinality;
  ovixRelNotification notification = ovixRelNotificationNone;
  element->get_Notification(&notification);
  record.notification = notification;
  if (!Open(record.origin) || !Open(record.destination)) return E_INVALIDARG;
  if (!Record(record)) return E_FAIL;
  ComPtr<SqliteRelationshipClass> made = RelationshipClass(record.name);
  if (!made) return E_FAIL;
  *relationshipClass = static_cast<IRelationshipClass*>(made.detach());
  return S_OK;
}

}  // namespace test_support
