// The attachment manager over a geodatabase double whose tables, catalog and relationship classes
// live in SQLite: creating, finding and deleting the storage of a table, and adding, reading,
// updating and deleting attachments in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <ids/objects/query_def.h>
#include <interfaces/geodatabase/attachment_manager.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <geostore/gdb_catalog_util.h>
#include <recordkitlib/attachment_columns.h>
#include <recordkitlib/recordkit_util.h>
#include <test_support/double_unknown.h>
#include <test_support/registered_libraries.h>
#include <test_support/sqlite_relationship_class.h>

#include "attachments/attachment_manager.h"
#include "error_test_support.h"

namespace recordkit {

namespace {

using test_support::CatalogRelationship;
using test_support::ColumnType;
using test_support::SqliteClassTable;
using test_support::SqliteGeodatabase;
using test_support::SqlRow;
using test_support::SqlValue;

std::wstring Text(BSTR text) {
  return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

template <class I>
ComPtr<I> Make(REFCLSID clsid) {
  return test_support::CreateObject<I>(clsid);
}

ComPtr<IMemoryBlobStream> Bytes(const std::string& bytes) {
  auto stream = Make<IMemoryBlobStream>(CLSID_MemoryBlobStream);
  if (stream)
    stream->ImportFromMemory(reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<ULONG>(bytes.size()));
  return stream;
}

std::string Read(IMemoryBlobStream* stream) {
  BYTE* memory = nullptr;
  ULONG size = 0;
  if (!stream || FAILED(stream->get_Memory(&memory, &size)) || !memory) return {};
  return std::string(reinterpret_cast<const char*>(memory), size);
}

// A stream that says it holds more bytes than a 32-bit size column can count.
class HugeStream final : public test_support::DoubleUnknown<IMemoryBlobStream> {
 public:
  HRESULT get_Size(ULONG* size) override { return *size = 0x80000000u, S_OK; }
  HRESULT put_Size(ULONG) override { return E_NOTIMPL; }
  HRESULT AttachToMemory(BYTE*, ULONG, BOOL) override { return E_NOTIMPL; }
  HRESULT get_Memory(BYTE**, ULONG*) override { return E_NOTIMPL; }
  HRESULT ImportFromMemory(const BYTE*, ULONG) override { return E_NOTIMPL; }

 private:
  ~HugeStream() override = default;
  void* Offered(REFIID riid) override {
    return test_support::InterfaceOf<IMemoryBlobStream>(this, riid);
  }
};

// An attachment whose values are given as they are (no checks of its own).
class GivenAttachment final : public test_support::DoubleUnknown<IAttachment> {
 public:
  GivenAttachment(LONG id, LONG parent, IMemoryBlobStream* data)
      : id_(id), parent_(parent), data_(data) {}
  HRESULT get_AttachmentID(LONG* id) override { return *id = id_, S_OK; }
  HRESULT get_GlobalID(BSTR* id) override { return *id = nullptr, E_NOTIMPL; }
  HRESULT get_ParentID(LONG* id) override { return *id = parent_, S_OK; }
  HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR* name) override { return BString(L"big.bin").CopyTo(name); }
  HRESULT put_ContentType(BSTR) override { return E_NOTIMPL; }
  HRESULT get_ContentType(BSTR* type) override {
    return BString(L"application/octet-stream").CopyTo(type);
  }
  HRESULT get_Size(LONG* size) override { return *size = 0, S_OK; }
  HRESULT putref_Data(IMemoryBlobStream*) override { return E_NOTIMPL; }
  HRESULT get_Data(IMemoryBlobStream** data) override { return data_.CopyTo(data); }

 private:
  ~GivenAttachment() override = default;
  void* Offered(REFIID riid) override { return test_support::InterfaceOf<IAttachment>(this, riid); }

  LONG id_;
  LONG parent_;
  ComPtr<IMemoryBlobStream> data_;
};

// What the thread's error information says: the description, or "" when there is none.
std::wstring TakeDescription() {
  ComPtr<IErrorInfo> info = TakeThreadError();
  BString description;
  if (info) info->GetDescription(&description);
  return Text(description.get());
}

// One attachment row as the table holds it.
struct StoredAttachment {
  std::wstring contentType;
  std::wstring name;
  std::string data;
  LONG parent = -1;
  LONG size = -1;
  bool operator==(const StoredAttachment&) const = default;
};

// What an attachment value answers.
struct AttachmentView {
  LONG id = -1;
  LONG parent = -1;
  std::wstring name;
  bool hasData = false;
  std::string data;
  LONG size = -1;
  bool operator==(const AttachmentView&) const = default;
};

class AttachmentManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(libraries_.registered(), S_OK);
    SetErrorInfo(0, nullptr);
    gdb_ = SqliteGeodatabase::Create();
    parent_ = gdb_->CreateClassTable(L"Parcels", {{L"NAME", ColumnType::Text}});
    ASSERT_TRUE(parent_);
    parcelA_ = parent_->Inner().AddRow({std::wstring(L"a")});
    parcelB_ = parent_->Inner().AddRow({std::wstring(L"b")});
    manager_ = NewManager();
  }

