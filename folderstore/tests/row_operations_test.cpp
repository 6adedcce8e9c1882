// The row operations of a table file: loading a row into a scan context, reading it through a
// field map, inserting rows under assigned or given object IDs with their index values, and the
// undo of the record writes when a record file or the index manager refuses the row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <ids/geodatabase/indexes.h>
#include <interfaces/geodatabase/indexes.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geometry/geometry.h>
#include <platform/guid.h>

#include "row_geometry.h"
#include "row_io.h"
#include "definitions_index_manager.h"
#include "scan_run.h"
#include "table_schema.h"
#include "value_slots.h"

namespace folderstore {
namespace {

// A value as the index tests compare it: "null", the text of a number or text, "envelope(x0 y0
// x1 y1)" for an envelope, "object" for another object.
std::string Describe(const VARIANT& value) {
  if (value.vt == VT_NULL || value.vt == VT_EMPTY) return "null";
  if (value.vt == VT_UNKNOWN) {
    ComPtr<IEnvelope> envelope;
    if (value.punkVal &&
        SUCCEEDED(value.punkVal->QueryInterface(IID_IEnvelope, envelope.put_void()))) {
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      envelope->QueryCoords(&x0, &y0, &x1, &y1);
      std::ostringstream text;
      text << "envelope(" << x0 << ' ' << y0 << ' ' << x1 << ' ' << y1 << ')';
      return text.str();
    }
    return "object";
  }
  VARIANT text;
  VariantInit(&text);
  if (FAILED(VariantChangeType(&text, const_cast<VARIANT*>(&value), 0, VT_BSTR))) return "?";
  std::wstring wide(text.bstrVal, SysStringLen(text.bstrVal));
  VariantClear(&text);
  return std::string(wide.begin(), wide.end());
}

// An index manager with an index on the fields in `indexed`, which records what the table hands it
// ("field=value") and answers the row's index insert, update and delete with the results set. It
// keeps an empty index set and answers nothing else.
class RecordingIndexManager : public IndexManagerSeam {
 public:
  RecordingIndexManager() : definitions_(test_support::CreateObject<IIndexesEdit>(CLSID_Indexes)) {}

  HRESULT GetIndexes(IIndexes** indexes) override {
    if (!definitions_) return E_UNEXPECTED;
    return definitions_->QueryInterface(IID_IIndexes, reinterpret_cast<void**>(indexes));
  }
  HRESULT AddIndex(IIndex*) override { return E_NOTIMPL; }
  HRESULT DeleteIndex(IIndex*) override { return E_NOTIMPL; }
  HRESULT FieldAdded(IField*) override { return S_OK; }
  HRESULT FieldDeleted(const wchar_t*) override { return S_OK; }
  HRESULT SetLoadOnlyMode(bool) override { return S_OK; }
  HRESULT TruncateIndexes() override { return S_OK; }
  HRESULT CloseIndexes() override { return S_OK; }
  HRESULT RefreshIndexCaches() override { return S_OK; }
  bool IndexesNeedUpgrade() override { return false; }
  HRESULT RebuildIndexes() override { return S_OK; }
  HRESULT UpgradeIndexesFile() override { return S_OK; }
  int32_t SpatialIndexVersion() override { return 2; }
  HRESULT SetupInputValue(LONG, VARIANT&) override { return S_OK; }
  HRESULT SearchAttributeIndex(recordkitlib::SqlNodeWhere*, IFIDSet** result) override {
    *result = nullptr;
    return S_OK;
  }
  HRESULT SearchSpatialIndex(IEnvelope*, IFIDSet** result) override {
    *result = nullptr;
    return S_OK;
  }
  HRESULT SearchXMLIndex(const wchar_t*, XPathQuery*, IFIDSet** result) override {
    *result = nullptr;
    return S_OK;
  }
  HRESULT GetMinValue(const wchar_t*, Variant&) override { return E_FAIL; }
  HRESULT GetMaxValue(const wchar_t*, Variant&) override { return E_FAIL; }
  HRESULT BuildSpatialIndexIfNeeded() override { return S_OK; }

