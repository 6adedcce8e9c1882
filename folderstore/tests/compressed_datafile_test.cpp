// A compressed table without its outside reader: it cannot be opened or read, has no rows, and
// refuses every change.
#include <gtest/gtest.h>

#include <interfaces/geodatabase/result_codes.h>
#include <test_support/temp_registry.h>

#include <memory>

#include "fake_workspace.h"
#include "storage/compressed_datafile.h"
#include "storage/scan_context.h"

namespace folderstore {
namespace {

TEST(CompressedDatafile, WithoutItsReaderItAnswersTheRefusalsOfACompressedTable) {
  test_support::TempFolder folder;
  FakeWorkspace workspace(folder.path());
  Datafile* made = nullptr;
  ASSERT_EQ(S_OK,
            Datafile::CreateInstance(&workspace, String(L"squeezed"), String(L"a00000009.gdbtable"),
                                     Datafile::Compressed, &made));
  std::unique_ptr<Datafile> table(made);
  EXPECT_EQ(table->GetFormat(), Datafile::Compressed);
  EXPECT_EQ(GDB_E_NO_COMPRESSED_READER, table->Open(Datafile::Read));
  EXPECT_EQ(GDB_E_COMPRESSED_READ_ONLY, table->Open(Datafile::ReadWrite));
  EXPECT_FALSE(table->IsOpen());
  EXPECT_EQ(table->GetRowCount(), 0);
  EXPECT_EQ(table->GetMaxRowID(), 0);
  EXPECT_EQ(GDB_E_CANNOT_COMPACT, table->Create(nullptr, L""));
  ScanContext context(0);
  tagFieldValue value = {};
  LONG id = 0;
  EXPECT_EQ(GDB_E_NO_COMPRESSED_READER, table->ReadNextRow(context, &value, nullptr));
  EXPECT_EQ(GDB_E_COMPRESSED_READ_ONLY, table->InsertRow(&value, id, true, false));
  EXPECT_EQ(GDB_E_COMPRESSED_READ_ONLY, table->DeleteField(L"x"));
  EXPECT_EQ(GDB_E_COMPRESSED_READ_ONLY, table->FlushHeader());
  EXPECT_EQ(GDB_E_NO_COMPRESSED_READER, table->Delete(true));
  EXPECT_EQ(GDB_E_NO_COMPRESSED_READER, table->Rename(String(L"a0000000a")));
  EXPECT_EQ(S_FALSE, table->SearchXMLIndex(L"x", nullptr, context));
  Variant minimum(int32_t{5});
  EXPECT_EQ(S_OK, table->GetMinFieldValue(L"x", minimum));
  EXPECT_EQ(minimum.lVal, 5);  // left as it was
  EXPECT_EQ(S_OK, table->CompactFile());
}

}  // namespace
}  // namespace folderstore