  // A manager made directly, seen through both its interfaces.
  ComPtr<IAttachmentStorageAdmin> NewManager() {
    ComPtr<IAttachmentStorageAdmin> admin;
    framework::HandOutNew(new AttachmentManager(nullptr), admin.put());
    return admin;
  }
  static ComPtr<IAttachmentManager> Ops(IAttachmentStorageAdmin* admin) {
    return QueryAs<IAttachmentManager>(admin);
  }
  static const AttachmentManager& Impl(IAttachmentStorageAdmin* admin) {
    return *static_cast<const AttachmentManager*>(admin);
  }
  ITable* Parent() { return static_cast<ITable*>(parent_.get()); }

  // The parent table with its storage; the manager bound to it.
  void CreateStorage() {
    ASSERT_EQ(manager_->CreateAttachmentStorage(Parent()), S_OK);
    attachments_ = gdb_->Open(L"Parcels__ATTACH");
    ASSERT_TRUE(attachments_);
  }

  ComPtr<IAttachment> NewAttachment(const wchar_t* contentType, const wchar_t* name,
                                    IMemoryBlobStream* data) {
    auto attachment = Make<IAttachment>(CLSID_Attachment);
    if (!attachment) return attachment;
    if (contentType) attachment->put_ContentType(BString(contentType));
    if (name) attachment->put_Name(BString(name));
    if (data) attachment->putref_Data(data);
    return attachment;
  }

  LONG Add(LONG parent, const wchar_t* name, const std::string& bytes) {
    LONG id = -1;
    auto attachment = NewAttachment(L"text/plain", name, Bytes(bytes).get());
    EXPECT_EQ(Ops(manager_.get())->AddAttachment(parent, attachment.get(), &id), S_OK);
    return id;
  }

  LONG AttachmentRows() { return attachments_->Inner().Rows().Count(); }

  StoredAttachment Stored(LONG id) {
    ComPtr<IRow> row;
    StoredAttachment stored;
    if (FAILED(static_cast<ITable*>(attachments_.get())->GetRow(id, row.put()))) return stored;
    auto read = [&](const wchar_t* column) {
      VARIANT value;
      VariantInit(&value);
      row->get_Value(attachments_->IndexOf(column), &value);
      return value;
    };
    VARIANT contentType = read(recordkitlib::c_fnAttachmentTableContentType);
    VARIANT name = read(recordkitlib::c_fnAttachmentTableName);
    VARIANT data = read(recordkitlib::c_fnAttachmentTableData);
    VARIANT parent = read(recordkitlib::c_fnAttachmentTableParentId);
    VARIANT size = read(recordkitlib::c_fnAttachmentTableSize);
    if (contentType.vt == VT_BSTR) stored.contentType = Text(contentType.bstrVal);
    if (name.vt == VT_BSTR) stored.name = Text(name.bstrVal);
    if (data.vt == VT_UNKNOWN) stored.data = Read(QueryAs<IMemoryBlobStream>(data.punkVal).get());
    if (parent.vt == VT_I4) stored.parent = parent.lVal;
    if (size.vt == VT_I4) stored.size = size.lVal;
    for (VARIANT* value : {&contentType, &name, &data, &parent, &size}) VariantClear(value);
    return stored;
  }

  static std::vector<AttachmentView> Views(IEnumAttachment* list) {
    std::vector<AttachmentView> views;
    ComPtr<IAttachment> attachment;
    while (list && list->Next(attachment.put()) == S_OK) {
      AttachmentView view;
      BString name;
      ComPtr<IMemoryBlobStream> data;
      attachment->get_AttachmentID(&view.id);
      attachment->get_ParentID(&view.parent);
      attachment->get_Name(&name);
      attachment->get_Size(&view.size);
      attachment->get_Data(data.put());
      view.name = Text(name.get());
      view.hasData = static_cast<bool>(data);
      view.data = Read(data.get());
      views.push_back(view);
    }
    return views;
  }

  static ComPtr<ILongArray> Ids(std::initializer_list<LONG> ids) {
    auto list = Make<ILongArray>(CLSID_LongArray);
    for (LONG id : ids) list->Add(id);
    return list;
  }

  // A relationship class from the parcels to `destination` over the parent-ID column.
  static CatalogRelationship Link(const wchar_t* name, const wchar_t* destination,
                                  bool attachment) {
    CatalogRelationship link;
    link.name = name;
    link.origin = L"Parcels";
    link.destination = destination;
    link.originPrimaryKey = L"OBJECTID";
    link.originForeignKey = recordkitlib::c_fnAttachmentTableParentId;
    link.attachment = attachment;
    return link;
  }

  static std::wstring InfosOnly() {
    return std::wstring(recordkitlib::c_fnAttachmentTableContentType) + L"," +
           recordkitlib::c_fnAttachmentTableName + L"," + recordkitlib::c_fnAttachmentTableID +
           L"," + recordkitlib::c_fnAttachmentTableParentId + L"," +
           recordkitlib::c_fnAttachmentTableSize;
  }