  HRESULT SetInputValue(LONG field, VARIANT& value) override {
    inputs.push_back(std::to_string(field) + "=" + Describe(value));
    return S_OK;
  }
  HRESULT SetOutputValue(LONG field, VARIANT& value) override {
    outputs.push_back(std::to_string(field) + "=" + Describe(value));
    return S_OK;
  }
  HRESULT ReleaseValues() override {
    ++releases;
    inputs.clear();
    outputs.clear();
    return S_OK;
  }
  bool HasIndex(LONG field) override {
    return std::find(indexed.begin(), indexed.end(), field) != indexed.end();
  }
  bool HasIndexes() override { return true; }
  HRESULT Insert(LONG objectId) override { return Record("insert", objectId, insertResult); }
  HRESULT Update(LONG objectId) override { return Record("update", objectId, updateResult); }
  HRESULT Delete(LONG objectId) override { return Record("delete", objectId, deleteResult); }

  std::vector<LONG> indexed = {1, 2, 3};
  HRESULT insertResult = S_OK;
  HRESULT updateResult = S_OK;
  HRESULT deleteResult = S_OK;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  // Each index change asked for ("insert 3"), and the values held when it was asked.
  std::vector<std::string> calls;
  std::vector<std::string> inputsAtCall;
  std::vector<std::string> outputsAtCall;
  int releases = 0;

