// Where clauses both here and in the independent tool over a table that this system writes: the
// catalog makes the geodatabase and the table (with its object-ID index and attribute indexes on
// the fields the tool may search through), rows go in through the table's row operations, and for
// every predicate kind `ogrinfo -ro -q x.gdb t -where ...` finds exactly the rows this system's
// scan finds, after some rows are deleted and some updated.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include <interfaces/geodatabase/indexes.h>
#include <test_support/tools.h>

#include "catalog_fixture.h"
#include "scan_run.h"
#include "storage/standard_datafile.h"
#include "table_schema.h"

namespace folderstore {
namespace {

constexpr int kRows = 240;
enum Field { kOid, kVal, kSmall, kAmount, kName, kDay, kFieldCount };

// The value of one field of row `id` (1-based): spread values, with nulls on some rows.
Variant RowValue(int field, int id) {
  Variant value;
  switch (field) {
    case kVal:
      if (id % 11 != 0)
        value = static_cast<int32_t>((id * 37) % 101 - 50);
      else
        value.vt = VT_NULL;
      break;
    case kSmall: value = Variant(static_cast<int16_t>(id % 9 - 4)); break;
    case kAmount:
      if (id % 13 != 0)
        value = (id % 23) * 1.25 - 3.5;
      else
        value.vt = VT_NULL;
      break;
    case kName:
      if (id % 17 != 0) {
        const wchar_t text[] = {
            L'S', L't', L'r', L'e', L'e', L't', L' ', static_cast<wchar_t>(L'A' + id % 26), 0};
        value = Variant(text);
      } else {
        value.vt = VT_NULL;
      }
      break;
    case kDay:
      if (id % 19 != 0) {
        value.vt = VT_DATE;
        value.date = 43831 + id % 28;  // 1 to 28 January 2020
      } else {
        value.vt = VT_NULL;
      }
      break;
    default: break;
  }
  return value;
}

struct WhereCase {
  const wchar_t* ours;
  const char* tool = nullptr;  // the tool's spelling where it differs (date literals)
};

// The tool takes NOT of a comparison with a null as true, and answers <> through an index (which
// holds no nulls) as every row but the equal ones, where SQL leaves a comparison with a null
// unknown and the row out; the negated forms over nullable fields keep the nulls out themselves.
const WhereCase kWheres[] = {
    {L"val = 7"},
    {L"val <> 7 AND val IS NOT NULL"},
    {L"val < -20"},
    {L"val <= 0"},
    {L"val > 33"},
    {L"val >= 50"},
    {L"val BETWEEN -5 AND 5"},
    {L"small NOT BETWEEN -1 AND 1"},
    {L"val NOT BETWEEN -5 AND 5 AND val IS NOT NULL"},
    {L"val IN (-50, 3, 49)"},
    {L"small NOT IN (-4, 0, 3)"},
    {L"val NOT IN (-50, 3, 49) AND val IS NOT NULL"},
    {L"val IS NULL"},
    {L"val IS NOT NULL"},
    {L"NOT (small > 0)"},
    {L"NOT (val > 0) AND val IS NOT NULL"},
    {L"small = -4"},
    {L"small < 0 AND val > 0"},
    {L"small >= 3 OR amount < 0"},
    {L"amount = 1.5"},
    {L"amount > 20.25"},
    {L"amount <= 2.75"},
    {L"amount IS NULL"},
    {L"name = 'Street C'"},
    {L"name <> 'Street C' AND name IS NOT NULL"},
    {L"name < 'Street F'"},
    {L"name >= 'Street W'"},
    {L"name LIKE 'Street %'"},
    {L"name LIKE '%K'"},
    {L"name LIKE 'Street _'"},
    {L"name NOT LIKE '%A' AND name IS NOT NULL"},
    {L"name IN ('Street A', 'Street Z')"},
    {L"name IS NULL"},
    {L"day = DATE '2020-01-05'", "day = '2020/01/05'"},
    {L"day < DATE '2020-01-10'", "day < '2020/01/10'"},
    {L"day >= DATE '2020-01-20' AND val > 0", "day >= '2020/01/20' AND val > 0"},
    {L"OBJECTID <= 10"},
    {L"OBJECTID BETWEEN 15 AND 35"},
    {L"OBJECTID IN (1, 5, 240)"},
    {L"OBJECTID BETWEEN 100 AND 120 OR name = 'Street B'"},
};

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class AttributeWhereInteropTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    if (!test_support::HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo is not installed";
  }
  // The object IDs of the rows the tool lists for the where clause.
  std::set<LONG> ToolIds(const std::string& where) {
    const std::string out =
        test_support::Shell("ogrinfo -ro -q '" + Gdb() + "' t -where \"" + where + "\"");
    std::set<LONG> ids;
    for (size_t at = out.find("OGRFeature(t):"); at != std::string::npos;
         at = out.find("OGRFeature(t):", at + 1))
      ids.insert(std::atol(out.c_str() + at + 14));
    return ids;
  }
};

TEST_F(AttributeWhereInteropTest, EveryPredicateKindFindsTheSameRowsHereAndInTheTool) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
  const ComPtr<IField> fields[] = {MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
                                   MakeField({L"val", ovixFieldTypeInteger}),
                                   MakeField({L"small", ovixFieldTypeSmallInteger}),
                                   MakeField({L"amount", ovixFieldTypeDouble}),
                                   MakeField({L"name", ovixFieldTypeString, 20}),
                                   MakeField({L"day", ovixFieldTypeDate})};
  ASSERT_EQ(
      S_OK,
      catalog_->CreateTable(
          L"t",
          MakeFields({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]}).get(), L"",
          nullptr));
  // The table file that the catalog made, opened for its rows and scans.
  auto table =
      std::make_unique<StandardDatafile>(&workspace_, String(L"t"), String(L"a00000009.gdbtable"));
  ASSERT_EQ(S_OK, table->Open(Datafile::ReadWrite));
  // Attribute indexes on the fields the tool can search through an index.
  for (int f : {kVal, kAmount, kName, kDay}) {
    BString name;
    fields[f]->get_Name(&name);
    const std::wstring indexName = std::wstring(L"ix_") + name.get();
    ASSERT_EQ(S_OK, table->AddIndex(MakeIndexDefinition(indexName.c_str(), {fields[f]}).get()));
  }
  for (int id = 1; id <= kRows; ++id) {
    std::vector<tagFieldValue> row(kFieldCount);
    for (int f = 0; f < kFieldCount; ++f) {
      VariantInit(&row[f].value);
      Variant value = RowValue(f, id);
      VariantCopy(&row[f].value, &value);
    }
    LONG objectId = 0;
    ASSERT_EQ(S_OK, table->InsertRow(row.data(), objectId, true, false));
    ASSERT_EQ(id, objectId);
    for (auto& slot : row) VariantClear(&slot.value);
  }
  // Rows 20 to 29 deleted; rows 30 to 39 take the value 7.
  for (LONG id = 20; id < 40; ++id) {
    ScanContext context(id);
    ASSERT_EQ(S_OK, table->InitializeScanContext(context, nullptr));
    ASSERT_EQ(S_OK, table->SeekToRow(context));
    if (id < 30) {
      ASSERT_EQ(S_OK, table->DeleteRow(context));
      continue;
    }
    std::vector<tagFieldValue> row(kFieldCount);
    for (auto& slot : row) VariantInit(&slot.value);
    row[kVal].value.vt = VT_I4;
    row[kVal].value.lVal = 7;
    row[kVal].status = ovixFieldValueStatusSet;
    std::vector<LONG> map(kFieldCount, -1);
    map[kVal] = kVal;
    ASSERT_EQ(S_OK, table->UpdateRow(context, row.data(), map.data()));
  }
  ASSERT_EQ(S_OK, table->Flush());
  // Closed and opened again, so that what the table and its indexes hold is on disk for the tool.
  table->Close();
  ASSERT_EQ(S_OK, table->Open(Datafile::Read));

  for (const WhereCase& c : kWheres) {
    const std::string toolWhere = c.tool ? c.tool : Narrow(c.ours);
    SCOPED_TRACE(toolWhere);
    HRESULT hr = E_FAIL;
    const std::vector<LONG> ours = scan_run::Scan(*table, {c.ours}, &hr);
    EXPECT_EQ(FGDB_S_END_OF_FILE, hr);
    const std::set<LONG> tool = ToolIds(toolWhere);
    EXPECT_FALSE(tool.empty()) << "every clause of the table finds rows";
    EXPECT_EQ(tool, std::set<LONG>(ours.begin(), ours.end()));
    EXPECT_EQ(tool.size(), ours.size()) << "each row once";
  }
}

}  // namespace
}  // namespace folderstore