  test_support::RegisteredLibraries libraries_{"ovix_strataform", "ovix_objects", "ovix_xml",
                                               "ovix_elements", "ovix_recordkit"};
  ComPtr<SqliteGeodatabase> gdb_;
  ComPtr<SqliteClassTable> parent_;
  ComPtr<SqliteClassTable> attachments_;
  ComPtr<IAttachmentStorageAdmin> manager_;
  LONG parcelA_ = -1;
  LONG parcelB_ = -1;
};

// ---------------------------------------------------------------- storage

TEST_F(AttachmentManagerTest, CreateStorageMakesTheTableAndTheRelationshipClassAndBindsToThem) {
  CreateStorage();

  struct Column {
    std::wstring name;
    ovixFieldType type;
    LONG length;
    VARIANT_BOOL nullable;
  };
  const std::vector<Column> expected = {
      {recordkitlib::c_fnAttachmentTableID, ovixFieldTypeOID, -1, VARIANT_FALSE},
      {recordkitlib::c_fnAttachmentTableParentId, ovixFieldTypeInteger, -1, VARIANT_FALSE},
      {recordkitlib::c_fnAttachmentTableContentType, ovixFieldTypeString, 150, VARIANT_FALSE},
      {recordkitlib::c_fnAttachmentTableName, ovixFieldTypeString, 250, VARIANT_FALSE},
      {recordkitlib::c_fnAttachmentTableSize, ovixFieldTypeInteger, -1, VARIANT_FALSE},
      {recordkitlib::c_fnAttachmentTableData, ovixFieldTypeBlob, -1, VARIANT_TRUE},
  };
  ComPtr<IFields> fields;
  ASSERT_EQ(attachments_->get_Fields(fields.put()), S_OK);
  LONG count = 0;
  fields->get_FieldCount(&count);
  ASSERT_EQ(count, static_cast<LONG>(expected.size()));
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> field;
    fields->get_Field(i, field.put());
    BString name;
    ovixFieldType type{};
    LONG length = 0;
    VARIANT_BOOL nullable = VARIANT_FALSE;
    field->get_Name(&name);
    field->get_Type(&type);
    field->get_Length(&length);
    field->get_IsNullable(&nullable);
    SCOPED_TRACE(i);
    EXPECT_EQ(Text(name.get()), expected[i].name);
    EXPECT_EQ(type, expected[i].type);
    if (expected[i].length > 0) {
      EXPECT_EQ(length, expected[i].length);
    }
    if (expected[i].type != ovixFieldTypeOID) {
      EXPECT_EQ(nullable, expected[i].nullable);
    }
  }

  std::vector<CatalogRelationship> relationships = gdb_->Relationships();
  ASSERT_EQ(relationships.size(), 1u);
  EXPECT_EQ(relationships[0].name, L"Parcels__ATTACHREL");
  EXPECT_EQ(relationships[0].origin, L"Parcels");
  EXPECT_EQ(relationships[0].destination, L"Parcels__ATTACH");
  EXPECT_EQ(relationships[0].originPrimaryKey, L"OBJECTID");
  EXPECT_EQ(relationships[0].originForeignKey, recordkitlib::c_fnAttachmentTableParentId);
  EXPECT_TRUE(relationships[0].attachment);
  EXPECT_TRUE(relationships[0].composite);
  EXPECT_EQ(relationships[0].forwardLabel, L"attachment");
  EXPECT_EQ(relationships[0].backwardLabel, L"object");
  EXPECT_EQ(relationships[0].cardinality, ovixRelCardinalityOneToMany);
  EXPECT_EQ(relationships[0].notification, ovixRelNotificationNone);

  const AttachmentManager::Positions& bound = Impl(manager_.get()).BoundPositions();
  EXPECT_EQ((std::vector<LONG>{bound.objectId, bound.parentId, bound.contentType, bound.name,
                               bound.size, bound.data, bound.globalId}),
            (std::vector<LONG>{0, 1, 2, 3, 4, 5, -1}));
  EXPECT_EQ(Text(Impl(manager_.get()).InfosOnlySubfields()), InfosOnly());
  VARIANT_BOOL hasGlobalId = VARIANT_TRUE;
  EXPECT_EQ(Ops(manager_.get())->get_HasGlobalID(&hasGlobalId), S_OK);
  EXPECT_EQ(hasGlobalId, VARIANT_FALSE);

  // Storage that exists already: S_FALSE, nothing made, and the manager left unbound.
  EXPECT_EQ(manager_->CreateAttachmentStorage(Parent()), S_FALSE);
  EXPECT_EQ(gdb_->Relationships().size(), 1u);
  auto attachment = NewAttachment(L"text/plain", L"a.txt", Bytes("x").get());
  EXPECT_EQ(Ops(manager_.get())->AddAttachment(parcelA_, attachment.get(), nullptr), E_UNEXPECTED);
}