 private:
  ComPtr<IIndexesEdit> definitions_;
  HRESULT Record(const char* what, LONG objectId, HRESULT result) {
    calls.push_back(std::string(what) + " " + std::to_string(objectId));
    inputsAtCall = inputs;
    outputsAtCall = outputs;
    return result;
  }
};

// A table file whose index manager the test gives it.
class IndexedTable : public RowTable {
 public:
  using RowTable::RowTable;
  RecordingIndexManager* UseRecordingIndexManager() {
    return Install(std::make_unique<RecordingIndexManager>());
  }
  // A manager that keeps the definitions only: the table then has no indexes.
  DefinitionsIndexManager* UseNoIndexes() {
    auto manager = std::make_unique<DefinitionsIndexManager>();
    if (FAILED(manager->Initialize())) return nullptr;
    return Install(std::move(manager));
  }
  template <class Manager>
  Manager* Install(std::unique_ptr<Manager> manager) {
    Manager* raw = manager.get();
    if (indexes_) indexes_->Release();
    indexes_ = nullptr;
    indexManager_ = std::move(manager);
    if (FAILED(indexManager_->GetIndexes(&indexes_))) return nullptr;
    return raw;
  }
};

// Fields: OBJECTID, a not-nullable Integer, a nullable String of 20, the global ID, a nullable
// Blob (out of line when the table keeps blobs so).
enum Field { kOid, kCount, kText, kGlobalId, kData, kFieldCount };

class RowOperationsTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    fields_ = MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 0, false}),
                          MakeField({L"count", ovixFieldTypeInteger, 0, false}),
                          MakeField({L"text", ovixFieldTypeString, 20, true}),
                          MakeField({L"gid", ovixFieldTypeGlobalID, 0, false}),
                          MakeField({L"data", ovixFieldTypeBlob, 0, true})});
    ASSERT_TRUE(fields_);
  }
  void TearDown() override {
    table_.reset();
    fields_ = nullptr;
  }

  void CreateTable(StorageType blobs, const std::wstring& file = L"a00000009.gdbtable") {
    table_ = std::make_unique<IndexedTable>(&workspace_, String(L"t"), String(file.c_str()));
    ASSERT_EQ(table_->Create(fields_.get(), CharacterFormatUTF8, GeometryFormatCompressed,
                             StorageInline, blobs, FilePointer1TB, false),
              S_OK);
  }

  // A row's values: the count, the text (null when empty), the blob's bytes (null when empty).
  static void Fill(Values& row, LONG count, const std::wstring& text, const std::string& data) {
    row[kCount].vt = VT_I4;
    row[kCount].lVal = count;
    if (!text.empty()) SetText(row[kText], text);
    if (!data.empty()) SetObject(row[kData], Blob(data).get());
  }

  HRESULT Insert(LONG count, const std::wstring& text, const std::string& data, LONG& objectId,
                 bool assign = true) {
    Values row(kFieldCount);
    Fill(row, count, text, data);
    return table_->InsertRow(row.slots.data(), objectId, assign, true);
  }

  // The row read through a field map that puts the fields in reverse order.
  struct Read {
    HRESULT result = E_FAIL;
    LONG objectId = 0;
    LONG count = 0;
    std::wstring text;
    std::wstring globalId;
    std::string data;
  };
  Read ReadBack(LONG objectId) {
    ScanContext context(objectId);
    table_->PrepareContext(context);
    Values got(kFieldCount);
    SetObject(got[kFieldCount - 1 - kData], Blob("").get());
    LONG map[kFieldCount];
    for (LONG f = 0; f < kFieldCount; ++f) map[f] = kFieldCount - 1 - f;
    Read read;
    read.result = table_->ReadRow(context, got.slots.data(), map);
    if (read.result != S_OK) return read;
    read.objectId = got[kFieldCount - 1 - kOid].lVal;
    read.count = got[kFieldCount - 1 - kCount].lVal;
    const VARIANT& text = got[kFieldCount - 1 - kText];
    if (text.vt == VT_BSTR) read.text = text.bstrVal;
    const VARIANT& globalId = got[kFieldCount - 1 - kGlobalId];
    if (globalId.vt == VT_BSTR) read.globalId = globalId.bstrVal;
    const VARIANT& data = got[kFieldCount - 1 - kData];
    if (data.vt == VT_UNKNOWN) read.data = BlobBytes(data.punkVal);
    return read;
  }

  // The fields an update changes: a value for each that is set (an empty text or blob is null).
  struct Change {
    std::optional<LONG> count;
    std::optional<std::wstring> text;
    std::optional<std::string> data;
  };
  HRESULT Update(ScanContext& context, const Change& change, bool searched = false) {
    Values row(kFieldCount);
    LONG map[kFieldCount] = {-1, -1, -1, -1, -1};
    if (change.count) {
      map[kCount] = kCount;
      row[kCount].vt = VT_I4;
      row[kCount].lVal = *change.count;
    }
    if (change.text) {
      map[kText] = kText;
      if (change.text->empty())
        row[kText].vt = VT_NULL;
      else
        SetText(row[kText], *change.text);
    }
    if (change.data) {
      map[kData] = kData;
      if (change.data->empty())
        row[kData].vt = VT_NULL;
      else
        SetObject(row[kData], Blob(*change.data).get());
    }
    for (LONG f = 0; f < kFieldCount; ++f) {
      if (map[f] != -1) row.slots[static_cast<size_t>(f)].status = ovixFieldValueStatusSet;
    }
    return searched ? table_->UpdateRows(context, row.slots.data(), map)
                    : table_->UpdateRow(context, row.slots.data(), map);
  }
  HRESULT Update(LONG objectId, const Change& change) {
    ScanContext context(objectId);
    table_->PrepareContext(context);
    return Update(context, change);
  }

  bool RecordIn(int32_t file, LONG objectId) {
    return table_->GetRecordFile(file)->RecordExists(objectId);
  }

  ComPtr<IFields> fields_;
  std::unique_ptr<IndexedTable> table_;
};

TEST_F(RowOperationsTest, AssignedObjectIdsCountFromOneAndRowsReadBackAfterReopening) {
  CreateTable(StorageOutOfLine);
  LONG first = 77, second = 0;
  ASSERT_EQ(Insert(5, L"first", "blob bytes", first), S_OK);
  ASSERT_EQ(Insert(-6, L"", "", second), S_OK);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(table_->GetNextRecordNumber(), 3);
  EXPECT_TRUE(table_->RowExists(1));
  EXPECT_FALSE(table_->RowExists(3));
  // The second row has no blob: no record in the blob's own file.
  EXPECT_TRUE(RecordIn(1, 1));
  EXPECT_FALSE(RecordIn(1, 2));
  ASSERT_EQ(table_->FlushHeader(), S_OK);
  table_->Close();
  ASSERT_EQ(table_->Open(Datafile::Read), S_OK);

  const Read one = ReadBack(1);
  ASSERT_EQ(one.result, S_OK);
  EXPECT_EQ(one.objectId, 1);
  EXPECT_EQ(one.count, 5);
  EXPECT_EQ(one.text, L"first");
  EXPECT_EQ(one.data, "blob bytes");
  const Read two = ReadBack(2);
  ASSERT_EQ(two.result, S_OK);
  EXPECT_EQ(two.count, -6);
  EXPECT_EQ(two.text, L"");
  EXPECT_EQ(two.data, "");
  // Each row was given a global ID of its own, in the braced form.
  GUID parsed;
  EXPECT_EQ(CLSIDFromString(one.globalId.c_str(), &parsed), S_OK) << one.globalId;
  EXPECT_EQ(CLSIDFromString(two.globalId.c_str(), &parsed), S_OK) << two.globalId;
  EXPECT_NE(one.globalId, two.globalId);
}

