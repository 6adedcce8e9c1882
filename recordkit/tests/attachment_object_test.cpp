// The attachment value object filled from rows of an SQLite table double, and the enumerator that
// the attachment manager hands its attachments out through.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <interfaces/framework/class_id.h>
#include <interfaces/geodatabase/attachments.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/rows.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <test_support/debug_capture.h>
#include <test_support/sqlite_table.h>
#include <test_support/sqlite_workspace.h>

#include "attachments/attachment.h"
#include "attachments/attachment_enumerator.h"
#include "error_test_support.h"
#include "recordkit_library.h"

namespace recordkit {

namespace {

using test_support::ColumnType;
using test_support::SqlRow;
using test_support::SqlValue;

constexpr SqlValue kNull = std::monostate{};

// The value positions of the attachment table double: the object ID first, then its columns.
enum Position : LONG { kOid = 0, kContentType, kName, kData, kParent, kGlobalId, kSize };

// The current reference count of an object, read through AddRef and Release.
ULONG Refs(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

std::wstring Text(BSTR text) { return text ? std::wstring(text) : std::wstring(); }
std::string ToNarrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A memory blob stream that only tells its size, and can refuse to be queried with a failure code;
// its reference count shows what its holders took and gave back.
class SizedBlob final : public IMemoryBlobStream {
 public:
  explicit SizedBlob(ULONG size, HRESULT queryFailure = S_OK)
      : size_(size), queryFailure_(queryFailure) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (FAILED(queryFailure_) && riid != IID_IUnknown) return queryFailure_;
    if (riid != IID_IUnknown && riid != IID_IMemoryBlobStream) return E_NOINTERFACE;
    *object = static_cast<IMemoryBlobStream*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT get_Size(ULONG* size) override { return *size = size_, S_OK; }
  HRESULT put_Size(ULONG) override { return E_NOTIMPL; }
  HRESULT AttachToMemory(BYTE*, ULONG, BOOL) override { return E_NOTIMPL; }
  HRESULT get_Memory(BYTE**, ULONG*) override { return E_NOTIMPL; }
  HRESULT ImportFromMemory(const BYTE*, ULONG) override { return E_NOTIMPL; }
  ULONG refs() const { return refs_; }

 private:
  ULONG refs_ = 1;
  ULONG size_;
  HRESULT queryFailure_;
};

// A row of the SQLite table whose data value is an object (SQLite keeps no objects): every other
// call goes to the table's row.
class RowWithData final : public IRow {
 public:
  RowWithData(IRow* row, IUnknown* data) : row_(row), data_(data) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IRowBuffer && riid != IID_IRow) return E_NOINTERFACE;
    *object = static_cast<IRow*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT get_Value(LONG index, VARIANT* value) override {
    if (index != kData) return row_->get_Value(index, value);
    VariantClear(value);
    value->vt = VT_UNKNOWN;
    value->punkVal = data_;
    if (data_) data_->AddRef();
    return S_OK;
  }
  HRESULT put_Value(LONG index, VARIANT value) override { return row_->put_Value(index, value); }
  HRESULT get_Fields(IFields** fields) override { return row_->get_Fields(fields); }
  HRESULT get_HasOID(VARIANT_BOOL* hasOID) override { return row_->get_HasOID(hasOID); }
  HRESULT get_OID(LONG* oid) override { return row_->get_OID(oid); }
  HRESULT get_Table(ITable** table) override { return row_->get_Table(table); }
  HRESULT Store() override { return row_->Store(); }
  HRESULT Delete() override { return row_->Delete(); }

 private:
  ULONG refs_ = 1;
  ComPtr<IRow> row_;
  IUnknown* data_;
};

// What an attachment answers, in one line per value, for comparisons.
struct Values {
  LONG id = 0, parent = 0, size = 0;
  std::wstring name, contentType, globalId;
  HRESULT globalIdResult = S_OK;
  bool hasData = false;
  bool operator==(const Values&) const = default;
};

void PrintTo(const Values& v, std::ostream* out) {
  *out << "{id " << v.id << ", parent " << v.parent << ", size " << v.size << ", name \""
       << ToNarrow(v.name) << "\", type \"" << ToNarrow(v.contentType) << "\", global ID \""
       << ToNarrow(v.globalId) << "\" (" << std::hex << v.globalIdResult << std::dec << "), "
       << (v.hasData ? "data" : "no data") << "}";
}

Values Read(IAttachment* attachment) {
  Values v;
  attachment->get_AttachmentID(&v.id);
  attachment->get_ParentID(&v.parent);
  attachment->get_Size(&v.size);
  BString text;
  attachment->get_Name(&text);
  v.name = Text(text);
  attachment->get_ContentType(&text);
  v.contentType = Text(text);
  v.globalIdResult = attachment->get_GlobalID(&text);
  v.globalId = Text(text);
  ComPtr<IMemoryBlobStream> data;
  attachment->get_Data(data.put());
  v.hasData = static_cast<bool>(data);
  SetErrorInfo(0, nullptr);
  return v;
}

const Values kReset{-1, -1, 0, L"", L"", L"", GDB_E_NO_GLOBAL_ID, false};

class AttachmentObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetErrorInfo(0, nullptr);
    ASSERT_EQ(library_.registered(), S_OK);
    workspace_ = test_support::SqliteWorkspace::Create();
    table_ = workspace_->CreateTable(L"PARCELS__ATTACH", L"ATTACHMENTID",
                                     {{L"CONTENT_TYPE", ColumnType::Text},
                                      {L"ATT_NAME", ColumnType::Text},
                                      {L"DATA", ColumnType::Text},
                                      {L"REL_OBJECTID", ColumnType::Integer},
                                      {L"GLOBALID", ColumnType::Text},
                                      {L"DATA_SIZE", ColumnType::Integer}});
    ASSERT_TRUE(table_);
  }