TEST_F(AttachmentManagerTest, CreateStorageRefusalsCreateNothing) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    HRESULT expected;
    std::wstring message;
  };
  const std::vector<Case> cases = {
      {"not a geodatabase", [this] { gdb_->geodatabase = false; }, E_INVALIDARG,
       L"Attachment storage is only supported for geodatabases."},
      {"release without attachments", [this] { gdb_->attachmentsSupported = false; },
       GDB_E_ATTACHMENTS_UNSUPPORTED, L""},
      {"no object ID", [this] { parent_->hasOid = false; }, E_INVALIDARG,
       L"Table doesn't have an object id field."},
      {"another user's table",
       [this] {
         gdb_->connectedUser = L"bob";
         parent_->qualifiedName = L"alice.Parcels";
       },
       GDB_E_NOT_OWNER, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.setUp();
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(manager_->CreateAttachmentStorage(Parent()), c.expected);
    if (!c.message.empty()) {
      EXPECT_EQ(TakeDescription(), c.message);
    }
    EXPECT_TRUE(gdb_->Relationships().empty());
    EXPECT_FALSE(gdb_->Inner().Database().HasTable(L"Parcels__ATTACH"));
  }
  EXPECT_EQ(manager_->CreateAttachmentStorage(nullptr), E_POINTER);
}