TEST_F(RowOperationsTest, AMissingRowReadsAsFalseAndSeeksAsDeletedOrEndOfFile) {
  CreateTable(StorageInline);
  LONG id = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Insert(i, L"x", "", id), S_OK);
  ASSERT_TRUE(table_->GetRecordFile(0)->DeleteRecord(2));
  struct Case {
    LONG objectId;
    HRESULT seek;
  } cases[] = {{0, FGDB_S_RECORD_IS_DELETED},   {-4, FGDB_S_RECORD_IS_DELETED},
               {2, FGDB_S_RECORD_IS_DELETED},   {4, FGDB_S_END_OF_FILE},
               {INT32_MAX, FGDB_S_END_OF_FILE}, {3, S_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objectId);
    ScanContext context(c.objectId);
    table_->PrepareContext(context);
    EXPECT_EQ(table_->SeekToRow(context), c.seek);
    EXPECT_EQ(ReadBack(c.objectId).result, c.seek == S_OK ? S_OK : S_FALSE);
  }
  ScanContext bare(1);  // no standard part
  EXPECT_EQ(table_->SeekToRow(bare), E_FAIL);
}

TEST_F(RowOperationsTest, ARecordLargerThanTheBufferIsReadAfterOneEnlargement) {
  // Only the object ID and a nullable blob: a null byte, a two-byte length and the blob's bytes.
  fields_ = MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 0, false}),
                        MakeField({L"data", ovixFieldTypeBlob, 0, true})});
  CreateTable(StorageInline);
  const std::string bytes(4997, 'b');
  Values row(2);
  SetObject(row[1], Blob(bytes).get());
  LONG id = 0;
  ASSERT_EQ(table_->InsertRow(row.slots.data(), id, true, false), S_OK);
  ASSERT_EQ(table_->GetRecordFile(0)->GetRecordLength(id), 5000);

  ScanContext context(id);
  table_->PrepareContext(context);
  auto* part = static_cast<StandardContext*>(context.formatPart);
  ASSERT_TRUE(part->oldRecords[0]->Allocate(100, AllocateFresh));
  Values got(2);
  SetObject(got[1], Blob("").get());
  ASSERT_EQ(table_->ReadRow(context, got.slots.data(), nullptr), S_OK);
  EXPECT_EQ(part->oldRecords[0]->capacity, 5120);
  EXPECT_EQ(part->oldRecords[0]->used, 5000);
  EXPECT_EQ(BlobBytes(got[1].punkVal), bytes);
}

TEST_F(RowOperationsTest, AContextOfObjectIdsOnlyReadsNoRecord) {
  CreateTable(StorageInline);
  LONG id = 0;
  ASSERT_EQ(Insert(1, L"x", "", id), S_OK);
  ASSERT_EQ(Insert(2, L"y", "", id), S_OK);
  ScanContext context(1);
  table_->PrepareContext(context);
  context.objectIdsOnly = 1;
  auto* part = static_cast<StandardContext*>(context.formatPart);
  EXPECT_EQ(table_->SeekToRow(context), S_OK);
  EXPECT_EQ(part->loadedObjectId, 1);
  EXPECT_EQ(part->oldRecords[0]->used, 0);
  ASSERT_TRUE(table_->GetRecordFile(0)->DeleteRecord(1));
  // Deleted rows are still refused, unless the IDs come from a sort, which is not checked again.
  context.currentObjectId = 1;
  part->loadedObjectId = 0;
  EXPECT_EQ(table_->SeekToRow(context), FGDB_S_RECORD_IS_DELETED);
  context.recordSorter = new RecordSorter;
  EXPECT_EQ(table_->SeekToRow(context), S_OK);
}