  static ComPtr<IAttachment> NewAttachment() {
    ComPtr<IAttachment> attachment;
    EXPECT_EQ(framework::HandOutNew(new Attachment(nullptr), attachment.put()), S_OK);
    return attachment;
  }

  // A stored row of the table with these values, read back as the table's row object.
  ComPtr<IRow> Row(SqlValue contentType, SqlValue name, SqlValue parent, SqlValue globalId,
                   SqlValue size) {
    LONG oid = table_->AddRow({contentType, name, kNull, parent, globalId, size});
    EXPECT_GT(oid, 0);
    ComPtr<IRow> row;
    EXPECT_EQ(static_cast<ITable*>(table_.get())->GetRow(oid, row.put()), S_OK);
    return row;
  }
  ComPtr<IRow> GoodRow() {
    return Row(std::wstring(L"image/png"), std::wstring(L"site.png"), int64_t{12},
               std::wstring(L"{0A1B}"), int64_t{345});
  }

  static HRESULT Init(IAttachment* attachment, IRow* row, LONG globalIdPosition = kGlobalId) {
    return QueryAs<IAttachmentImpl>(attachment)
        ->Init(row, kContentType, kName, kData, kParent, kOid, globalIdPosition, kSize);
  }

  // The description and interface of the error information on the thread, taken.
  static std::pair<std::wstring, IID> TakeError(std::wstring* source = nullptr) {
    ComPtr<IErrorInfo> error = TakeThreadError();
    if (!error) return {L"<none>", GUID_NULL};
    BString description, errorSource;
    IID iid = GUID_NULL;
    error->GetDescription(&description);
    error->GetSource(&errorSource);
    error->GetGUID(&iid);
    if (source) *source = Text(errorSource);
    return {Text(description), iid};
  }

  RegisteredRecordkit library_;
  ComPtr<test_support::SqliteWorkspace> workspace_;
  ComPtr<test_support::SqliteTable> table_;
};

