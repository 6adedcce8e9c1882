// The row operations of a table file: loading a row into a scan context, reading it through a
// field map, inserting rows under assigned or given object IDs with their index values, and the
// undo of the record writes when a record file or the index manager refuses the row.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <interfaces/geodatabase/result_codes.h>
#include <platform/guid.h>

#include "row_io.h"
#include "storage/index_manager_seam.h"
#include "table_schema.h"
#include "value_slots.h"

namespace folderstore {
namespace {

// An index manager that reports an index on every field but the object ID, records what the table
// hands it and answers the row's index insert with `insertResult`.
class RecordingIndexManager : public DefinitionsIndexManager {
 public:
  HRESULT SetOutputValue(LONG field, VARIANT& value) override {
    Variant copy;
    VariantCopy(&copy, &value);
    outputs.emplace_back(field, std::move(copy));
    return S_OK;
  }
  HRESULT ReleaseValues() override {
    ++releases;
    outputs.clear();
    return S_OK;
  }
  bool HasIndex(LONG field) override { return field != 0; }
  bool HasIndexes() override { return true; }
  HRESULT Insert(LONG objectId) override {
    insertCalls.push_back(objectId);
    heldAtInsert = outputs.size();
    if (SUCCEEDED(insertResult)) inserted.push_back(objectId);
    return insertResult;
  }

  HRESULT insertResult = S_OK;
  std::vector<std::pair<LONG, Variant>> outputs;
  std::vector<LONG> insertCalls;
  std::vector<LONG> inserted;
  size_t heldAtInsert = 0;
  int releases = 0;
};

// A table file whose index manager the test gives it.
class IndexedTable : public RowTable {
 public:
  using RowTable::RowTable;
  RecordingIndexManager* UseRecordingIndexManager() {
    auto manager = std::make_unique<RecordingIndexManager>();
    if (FAILED(manager->Initialize())) return nullptr;
    RecordingIndexManager* raw = manager.get();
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
  ASSERT_EQ(Insert(9, L"nine", "", id), S_OK);
  ASSERT_EQ(manager->insertCalls, std::vector<LONG>{1});
  // Count, text, global ID and data were handed over before the index insert, then released.
  EXPECT_EQ(manager->heldAtInsert, 4u);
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
    EXPECT_EQ(manager->inserted, std::vector<LONG>{1});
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

}  // namespace
}  // namespace folderstore