TEST_F(RowOperationsTest, InsertHandsEveryFieldToTheIndexesAndReleasesThem) {
  CreateTable(StorageInline);
  RecordingIndexManager* manager = table_->UseRecordingIndexManager();
  ASSERT_TRUE(manager);
  LONG id = 0;
  Values row(kFieldCount);
  Fill(row, 9, L"nine", "");
  SetText(row[kGlobalId], L"{0F8FAD5B-D9CB-469F-A165-70867728950E}");
  ASSERT_EQ(table_->InsertRow(row.slots.data(), id, true, false), S_OK);
  EXPECT_EQ(manager->calls, std::vector<std::string>{"insert 1"});
  EXPECT_EQ(manager->outputsAtCall,
            (std::vector<std::string>{"1=9", "2=nine", "3={0F8FAD5B-D9CB-469F-A165-70867728950E}",
                                      "4=null"}));
  EXPECT_TRUE(manager->outputs.empty());
  EXPECT_EQ(manager->releases, 1);
}

TEST_F(RowOperationsTest, ARefusedInsertLeavesNoRecordAndNothingInTheIndexes) {
  struct Case {
    const char* what;
    LONG objectId;
    HRESULT indexResult;
    HRESULT expected;
  } cases[] = {
      {"taken object ID", 1, S_OK, GDB_E_OBJECT_ID_TAKEN},
      {"object ID 0", 0, S_OK, GDB_E_NO_PLACE_FOR_RECORD},
      {"negative object ID", -3, S_OK, GDB_E_NO_PLACE_FOR_RECORD},
      {"index refuses", 5, E_FAIL, E_FAIL},
      {"index refuses with its own code", 6, E_OUTOFMEMORY, E_OUTOFMEMORY},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreateTable(StorageOutOfLine, L"case" + std::to_wstring(++number) + L".gdbtable");
    RecordingIndexManager* manager = table_->UseRecordingIndexManager();
    ASSERT_TRUE(manager);
    LONG id = 0;
    ASSERT_EQ(Insert(1, L"kept", "kept blob", id), S_OK);
    manager->insertResult = c.indexResult;
    const int releasesBefore = manager->releases;

    id = c.objectId;
    EXPECT_EQ(Insert(2, L"new", "new blob", id, false), c.expected);
    EXPECT_EQ(manager->calls.size(), c.indexResult == S_OK ? 1u : 2u);
    EXPECT_EQ(manager->releases, releasesBefore + 1);
    EXPECT_EQ(table_->GetRowCount(), 1);
    if (c.objectId > 1) {
      EXPECT_FALSE(RecordIn(0, c.objectId));
      EXPECT_FALSE(RecordIn(1, c.objectId));
    }
    // The row that was there is unchanged.
    const Read kept = ReadBack(1);
    ASSERT_EQ(kept.result, S_OK);
    EXPECT_EQ(kept.count, 1);
    EXPECT_EQ(kept.text, L"kept");
    EXPECT_EQ(kept.data, "kept blob");
  }
}

TEST_F(RowOperationsTest, InsertIntoATableOpenForReadingFails) {
  CreateTable(StorageInline);
  table_->Close();
  ASSERT_EQ(table_->Open(Datafile::Read), S_OK);
  LONG id = 0;
  EXPECT_EQ(Insert(1, L"x", "", id), E_FAIL);
  EXPECT_EQ(table_->GetRowCount(), 0);
}

TEST_F(RowOperationsTest, AGlobalIdAskedForFillsANullValueWithoutDisturbingTheNextField) {
  CreateTable(StorageInline);
  Values row(kFieldCount);
  Fill(row, 3, L"after the id", "data after");
  row[kGlobalId].vt = VT_NULL;
  LONG id = 0;
  ASSERT_EQ(table_->InsertRow(row.slots.data(), id, true, true), S_OK);
  const Read read = ReadBack(id);
  ASSERT_EQ(read.result, S_OK);
  EXPECT_EQ(read.globalId.size(), 38u);
  EXPECT_EQ(read.data, "data after");
  EXPECT_EQ(read.text, L"after the id");
  // Without the request a null global ID is refused like any null in a field that takes none.
  VariantClear(&row[kGlobalId]);
  row[kGlobalId].vt = VT_NULL;
  EXPECT_EQ(table_->InsertRow(row.slots.data(), id, true, false), GDB_E_FIELD_NOT_NULLABLE);
}