TEST_F(AttachmentManagerTest, CreateStorageTakesTheNewTableAwayWhenALaterStepFails) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    HRESULT expected;
  };
  const std::vector<Case> cases = {
      // The name of the relationship class is taken: the catalog refuses it.
      {"relationship class refused",
       [this] { gdb_->Record(Link(L"Parcels__ATTACHREL", L"Parcels", false)); }, E_FAIL},
      {"no catalog", [this] { gdb_->hasCatalog = false; }, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.setUp();
    EXPECT_EQ(manager_->CreateAttachmentStorage(Parent()), c.expected);
    EXPECT_FALSE(gdb_->Inner().Database().HasTable(L"Parcels__ATTACH"));
    VARIANT_BOOL has = VARIANT_TRUE;
    EXPECT_EQ(manager_->HasAttachmentStorage(Parent(), &has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);
    EXPECT_EQ(Impl(manager_.get()).BoundPositions().data, -1);
  }
}

TEST_F(AttachmentManagerTest,
       InitBindsOnlyThroughAnAttachmentRelationshipAndKeepsNoReferenceToItsTable) {
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(manager_->Init(Parent()), E_INVALIDARG);
  EXPECT_EQ(TakeDescription(), L"The table doesn't have attachment storage setup.");
  auto attachment = NewAttachment(L"text/plain", L"a.txt", Bytes("x").get());
  EXPECT_EQ(Ops(manager_.get())->AddAttachment(parcelA_, attachment.get(), nullptr), E_UNEXPECTED);
  EXPECT_EQ(manager_->Init(nullptr), E_INVALIDARG);

  // A table with the attachment columns (of other types, with two global-ID fields) linked first by
  // a plain relationship class, then by an attachment relationship class.
  auto fields = Make<IFieldsEdit>(CLSID_Fields);
  const std::vector<std::pair<std::wstring, ovixFieldType>> columns = {
      {L"OID", ovixFieldTypeOID},
      {recordkitlib::c_fnAttachmentTableParentId, ovixFieldTypeInteger},
      {L"GID_ONE", ovixFieldTypeGlobalID},
      {recordkitlib::c_fnAttachmentTableContentType, ovixFieldTypeInteger},
      {recordkitlib::c_fnAttachmentTableName, ovixFieldTypeString},
      {L"GID_TWO", ovixFieldTypeGlobalID},
      {recordkitlib::c_fnAttachmentTableSize, ovixFieldTypeString},
      {recordkitlib::c_fnAttachmentTableData, ovixFieldTypeString},
  };
  for (const auto& [name, type] : columns) {
    auto field = Make<IFieldEdit>(CLSID_Field);
    field->put_Name(BString(name.c_str()));
    field->put_Type(type);
    fields->AddField(field.get());
  }
  ComPtr<ITable> files;
  ASSERT_EQ(gdb_->CreateTable(BString(L"Files"), QueryAs<IFields>(fields.get()).get(), nullptr,
                              nullptr, nullptr, files.put()),
            S_OK);
  ASSERT_TRUE(gdb_->Record(Link(L"ParcelFiles", L"Files", false)));
  EXPECT_EQ(manager_->Init(Parent()), E_INVALIDARG);
  // An attachment relationship class that links through another column is no attachment storage.
  CatalogRelationship otherKey = Link(L"ParcelFilesByOid", L"Files", true);
  otherKey.originForeignKey = L"OID";
  ASSERT_TRUE(gdb_->Record(otherKey));
  EXPECT_EQ(manager_->Init(Parent()), E_INVALIDARG);

  ASSERT_TRUE(gdb_->Record(Link(L"ParcelFilesAtt", L"Files", true)));
  // Another attachment table behind a later relationship class: the first one found is bound.
  auto roads = gdb_->CreateClassTable(L"Roads", {{L"NAME", ColumnType::Text}});
  ASSERT_EQ(NewManager()->CreateAttachmentStorage(static_cast<ITable*>(roads.get())), S_OK);
  ASSERT_TRUE(gdb_->Record(Link(L"ParcelRoadFiles", L"Roads__ATTACH", true)));
  parent_->AddRef();
  ULONG before = parent_->Release();
  ASSERT_EQ(manager_->Init(Parent()), S_OK);
  parent_->AddRef();
  EXPECT_EQ(parent_->Release(), before);
  const AttachmentManager::Positions& bound = Impl(manager_.get()).BoundPositions();
  EXPECT_EQ((std::vector<LONG>{bound.objectId, bound.parentId, bound.globalId, bound.contentType,
                               bound.name, bound.size, bound.data}),
            (std::vector<LONG>{0, 1, 2, 3, 4, 6, 7}));
  VARIANT_BOOL hasGlobalId = VARIANT_FALSE;
  EXPECT_EQ(Ops(manager_.get())->get_HasGlobalID(&hasGlobalId), S_OK);
  EXPECT_EQ(hasGlobalId, VARIANT_TRUE);
  EXPECT_EQ(Text(Impl(manager_.get()).InfosOnlySubfields()),
            std::wstring(recordkitlib::c_fnAttachmentTableContentType) + L"," +
                recordkitlib::c_fnAttachmentTableName + L",OID," +
                recordkitlib::c_fnAttachmentTableParentId + L"," +
                recordkitlib::c_fnAttachmentTableSize);
}

TEST_F(AttachmentManagerTest, DeleteStorageRemovesTheTableAndItsRelationshipClass) {
  EXPECT_EQ(manager_->DeleteAttachmentStorage(Parent()), S_FALSE);
  CreateStorage();
  EXPECT_EQ(NewManager()->DeleteAttachmentStorage(Parent()), E_UNEXPECTED);
  // A manager bound to the parcels' storage deletes no other table's, nor its own for that table.
  auto roads = gdb_->CreateClassTable(L"Roads", {{L"NAME", ColumnType::Text}});
  ASSERT_EQ(NewManager()->CreateAttachmentStorage(static_cast<ITable*>(roads.get())), S_OK);
  EXPECT_EQ(manager_->DeleteAttachmentStorage(static_cast<ITable*>(roads.get())), E_UNEXPECTED);
  EXPECT_TRUE(gdb_->Inner().Database().HasTable(L"Parcels__ATTACH"));
  EXPECT_TRUE(gdb_->Inner().Database().HasTable(L"Roads__ATTACH"));
  EXPECT_EQ(gdb_->Relationships().size(), 2u);

  // The same ownership answer refuses the deletion as refuses the creation; the owner may delete.
  parent_->qualifiedName = L"alice.Parcels";
  gdb_->connectedUser = L"bob";
  EXPECT_EQ(manager_->DeleteAttachmentStorage(Parent()), GDB_E_NOT_OWNER);
  EXPECT_TRUE(gdb_->Inner().Database().HasTable(L"Parcels__ATTACH"));
  gdb_->connectedUser = L"ALICE";
  EXPECT_EQ(manager_->DeleteAttachmentStorage(Parent()), S_OK);
  EXPECT_FALSE(gdb_->Inner().Database().HasTable(L"Parcels__ATTACH"));
  for (const CatalogRelationship& relationship : gdb_->Relationships()) {
    EXPECT_NE(relationship.name, L"Parcels__ATTACHREL");
  }
  VARIANT_BOOL has = VARIANT_TRUE;
  EXPECT_EQ(manager_->HasAttachmentStorage(Parent(), &has), S_OK);
  EXPECT_EQ(has, VARIANT_FALSE);
  // Storage can be set up again after it was deleted.
  parent_->qualifiedName.clear();
  EXPECT_EQ(NewManager()->CreateAttachmentStorage(Parent()), S_OK);
}

TEST_F(AttachmentManagerTest, OwnershipAndTheRootFolderPathThatStorageCreationReliesOn) {
  struct Case {
    const wchar_t* user;
    const wchar_t* dataset;
    HRESULT expected;
  };
  const Case cases[] = {
      {L"", L"alice.Parcels", S_OK},  // a store without users
      {L"alice", L"Parcels", S_OK},   // unqualified: the connected user's
      {L"ALICE", L"alice.Parcels", S_OK},     {L"bob", L"alice.Parcels", S_FALSE},
      {L"alice", L"gis.alice.Parcels", S_OK}, {L"bob", L"gis.alice.Parcels", S_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dataset);
    gdb_->connectedUser = c.user;
    EXPECT_EQ(
        recordkitlib::RecordkitUtil::UserIsOwner(static_cast<IWorkspace*>(gdb_.get()), c.dataset),
        c.expected);
  }
  EXPECT_EQ(recordkitlib::RecordkitUtil::UserIsOwner(nullptr, L"Parcels"), E_POINTER);

  BString path;
  EXPECT_EQ(
      geostore::GdbCatalogUtil::GetRootFolderPath(static_cast<IWorkspace*>(gdb_.get()), &path),
      S_OK);
  EXPECT_EQ(Text(path.get()), L"\\");
  gdb_->hasCatalog = false;  // a workspace that keeps its schema elsewhere
  EXPECT_EQ(
      geostore::GdbCatalogUtil::GetRootFolderPath(static_cast<IWorkspace*>(gdb_.get()), &path),
      S_OK);
  EXPECT_EQ(Text(path.get()), L"");
}

// ---------------------------------------------------------------- operations

TEST_F(AttachmentManagerTest, AddStoresTheAttachmentLinkedToItsParent) {
  CreateStorage();
  LONG id = 99;
  auto attachment =
      NewAttachment(L"image/png", L"plan.png", Bytes(std::string("\x89PNG\0data", 9)).get());
  ASSERT_EQ(Ops(manager_.get())->AddAttachment(parcelB_, attachment.get(), &id), S_OK);
  EXPECT_GT(id, 0);
  EXPECT_EQ(Stored(id), (StoredAttachment{L"image/png", L"plan.png",
                                          std::string("\x89PNG\0data", 9), parcelB_, 9}));
  EXPECT_EQ(Ops(manager_.get())->AddAttachment(parcelA_, attachment.get(), nullptr), S_OK);
  EXPECT_EQ(AttachmentRows(), 2);
}

TEST_F(AttachmentManagerTest, AddRefusalsLeaveNoAttachmentRow) {
  CreateStorage();
  struct Case {
    const char* what;
    LONG parent;
    ComPtr<IAttachment> attachment;
    HRESULT expected;
    std::wstring message;
  };
  const std::wstring missing =
      L"Missing mandatory field in attachment (contentType, name, data are mandatory)";
  ComPtr<IMemoryBlobStream> huge = ComPtr<IMemoryBlobStream>::Adopt(new HugeStream());
  std::vector<Case> cases = {
      {"empty name", parcelA_, NewAttachment(L"text/plain", L"", Bytes("x").get()), E_INVALIDARG,
       missing},
      {"empty content type", parcelA_, NewAttachment(L"", L"a.txt", Bytes("x").get()), E_INVALIDARG,
       missing},
      {"no data", parcelA_, NewAttachment(L"text/plain", L"a.txt", nullptr), E_INVALIDARG, missing},
      {"no parent row", 4711, NewAttachment(L"text/plain", L"a.txt", Bytes("x").get()), E_FAIL,
       L""},
      {"2 GiB of data", parcelA_,
       ComPtr<IAttachment>::Adopt(new GivenAttachment(-1, -1, huge.get())), E_INVALIDARG,
       L"Attachment data of 2 GiB or more cannot be stored."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetErrorInfo(0, nullptr);
    LONG id = 99;
    EXPECT_EQ(Ops(manager_.get())->AddAttachment(c.parent, c.attachment.get(), &id), c.expected);
    EXPECT_EQ(id, -1);
    if (!c.message.empty()) {
      EXPECT_EQ(TakeDescription(), c.message);
    }
    EXPECT_EQ(AttachmentRows(), 0);
  }
  EXPECT_EQ(Ops(manager_.get())->AddAttachment(parcelA_, nullptr, nullptr), E_INVALIDARG);

  // The relationship cannot be made: the row made for it is taken away again.
  gdb_->relationshipFailure = GDB_E_RELATIONSHIP_NOT_STORED;
  SetErrorInfo(0, nullptr);
  auto attachment = NewAttachment(L"text/plain", L"a.txt", Bytes("x").get());
  EXPECT_EQ(Ops(manager_.get())->AddAttachment(parcelA_, attachment.get(), nullptr), E_FAIL);
  EXPECT_EQ(TakeDescription(), L"Unable to associate attachment to object.");
  EXPECT_EQ(AttachmentRows(), 0);
}

TEST_F(AttachmentManagerTest, ReadingByAttachmentIdsGivesEachOnceWithDataUnlessInfosOnlyIsTrue) {
  CreateStorage();
  LONG first = Add(parcelA_, L"one.txt", "first");
  LONG second = Add(parcelB_, L"two.txt", "second!");
  Add(parcelB_, L"three.txt", "third");

  ComPtr<IEnumAttachment> list;
  ASSERT_EQ(Ops(manager_.get())
                ->GetAttachmentsByAttachmentIDs(Ids({second, first, second}).get(), 1, list.put()),
            S_OK);
  EXPECT_EQ(Views(list.get()),
            (std::vector<AttachmentView>{{first, parcelA_, L"one.txt", true, "first", 5},
                                         {second, parcelB_, L"two.txt", true, "second!", 7}}));
  EXPECT_EQ(attachments_->fetched.back(), L"*");

  ASSERT_EQ(Ops(manager_.get())
                ->GetAttachmentsByAttachmentIDs(Ids({second}).get(), VARIANT_TRUE, list.put()),
            S_OK);
  EXPECT_EQ(Views(list.get()),
            (std::vector<AttachmentView>{{second, parcelB_, L"two.txt", false, "", 7}}));
  EXPECT_EQ(attachments_->fetched.back(), InfosOnly());

  EXPECT_EQ(Ops(manager_.get())->GetAttachmentsByAttachmentIDs(nullptr, 0, list.put()), E_POINTER);
  // An unbound manager refuses and leaves no stale pointer in the output.
  IEnumAttachment* stale = reinterpret_cast<IEnumAttachment*>(manager_.get());
  EXPECT_EQ(Ops(NewManager().get())->GetAttachmentsByAttachmentIDs(Ids({1}).get(), 0, &stale),
            E_UNEXPECTED);
  EXPECT_EQ(stale, nullptr);
}

TEST_F(AttachmentManagerTest, ReadingByParentIdsLeavesTheDataOutAndPutsTheQueryDefinitionBack) {
  CreateStorage();
  LONG first = Add(parcelA_, L"one.txt", "first");
  LONG second = Add(parcelB_, L"two.txt", "second!");
  auto own = Make<IQueryDef>(CLSID_QueryDef);
  own->put_SubFields(BString(L"*"));
  attachments_->putref_QueryDef(own.get());

  ComPtr<IEnumAttachment> list;
  ASSERT_EQ(Ops(manager_.get())
                ->GetAttachmentsByParentIDs(Ids({parcelA_, parcelB_}).get(), 1, list.put()),
            S_OK);
  EXPECT_EQ(Views(list.get()),
            (std::vector<AttachmentView>{{first, parcelA_, L"one.txt", false, "", 5},
                                         {second, parcelB_, L"two.txt", false, "", 7}}));
  EXPECT_EQ(attachments_->fetched.back(), InfosOnly());
  ComPtr<IQueryDef> after;
  attachments_->get_QueryDef(after.put());
  EXPECT_EQ(after.get(), own.get());

  attachments_->putref_QueryDef(nullptr);
  ASSERT_EQ(Ops(manager_.get())->GetAttachmentsByParentIDs(Ids({parcelB_}).get(), 0, list.put()),
            S_OK);
  EXPECT_EQ(Views(list.get()),
            (std::vector<AttachmentView>{{second, parcelB_, L"two.txt", true, "second!", 7}}));
  attachments_->get_QueryDef(after.put());
  EXPECT_FALSE(after);

  LONG bare = parent_->Inner().AddRow({std::wstring(L"c")});
  ASSERT_EQ(Ops(manager_.get())->GetAttachmentsByParentIDs(Ids({bare}).get(), 0, list.put()), S_OK);
  EXPECT_TRUE(Views(list.get()).empty());
  EXPECT_EQ(Ops(manager_.get())->GetAttachmentsByParentIDs(Ids({parcelA_}).get(), 0, nullptr),
            E_POINTER);
  IEnumAttachment* stale = reinterpret_cast<IEnumAttachment*>(manager_.get());
  EXPECT_EQ(Ops(NewManager().get())->GetAttachmentsByParentIDs(Ids({1}).get(), 0, &stale),
            E_UNEXPECTED);
  EXPECT_EQ(stale, nullptr);
}

TEST_F(AttachmentManagerTest, UpdateWritesWhatChanged) {
  CreateStorage();
  const StoredAttachment original{L"text/plain", L"notes.txt", "abcde", parcelA_, 5};
  struct Case {
    const char* what;
    const wchar_t* contentType;
    const wchar_t* name;
    const char* data;  // null: none given
    HRESULT expected;
    StoredAttachment after;
  };
  const std::vector<Case> cases = {
      {"nothing given", nullptr, nullptr, nullptr, S_FALSE, original},
      {"a new name only",
       nullptr,
       L"renamed.txt",
       nullptr,
       S_OK,
       {L"text/plain", L"renamed.txt", "abcde", parcelA_, 5}},
      {"the same texts", L"text/plain", L"notes.txt", nullptr, S_OK, original},
      {"new bytes of the same size",
       nullptr,
       nullptr,
       "vwxyz",
       S_OK,
       {L"text/plain", L"notes.txt", "vwxyz", parcelA_, 5}},
      {"data of another size",
       L"text/csv",
       nullptr,
       "a,b",
       S_OK,
       {L"text/csv", L"notes.txt", "a,b", parcelA_, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LONG id = Add(parcelA_, L"notes.txt", "abcde");
    ComPtr<IEnumAttachment> list;
    ASSERT_EQ(Ops(manager_.get())->GetAttachmentsByAttachmentIDs(Ids({id}).get(), 0, list.put()),
              S_OK);
    ComPtr<IAttachment> stored;
    ASSERT_EQ(list->Next(stored.put()), S_OK);
    // The stored attachment with the case's values put in place of its own.
    ComPtr<IAttachment> changed =
        NewAttachment(c.contentType, c.name, c.data ? Bytes(c.data).get() : nullptr);
    auto impl = QueryAs<IAttachmentImpl>(changed.get());
    impl->put_AttachmentID(id);
    impl->put_ParentID(parcelA_);
    size_t reads = attachments_->fetched.size();
    EXPECT_EQ(Ops(manager_.get())->UpdateAttachment(changed.get()), c.expected);
    EXPECT_EQ(Stored(id), c.after);
    // Nothing given: the row is not even read (the one read after it is Stored's).
    if (c.expected == S_FALSE) {
      EXPECT_EQ(attachments_->fetched.size(), reads + 1);
    }
  }
}

TEST_F(AttachmentManagerTest, UpdateRefusals) {
  CreateStorage();
  LONG id = Add(parcelA_, L"notes.txt", "abcde");
  // A row stored without its data, as a damaged table could hold it.
  const LONG empty =
      attachments_->Inner().AddRow({int64_t{parcelA_}, std::wstring(L"text/plain"),
                                    std::wstring(L"empty.txt"), int64_t{0}, SqlValue{}});
  ASSERT_GT(empty, 0);
  struct Case {
    const char* what;
    LONG id;
    LONG parent;
    ComPtr<IMemoryBlobStream> data;
    HRESULT expected;
    std::wstring message;
  };
  const std::vector<Case> cases = {
      {"stored without data", empty, parcelA_, Bytes("new"), E_UNEXPECTED,
       L"Attachment to update is corrupt in database (no data)."},
      {"negative ID", -1, parcelA_, Bytes("new"), E_INVALIDARG, L"Invalid attachmentID."},
      {"no such attachment", 4711, parcelA_, Bytes("new"), E_INVALIDARG,
       L"Unable to find attachment with given attachmentID."},
      {"another parent", id, parcelB_, Bytes("new"), E_INVALIDARG,
       L"Unable to re-assign attachment to a different object."},
      {"2 GiB of data", id, parcelA_, ComPtr<IMemoryBlobStream>::Adopt(new HugeStream()),
       E_INVALIDARG, L"Attachment data of 2 GiB or more cannot be stored."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto attachment = ComPtr<IAttachment>::Adopt(new GivenAttachment(c.id, c.parent, c.data.get()));
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Ops(manager_.get())->UpdateAttachment(attachment.get()), c.expected);
    EXPECT_EQ(TakeDescription(), c.message);
    EXPECT_EQ(Stored(id), (StoredAttachment{L"text/plain", L"notes.txt", "abcde", parcelA_, 5}));
  }
  EXPECT_EQ(Stored(empty), (StoredAttachment{L"text/plain", L"empty.txt", "", parcelA_, 0}));
  EXPECT_EQ(Ops(manager_.get())->UpdateAttachment(nullptr), E_POINTER);
}

TEST_F(AttachmentManagerTest, DeletingOneOrAllOfAParentsAttachments) {
  CreateStorage();
  LONG first = Add(parcelA_, L"one.txt", "1");
  Add(parcelA_, L"two.txt", "22");
  LONG other = Add(parcelB_, L"three.txt", "333");

  EXPECT_EQ(Ops(manager_.get())->DeleteAttachment(other), S_OK);
  EXPECT_EQ(AttachmentRows(), 2);
  EXPECT_EQ(Ops(manager_.get())->DeleteAttachment(other), E_FAIL);

  EXPECT_EQ(Ops(manager_.get())->DeleteAttachmentsForParent(parcelB_), S_OK);
  EXPECT_EQ(attachments_->deleteSetCalls, 0);
  Add(parcelB_, L"kept.txt", "4");
  EXPECT_EQ(Ops(manager_.get())->DeleteAttachmentsForParent(parcelA_), S_OK);
  EXPECT_EQ(attachments_->deleteSetCalls, 1);
  EXPECT_EQ(attachments_->rowsDeletedBySet, 2);
  EXPECT_EQ(attachments_->fetched.back(), InfosOnly());
  ComPtr<IQueryDef> after;
  attachments_->get_QueryDef(after.put());
  EXPECT_FALSE(after);  // the table's own (none) is back
  EXPECT_EQ(AttachmentRows(), 1);
  EXPECT_EQ(Stored(first).name, L"");
  EXPECT_EQ(Ops(manager_.get())->DeleteAttachmentsForParent(4711), E_FAIL);

  // The set's first member is not a row: nothing is deleted.
  gdb_->relatedAhead.push_back(Make<IUnknown>(CLSID_LongArray));
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(Ops(manager_.get())->DeleteAttachmentsForParent(parcelB_), E_UNEXPECTED);
  EXPECT_EQ(TakeDescription(), L"Related object isn't a row.");
  EXPECT_EQ(AttachmentRows(), 1);
  EXPECT_EQ(attachments_->deleteSetCalls, 1);

  auto unbound = Ops(NewManager().get());
  EXPECT_EQ(unbound->DeleteAttachment(1), E_UNEXPECTED);
  EXPECT_EQ(unbound->DeleteAttachmentsForParent(parcelA_), E_UNEXPECTED);
  EXPECT_EQ(unbound->get_HasGlobalID(nullptr), E_POINTER);
}

}  // namespace

}  // namespace recordkit