TEST_F(AttachmentObjectTest, InitTakesEachValueFromItsPositionAndStartsAfresh) {
  ComPtr<IAttachment> attachment = NewAttachment();
  EXPECT_EQ(Read(attachment.get()), kReset);
  EXPECT_EQ(QueryAs<IAttachmentImpl>(attachment.get())->Init(nullptr, 1, 2, 3, 4, 0, 5, 6),
            E_POINTER);

  ComPtr<IRow> row = GoodRow();
  LONG oid = 0;
  row->get_OID(&oid);
  ASSERT_EQ(Init(attachment.get(), row.get()), S_OK);
  EXPECT_EQ(Read(attachment.get()),
            (Values{oid, 12, 345, L"site.png", L"image/png", L"{0A1B}", S_OK, false}));

  // A table without a global ID: the value is not read, and asking for it is a chained error.
  ComPtr<IRow> other = Row(std::wstring(L"text/plain"), std::wstring(L"notes.txt"), int64_t{3},
                           std::wstring(L"{FF}"), kNull);
  LONG otherOid = 0;
  other->get_OID(&otherOid);
  ASSERT_EQ(Init(attachment.get(), other.get(), -1), S_OK);
  EXPECT_EQ(Read(attachment.get()),
            (Values{otherOid, 3, 0, L"notes.txt", L"text/plain", L"", GDB_E_NO_GLOBAL_ID, false}));
  BString globalId(L"left over");
  EXPECT_EQ(attachment->get_GlobalID(&globalId), GDB_E_NO_GLOBAL_ID);
  EXPECT_EQ(globalId.get(), nullptr);
  std::vector<RecordView> records = ReadRecords(TakeThreadError().get());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].code, GDB_E_NO_GLOBAL_ID);
  EXPECT_EQ(records[0].iid, IID_IWorkspace);

  // What the setters change, and the class the object reports.
  ASSERT_EQ(attachment->put_Name(BString(L"renamed.txt")), S_OK);
  ASSERT_EQ(attachment->put_ContentType(BString(L"text/csv")), S_OK);
  auto impl = QueryAs<IAttachmentImpl>(attachment.get());
  impl->put_AttachmentID(40);
  impl->put_ParentID(41);
  impl->put_Size(42);
  EXPECT_EQ(Read(attachment.get()),
            (Values{40, 41, 42, L"renamed.txt", L"text/csv", L"", GDB_E_NO_GLOBAL_ID, false}));
  CLSID clsid = GUID_NULL;
  ASSERT_EQ(QueryAs<IClassID>(attachment.get())->GetCLSID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_Attachment);

  for (HRESULT hr : {attachment->get_AttachmentID(nullptr), attachment->get_ParentID(nullptr),
                     attachment->get_Size(nullptr), attachment->get_Name(nullptr),
                     attachment->get_ContentType(nullptr), attachment->get_GlobalID(nullptr),
                     attachment->get_Data(nullptr)}) {
    EXPECT_EQ(hr, E_POINTER);
  }
}