TEST_F(RowOperationsTest, AnUpdateRewritesOnlyTheRecordsOfTheFieldsItChanges) {
  // Row 1 holds (1, "a", "old"), row 2 (2, "b") without a blob; blobs are kept out of line.
  struct Case {
    const char* what;
    LONG objectId;
    Change change;
    int32_t mainFile, blobFile;  // what the update did to each record file (TypeOfUpdate)
    LONG count;
    const wchar_t* text;
    const char* data;
  } cases[] = {
      {"count only", 1, {5, {}, {}}, 2, 0, 5, L"a", "old"},
      {"blob emptied", 1, {{}, {}, ""}, 0, 3, 1, L"a", ""},
      {"blob given", 2, {{}, {}, "new"}, 0, 1, 2, L"b", "new"},
      {"blob replaced", 1, {{}, {}, "newer"}, 0, 2, 1, L"a", "newer"},
      {"text nulled and blob emptied", 1, {{}, L"", ""}, 2, 3, 1, L"", ""},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreateTable(StorageOutOfLine, L"update" + std::to_wstring(++number) + L".gdbtable");
    LONG id = 0;
    ASSERT_EQ(Insert(1, L"a", "old", id), S_OK);
    ASSERT_EQ(Insert(2, L"b", "", id), S_OK);
    ScanContext context(c.objectId);
    table_->PrepareContext(context);
    ASSERT_EQ(Update(context, c.change), S_OK);
    auto* part = static_cast<StandardContext*>(context.formatPart);
    EXPECT_EQ(table_->TypeOfUpdate(0, *part), c.mainFile);
    EXPECT_EQ(table_->TypeOfUpdate(1, *part), c.blobFile);
    EXPECT_EQ(part->loadedObjectId, 0);  // the next read loads the new records
    EXPECT_EQ(RecordIn(1, c.objectId), *c.data != 0);
    const Read read = ReadBack(c.objectId);
    ASSERT_EQ(read.result, S_OK);
    EXPECT_EQ(read.count, c.count);
    EXPECT_EQ(read.text, c.text);
    EXPECT_EQ(read.data, c.data);
  }
}

TEST_F(RowOperationsTest, UpdatingOrDeletingAMissingRowWithIndexesFindsNoRow) {
  CreateTable(StorageInline);
  LONG id = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Insert(i, L"x", "", id), S_OK);
  ASSERT_TRUE(table_->GetRecordFile(0)->DeleteRecord(2));
  RecordingIndexManager* manager = table_->UseRecordingIndexManager();
  ASSERT_TRUE(manager);
  for (LONG missing : {0, -1, 2, 4}) {
    SCOPED_TRACE(missing);
    EXPECT_EQ(Update(missing, {7, {}, {}}), GDB_E_NO_ROW_WITH_OID);
    ScanContext context(missing);
    table_->PrepareContext(context);
    EXPECT_EQ(table_->DeleteRow(context), GDB_E_NO_ROW_WITH_OID);
  }
  EXPECT_TRUE(manager->calls.empty());
  EXPECT_EQ(table_->GetRowCount(), 2);
  EXPECT_EQ(ReadBack(3).count, 2);
}

