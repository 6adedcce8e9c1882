// Feeds arbitrary bytes to the dBASE reader as a table file: opening, every record and every
// value must either work or fail with an error code, never read or write out of bounds. A table
// that opens is written again (same fields, every live record's values) and read back, twice: the
// text (but for its trailing blanks and bytes the code page cannot read), date (in the range of
// date values) and logical values must survive the first copy unchanged, and every value the second
// (a number comes back as its field's width and decimals can hold it, and then stays so).
#include <pagestore/date_number.h>
#include <pagestore/dbase.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz_files.h"

namespace {

using pagestore::DBase;

struct Field {
  String name;
  int type, width, decimals;
};

// One owned VARIANT per field of a record.
struct Value {
  VARIANT v;
  Value() { VariantInit(&v); }
  Value(const Value& other) {
    VariantInit(&v);
    VariantCopy(&v, &other.v);
  }
  Value& operator=(const Value&) = delete;
  ~Value() { VariantClear(&v); }
};
using Record = std::vector<Value>;

// Text fields are padded with blanks, so trailing blanks are not part of a text.
std::wstring Trimmed(const wchar_t* text) {
  std::wstring t(text ? text : L"");
  while (!t.empty() && t.back() == L' ') t.pop_back();
  return t;
}

bool SameValue(const VARIANT& a, const VARIANT& b) {
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_BSTR: return Trimmed(a.bstrVal) == Trimmed(b.bstrVal);
    case VT_I2:
    case VT_BOOL: return a.iVal == b.iVal;
    case VT_I4: return a.lVal == b.lVal;
    case VT_R4: return a.fltVal == b.fltVal || (std::isnan(a.fltVal) && std::isnan(b.fltVal));
    case VT_R8: return a.dblVal == b.dblVal || (std::isnan(a.dblVal) && std::isnan(b.dblVal));
    case VT_DATE: return a.date == b.date;
    default: return false;
  }
}

// The fields and live records (at most 64) of an open table; false when a value does not read
// (a field of a type the reader does not know), so the table cannot be written back.
bool ReadTable(DBase& table, std::vector<Field>& fields, std::vector<Record>& records) {
  for (int f = 0; f < table.GetNumFields(); ++f)
    fields.push_back({table.GetFieldName(f), table.GetFieldType(f), table.GetFieldWidth(f),
                      table.GetFieldDecimals(f)});
  const int count = std::min(table.GetNumRecords(), 64);
  bool complete = true;
  for (int r = 0; r < count; ++r) {
    if (table.IsRecordDeleted(r) || !table.MoveTo(r)) continue;
    Record record(fields.size());
    for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
      complete = table.GetValue(f, record[f].v) && complete;
      table.GetFieldString(f);
      table.GetFieldDate(f);
    }
    records.push_back(std::move(record));
  }
  return complete;
}

// Writes the fields and records into a new table at the path and reads it back; false when the
// writer refuses the schema (a name or width it does not take).
bool Rewrite(const std::string& path, DBase& source, const std::vector<Field>& fields,
             const std::vector<Record>& records, std::vector<Record>& back) {
  std::remove(path.c_str());
  {
    DBase copy{String(path.c_str())};
    if (!copy.Create(source.GetCodePage())) return false;
    // The copy declares the source's code page: its language driver byte, or its code page file
    // when the source has no driver byte.
    const uint8_t driver = source.GetHeader().reserved[17];
    if (FILE* f = std::fopen(path.c_str(), "r+b")) {
      std::fseek(f, 29, SEEK_SET);
      std::fputc(driver, f);
      std::fclose(f);
    }
    if (driver == 0 && !copy.WriteCodePageName(source.GetCodePageConverter().GetCodePageName()))
      return false;
    if (!copy.Open(false, false, source.GetCodePage())) return false;
    std::vector<DBase::FieldRecord> descriptors(fields.size());
    for (size_t f = 0; f < fields.size(); ++f) {
      copy.SetFieldRecord(fields[f].name, fields[f].type, fields[f].width, fields[f].decimals,
                          descriptors[f]);
      descriptors[f].width = static_cast<uint8_t>(fields[f].width);
      descriptors[f].decimals = static_cast<uint8_t>(fields[f].decimals);
    }
    if (!copy.AddColumnsToFile(static_cast<int>(descriptors.size()), descriptors.data()))
      return false;
    for (const Record& record : records) {
      if (!copy.AddRecord()) std::abort();
      for (size_t f = 0; f < fields.size(); ++f) {
        VARIANT v;
        VariantInit(&v);
        VariantCopy(&v, &record[f].v);
        if (!copy.PutValue(static_cast<LONG>(f), v)) std::abort();
        VariantClear(&v);
      }
    }
    if (!copy.CommitChanges()) std::abort();
  }
  DBase again{String(path.c_str())};
  if (!again.Open(true, true, source.GetCodePage())) std::abort();
  std::vector<Field> fieldsBack;
  if (!ReadTable(again, fieldsBack, back) || fieldsBack.size() != fields.size() ||
      back.size() != records.size())
    std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pagestore::fuzz_files::Folder folder;
  const std::wstring wide = folder.Write("t.dbf", data, size);
  DBase table{String(wide.c_str())};
  if (!table.Open(true, true, pagestore::CodePage::ovixCodePageDefault)) return 0;
  std::vector<Field> fields;
  std::vector<Record> records;
  if (!ReadTable(table, fields, records)) return 0;
  std::vector<Record> first, second;
  if (!Rewrite(folder.path() + "/c1.dbf", table, fields, records, first)) return 0;
  if (!Rewrite(folder.path() + "/c2.dbf", table, fields, first, second)) std::abort();
  for (size_t r = 0; r < records.size(); ++r)
    for (size_t f = 0; f < fields.size(); ++f) {
      // Numbers are rounded to their field; bytes that the code page could not read (read as
      // U+FFFD) cannot be written back as they were, nor dates outside the years 100 to 9999
      // that date values hold.
      const VARIANT& read = records[r][f].v;
      int year = 0, month = 0, day = 0;
      const bool exact =
          fields[f].type != 'N' && fields[f].type != 'F' &&
          !(read.vt == VT_BSTR && read.bstrVal && std::wcschr(read.bstrVal, 0xFFFD)) &&
          !(read.vt == VT_DATE && !pagestore::PartsFromDate(read.date, year, month, day));
      if (exact && !SameValue(records[r][f].v, first[r][f].v)) std::abort();
      if (!SameValue(first[r][f].v, second[r][f].v)) std::abort();
    }
  return 0;
}