TEST_F(AttachmentObjectTest,
       RowsWithoutAMandatoryValueOrWithAnOversizedSizeAreRefusedAndLeaveItReset) {
  const std::wstring kTooLarge = L"Attachment data larger than 2 GiB cannot be held.";
  const std::wstring kMissing = L"Invalid row. Missing a mandatory value.";
  struct Case {
    const char* what;
    SqlValue contentType, name, parent, size;
    HRESULT expected;
    std::wstring message;
  };
  const std::wstring type = L"image/png", name = L"a.png";
  const Case cases[] = {
      {"null content type", kNull, name, int64_t{1}, int64_t{1}, E_UNEXPECTED, kMissing},
      {"null name", type, kNull, int64_t{1}, int64_t{1}, E_UNEXPECTED, kMissing},
      {"null parent", type, name, kNull, int64_t{1}, E_UNEXPECTED, kMissing},
      {"parent as text", type, name, std::wstring(L"x"), int64_t{1}, E_UNEXPECTED, kMissing},
      {"parent as a fraction", type, name, 1.5, int64_t{1}, E_UNEXPECTED, kMissing},
      // SQLite answers integers beyond 32 bits as reals: 2 GiB and more must not wrap round.
      {"size of 2 GiB", type, name, int64_t{1}, int64_t{INT32_MAX} + 1, DISP_E_OVERFLOW, kTooLarge},
      {"size of 4 GiB + 5", type, name, int64_t{1}, int64_t{0x100000005}, DISP_E_OVERFLOW,
       kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IAttachment> attachment = NewAttachment();
    ASSERT_EQ(Init(attachment.get(), GoodRow().get()), S_OK);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Init(attachment.get(),
                   Row(c.contentType, c.name, c.parent, std::wstring(L"{G}"), c.size).get()),
              c.expected);
    std::wstring source;
    EXPECT_EQ(TakeError(&source), std::make_pair(c.message, IID_IAttachmentImpl));
    EXPECT_EQ(source, L"\"ovix.Attachment\"");
    EXPECT_EQ(Read(attachment.get()), kReset);
  }

  // The largest size that fits is taken as it is; a row without a size gives 0.
  ComPtr<IAttachment> attachment = NewAttachment();
  for (auto [size, expected] :
       {std::pair{SqlValue{int64_t{INT32_MAX}}, LONG{INT32_MAX}}, std::pair{kNull, LONG{0}}}) {
    ASSERT_EQ(Init(attachment.get(), Row(type, name, int64_t{1}, kNull, size).get()), S_OK);
    EXPECT_EQ(Read(attachment.get()).size, expected);
  }
}

TEST_F(AttachmentObjectTest, DataIsTheRowsStreamWhenItIsOneAndNeverMoreThan2GiB) {
  ComPtr<IMemoryBlobStream> stream = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
  ASSERT_TRUE(stream);
  ComPtr<IRow> row = GoodRow();
  ComPtr<IAttachment> attachment = NewAttachment();
  {
    RowWithData withStream(row.get(), stream.get());
    ASSERT_EQ(Init(attachment.get(), &withStream), S_OK);
    ComPtr<IMemoryBlobStream> held;
    ASSERT_EQ(attachment->get_Data(held.put()), S_OK);
    EXPECT_EQ(held.get(), stream.get());
  }

  // Objects that are not streams leave no data; a query that fails otherwise than with "no such
  // interface" is written to the debug output.
  SizedBlob refusing(10, E_FAIL);
  ComPtr<IUnknown> notAStream = Create<IUnknown>(CLSID_AttachmentInfo);
  ASSERT_TRUE(notAStream);
  struct Case {
    IUnknown* data;
    bool reported;
  };
  for (Case c : {Case{nullptr, false}, Case{notAStream.get(), false}, Case{&refusing, true}}) {
    test_support::DebugCapture debug;
    RowWithData withData(row.get(), c.data);
    ASSERT_EQ(Init(attachment.get(), &withData), S_OK);
    EXPECT_FALSE(Read(attachment.get()).hasData);
    bool reported = false;
    for (const std::wstring& line : debug.lines())
      reported = reported || line.find(L"QueryInterface on") == 0;
    EXPECT_EQ(reported, c.reported);
  }
  EXPECT_EQ(refusing.refs(), 1u);

  // Content of 2 GiB and more is refused, from a row and when handed over; up to that it is held.
  SizedBlob huge(0x80000000u), largest(INT32_MAX);
  {
    RowWithData withHuge(row.get(), &huge);
    EXPECT_EQ(Init(attachment.get(), &withHuge), DISP_E_OVERFLOW);
    EXPECT_EQ(TakeError().first, L"Attachment data larger than 2 GiB cannot be held.");
    EXPECT_EQ(Read(attachment.get()), kReset);
  }
  ASSERT_EQ(attachment->putref_Data(&largest), S_OK);
  EXPECT_EQ(attachment->putref_Data(&huge), DISP_E_OVERFLOW);
  EXPECT_EQ(TakeError(),
            std::make_pair(std::wstring(L"Attachment data larger than 2 GiB cannot be held."),
                           IID_IAttachment));
  ComPtr<IMemoryBlobStream> held;
  attachment->get_Data(held.put());
  EXPECT_EQ(held.get(), static_cast<IMemoryBlobStream*>(&largest));
  held.reset();
  EXPECT_EQ(huge.refs(), 1u);
  // The blobs live on this frame: the attachment gives its reference back before they go.
  ASSERT_EQ(attachment->putref_Data(nullptr), S_OK);
  EXPECT_EQ(largest.refs(), 1u);
}