TEST_F(RowOperationsTest, AnUpdateHandsOldAndNewIndexValuesAndARefusedOneLeavesTheRowAsItWas) {
  CreateTable(StorageOutOfLine);
  LONG id = 0;
  ASSERT_EQ(Insert(1, L"a", "old", id), S_OK);
  RecordingIndexManager* manager = table_->UseRecordingIndexManager();
  ASSERT_TRUE(manager);
  manager->updateResult = E_FAIL;
  EXPECT_EQ(Update(1, {5, L"", ""}), E_FAIL);
  EXPECT_EQ(manager->calls, std::vector<std::string>{"update 1"});
  // Changed fields hand their stored and new values; the kept global ID hands nulls.
  EXPECT_EQ(manager->inputsAtCall, (std::vector<std::string>{"1=1", "2=a", "3=null"}));
  EXPECT_EQ(manager->outputsAtCall, (std::vector<std::string>{"1=5", "2=null", "3=null"}));
  EXPECT_TRUE(manager->inputs.empty());  // released all the same
  Read read = ReadBack(1);
  ASSERT_EQ(read.result, S_OK);
  EXPECT_EQ(read.count, 1);
  EXPECT_EQ(read.text, L"a");
  EXPECT_EQ(read.data, "old");

  manager->updateResult = S_OK;
  ASSERT_EQ(Update(1, {5, L"", ""}), S_OK);
  read = ReadBack(1);
  EXPECT_EQ(read.count, 5);
  EXPECT_EQ(read.text, L"");
  EXPECT_EQ(read.data, "");
  EXPECT_FALSE(RecordIn(1, 1));
}

TEST_F(RowOperationsTest, ARecordFileRefusingAnUpdateGetsTheEarlierRecordsBack) {
  CreateTable(StorageOutOfLine);
  LONG id = 0;
  ASSERT_EQ(Insert(1, L"a", "old", id), S_OK);
  ScanContext context(1);
  table_->PrepareContext(context);
  ASSERT_EQ(table_->SeekToRow(context), S_OK);  // the blob's record is loaded before its file goes
  pagestore::VFileNG* blobs = table_->GetRecordFile(1);
  blobs->Close(false);
  EXPECT_EQ(Update(context, {9, {}, "new"}), E_FAIL);
  ASSERT_TRUE(blobs->Open(pagestore::VFileNG::ReadWrite, false, false));
  const Read read = ReadBack(1);
  ASSERT_EQ(read.result, S_OK);
  EXPECT_EQ(read.count, 1);
  EXPECT_EQ(read.data, "old");
}

TEST_F(RowOperationsTest, ADeleteRemovesEveryRecordAndTheRowsIndexEntries) {
  CreateTable(StorageOutOfLine);
  LONG id = 0;
  ASSERT_EQ(Insert(1, L"a", "old", id), S_OK);
  ASSERT_EQ(Insert(2, L"b", "", id), S_OK);
  RecordingIndexManager* manager = table_->UseRecordingIndexManager();
  ASSERT_TRUE(manager);
  ScanContext context(1);
  table_->PrepareContext(context);
  ASSERT_EQ(ReadBack(1).result, S_OK);
  Values got(kFieldCount);
  ASSERT_EQ(table_->SeekToRow(context), S_OK);
  const std::wstring globalId = ReadBack(1).globalId;
  manager->deleteResult = E_FAIL;  // not heeded: the records are gone by then
  ASSERT_EQ(table_->DeleteRow(context), S_OK);
  EXPECT_EQ(manager->calls, std::vector<std::string>{"delete 1"});
  EXPECT_EQ(manager->inputsAtCall,
            (std::vector<std::string>{"1=1", "2=a",
                                      "3=" + std::string(globalId.begin(), globalId.end())}));
  EXPECT_EQ(manager->releases, 1);
  EXPECT_FALSE(RecordIn(0, 1));
  EXPECT_FALSE(RecordIn(1, 1));
  // The context that had the row loaded no longer finds it.
  EXPECT_EQ(table_->ReadRow(context, got.slots.data(), nullptr), S_FALSE);
  EXPECT_EQ(ReadBack(2).count, 2);
}

TEST_F(RowOperationsTest, DeleteWithoutIndexesPassesOverAMissingRowAndNeedsATableOpenForWriting) {
  CreateTable(StorageInline);
  ASSERT_TRUE(table_->UseNoIndexes());
  LONG id = 0;
  ASSERT_EQ(Insert(1, L"a", "", id), S_OK);
  ScanContext missing(5);
  table_->PrepareContext(missing);
  EXPECT_EQ(table_->DeleteRow(missing), S_OK);
  table_->Close();
  ASSERT_EQ(table_->Open(Datafile::Read), S_OK);
  ScanContext context(1);
  table_->PrepareContext(context);
  EXPECT_EQ(table_->DeleteRow(context), E_FAIL);
  EXPECT_EQ(ReadBack(1).count, 1);
}

TEST_F(RowOperationsTest, AShapeIsHandedToItsIndexAsItsStoredExtentOrTheExtentGiven) {
  auto reference = row_geometry::Grid(-1000, 1000);
  ASSERT_TRUE(reference);
  auto shapeFields =
      row_geometry::FieldsWithShape({MakeField({L"OBJECTID", ovixFieldTypeOID, 0, false})},
                                    ovixGeometryPoint, false, false, reference.get());
  ASSERT_TRUE(shapeFields);
  fields_ = QueryAs<IFields>(shapeFields.get());
  CreateTable(StorageInline);
  Values row(2);
  SetObject(row[1], row_geometry::FromWkb(row_geometry::PointWkb({10, 20, NAN, NAN}, false, false),
                                          reference.get())
                        .get());
  LONG id = 0;
  ASSERT_EQ(table_->InsertRow(row.slots.data(), id, true, false), S_OK);
  RecordingIndexManager* manager = table_->UseRecordingIndexManager();
  ASSERT_TRUE(manager);
  manager->indexed = {1};

  ScanContext context(id);
  table_->PrepareContext(context);
  ASSERT_EQ(table_->SeekToRow(context), S_OK);
  ASSERT_EQ(table_->SetOldIndexValues(context), S_OK);
  EXPECT_EQ(manager->inputs, std::vector<std::string>{"1=envelope(10 20 10 20)"});
  ASSERT_EQ(table_->SetNewIndexValues(context, nullptr), S_OK);
  auto given = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
  ASSERT_TRUE(given);
  given->PutCoords(0, 1, 5, 6);
  ASSERT_EQ(table_->SetNewIndexValues(context, given.get()), S_OK);
  EXPECT_EQ(manager->outputs,
            (std::vector<std::string>{"1=envelope(10 20 10 20)", "1=envelope(0 1 5 6)"}));
}

TEST_F(RowOperationsTest, SearchedUpdatesAndDeletesChangeTheRowsTheScanFindsAndNoOther) {
  struct Case {
    const wchar_t* where;
    bool remove;                 // DeleteRows, else UpdateRows setting the text "changed"
    std::vector<LONG> affected;  // of rows 1 to 6, whose count is their object ID
  } cases[] = {
      {L"count > 3", false, {4, 5, 6}},
      {L"count = 0", false, {}},
      {L"count < 3 OR count = 5", true, {1, 2, 5}},
      {L"count > 100", true, {}},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where, c.where + std::wcslen(c.where)));
    CreateTable(StorageOutOfLine, L"searched" + std::to_wstring(++number) + L".gdbtable");
    LONG id = 0;
    for (LONG i = 1; i <= 6; ++i) ASSERT_EQ(Insert(i, L"kept", "blob", id), S_OK);
    ScanContext context(0);
    ASSERT_EQ(scan_run::PrepareStatement(context, L"t", c.where), S_OK);
    LONG all[kFieldCount] = {0, 1, 2, 3, 4};
    ASSERT_EQ(table_->ExecuteScan(context, all), S_OK);
    if (c.remove)
      EXPECT_EQ(table_->DeleteRows(context), S_OK);
    else
      EXPECT_EQ(Update(context, {{}, L"changed", {}}, true), S_OK);
    for (LONG row = 1; row <= 6; ++row) {
      SCOPED_TRACE(row);
      const bool hit = std::find(c.affected.begin(), c.affected.end(), row) != c.affected.end();
      const Read read = ReadBack(row);
      if (c.remove && hit) {
        EXPECT_EQ(read.result, S_FALSE);
        EXPECT_FALSE(RecordIn(1, row));
        continue;
      }
      ASSERT_EQ(read.result, S_OK);
      EXPECT_EQ(read.count, row);
      EXPECT_EQ(read.text, hit ? L"changed" : L"kept");
      EXPECT_EQ(read.data, "blob");
    }
  }
}

}  // namespace
}  // namespace folderstore