TEST_F(AttachmentObjectTest, PutrefDataHoldsOneReferenceToTheStreamGiven) {
  SizedBlob first(4), second(8);
  ComPtr<IAttachment> attachment = NewAttachment();
  ASSERT_EQ(attachment->putref_Data(&first), S_OK);
  EXPECT_EQ(first.refs(), 2u);
  ASSERT_EQ(attachment->putref_Data(&first), S_OK);
  EXPECT_EQ(first.refs(), 2u);
  ASSERT_EQ(attachment->putref_Data(&second), S_OK);
  EXPECT_EQ(first.refs(), 1u);
  EXPECT_EQ(second.refs(), 2u);
  ASSERT_EQ(attachment->putref_Data(nullptr), S_OK);
  EXPECT_EQ(second.refs(), 1u);
  EXPECT_FALSE(Read(attachment.get()).hasData);

  ASSERT_EQ(attachment->putref_Data(&first), S_OK);
  attachment.reset();
  EXPECT_EQ(first.refs(), 1u);
}

TEST_F(AttachmentObjectTest, EnumeratorHandsOutItsAttachmentsInOrderAndHoldsThemUntilItGoes) {
  std::vector<ComPtr<IAttachment>> attachments;
  framework::BaseArray<IAttachment*> items;
  for (LONG id : {5, 3, 9}) {
    attachments.push_back(NewAttachment());
    QueryAs<IAttachmentImpl>(attachments.back().get())->put_AttachmentID(id);
    ASSERT_EQ(items.Insert(attachments.back().get()), 1);
  }
  ComPtr<IEnumAttachment> enumerator;
  ASSERT_EQ(AttachmentEnumerator::Create(items, enumerator.put()), S_OK);
  // The list it was filled from may go: the enumerator keeps its own copy and references.
  items.SetReserved(0, true);
  for (const auto& attachment : attachments) EXPECT_EQ(Refs(attachment.get()), 2u);

  auto walk = [&] {
    std::vector<LONG> ids;
    ComPtr<IAttachment> next;
    HRESULT hr = S_OK;
    while ((hr = enumerator->Next(next.put())) == S_OK) {
      LONG id = 0;
      next->get_AttachmentID(&id);
      ids.push_back(id);
    }
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_FALSE(next);
    return ids;
  };
  EXPECT_EQ(walk(), (std::vector<LONG>{5, 3, 9}));
  IAttachment* past = attachments[0].get();
  EXPECT_EQ(enumerator->Next(&past), S_FALSE);
  EXPECT_EQ(past, nullptr);
  EXPECT_EQ(enumerator->Reset(), S_OK);
  EXPECT_EQ(walk(), (std::vector<LONG>{5, 3, 9}));
  EXPECT_EQ(enumerator->Next(nullptr), E_POINTER);
  for (const auto& attachment : attachments) EXPECT_EQ(Refs(attachment.get()), 2u);

  ComPtr<IUnknown> identity;
  ASSERT_EQ(enumerator->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
  EXPECT_EQ(QueryAs<IEnumAttachment>(identity.get()).get(), enumerator.get());
  identity.reset();
  enumerator.reset();
  for (const auto& attachment : attachments) EXPECT_EQ(Refs(attachment.get()), 1u);

  // An empty enumerator is at its end from the start.
  framework::BaseArray<IAttachment*> none;
  ASSERT_EQ(AttachmentEnumerator::Create(none, enumerator.put()), S_OK);
  EXPECT_EQ(walk(), std::vector<LONG>{});
  EXPECT_EQ(AttachmentEnumerator::Create(none, nullptr), E_POINTER);
}

}  // namespace

}  // namespace recordkit
