#include <pagestore/dbase.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <test_support/temp_registry.h>
#include <zyqcore/locale.h>

#include <test_support/tools.h>

namespace pagestore {

using test_support::HaveTool;
using test_support::ReadAll;
using test_support::Shell;
constexpr auto* W = &test_support::Widen;
using test_support::WriteAll;

namespace {

class DBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { OVIXLocale::OverrideLocale("en_US.UTF-8"); }
  void TearDown() override { OVIXLocale::OverrideLocale(nullptr); }

  std::string Path(const char* name) const { return dir_.path() + "/" + name; }

  // Creates a table with the given columns (name, type, width, decimals).
  struct Column {
    const wchar_t* name;
    DBase::ovixDataType type;
    int width;
    int decimals;
  };
  void MakeTable(const std::string& path, const std::vector<Column>& columns,
                 CodePage::ovixCodePageEnum kind = CodePage::ovixCodePageANSI) {
    DBase t(String(W(path).c_str()));
    ASSERT_TRUE(t.Create(kind));
    StringArray names;
    std::vector<DBase::ovixDataType> types;
    std::vector<int> widths, decimals;
    for (const auto& c : columns) {
      names.Insert(c.name);
      types.push_back(c.type);
      widths.push_back(c.width);
      decimals.push_back(c.decimals);
    }
    ASSERT_TRUE(t.AddColumns(names, types.data(), widths.data(), decimals.data()))
        << t.GetLastError();
  }

  // Raw bytes of a record's field as they lie in the file.
  static std::string FieldBytes(DBase& t, int field) { return t.GetFieldPointer(field); }

  test_support::TempRegistry registry_;
  test_support::TempFolder dir_;
};

uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
int32_t I32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                              (uint32_t{b[at + 3]} << 24));
}

bool IsToday(const std::vector<uint8_t>& header) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return header[1] == local.tm_year && header[2] == local.tm_mon + 1 && header[3] == local.tm_mday;
}

}  // namespace

TEST_F(DBaseTest, CreateAndAddColumnsInPlace) {
  const std::string path = Path("new.dbf");
  {
    DBase t(String(W(path).c_str()));
    ASSERT_TRUE(t.Create(CodePage::ovixCodePageANSI));
  }
  // The header, its terminator and the end-of-file marker.
  auto bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), 34u);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_TRUE(IsToday(bytes));
  EXPECT_EQ(U16(bytes, 8), 33);
  EXPECT_EQ(U16(bytes, 10), 1);
  EXPECT_EQ(bytes[29], 0x57);
  EXPECT_EQ(bytes[32], 0x0D);
  EXPECT_EQ(bytes[33], 0x1A);

  DBase t(String(W(path).c_str()));
  StringArray names;
  names.Insert(L"NAME");
  names.Insert(L"POP");
  const DBase::ovixDataType types[] = {DBase::ovixCharacter, DBase::ovixNumeric};
  const int widths[] = {20, 10}, decimals[] = {0, 0};
  ASSERT_TRUE(t.AddColumns(names, types, widths, decimals));
  EXPECT_FALSE(t.IsOpen());
  bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), 98u);
  EXPECT_EQ(U16(bytes, 8), 97);
  EXPECT_EQ(U16(bytes, 10), 31);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[64]), 3), "POP");
  EXPECT_EQ(bytes[64 + 11], 'N');
  EXPECT_EQ(bytes[64 + 16], 10);
  EXPECT_EQ(bytes[96], 0x0D);
  EXPECT_EQ(bytes[97], 0x1A);

  // A duplicate name, ignoring case, changes nothing.
  EXPECT_FALSE(t.AddColumn(String(L"name"), DBase::ovixCharacter, 5, 0));
  EXPECT_EQ(t.GetLastError(), 19);
  EXPECT_EQ(ReadAll(path), bytes);
}

TEST_F(DBaseTest, ColumnDefinitionRules) {
  const struct {
    int type, width, decimals;
    int code, storedWidth;
  } cases[] = {{'C', 255, 0, 0, 254}, {'C', 256, 0, 16, 0}, {'C', 0, 0, 16, 0}, {'N', 20, 0, 16, 0},
               {'N', 19, 17, 0, 19},  {'N', 5, 4, 16, 0},   {'N', 1, 1, 16, 0}, {'F', 1, 0, 0, 1},
               {'D', 3, 2, 0, 8},     {'L', 9, 9, 0, 1},    {'M', 10, 0, 16, 0}};
  for (const auto& c : cases) {
    const std::string path = Path("rules.dbf");
    DBase t(String(W(path).c_str()));
    ASSERT_TRUE(t.Create(CodePage::ovixCodePageANSI));
    const auto before = ReadAll(path);
    const bool ok = t.AddColumn(String(L"A_LONG_NAME_X"), static_cast<DBase::ovixDataType>(c.type),
                                c.width, c.decimals);
    EXPECT_EQ(ok, c.code == 0) << char(c.type) << c.width;
    EXPECT_EQ(t.GetLastError(), c.code);
    if (!ok) {
      EXPECT_EQ(ReadAll(path), before);
      continue;
    }
    ASSERT_TRUE(t.Open(true, true, CodePage::ovixCodePageDefault));
    EXPECT_EQ(t.GetFieldWidth(0), c.storedWidth);
    EXPECT_EQ(t.GetFieldName(0).str(), L"A_LONG_NAM");         // cut to 10 characters
    EXPECT_EQ(t.GetFieldNumber(String(L"a_long_name_y")), 0);  // compared on 10 characters
    t.Close();
    t.DeleteFileW();
  }
}

TEST_F(DBaseTest, RecordsAppendDeleteCompact) {
  const std::string path = Path("rec.dbf");
  MakeTable(path, {{L"ID", DBase::ovixNumeric, 4, 0}});
  {
    DBase t(String(W(path).c_str()));
    ASSERT_TRUE(t.Open(false, true, CodePage::ovixCodePageDefault));
    EXPECT_EQ(t.GetLastError(), 11);  // no record to make current
    EXPECT_FALSE(t.SetFieldInteger(0, 1));
    EXPECT_EQ(t.GetLastError(), 14);
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(t.AddRecord());
      ASSERT_TRUE(t.SetFieldInteger(0, i));
    }
  }
  auto bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), 32u + 32 + 1 + 5 * 5 + 1);
  EXPECT_EQ(I32(bytes, 4), 5);
  EXPECT_EQ(bytes.back(), 0x1A);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x1A), 1);
  {
    DBase t(String(W(path).c_str()));
    ASSERT_TRUE(t.Open(false, true, CodePage::ovixCodePageDefault));
    ASSERT_TRUE(t.DeleteRecord(2));
    EXPECT_TRUE(t.IsRecordDeleted(2));
    ASSERT_TRUE(t.DeleteRecord(2));         // already deleted: nothing changes
    EXPECT_FALSE(t.SetFieldInteger(0, 9));  // a deleted record takes no values
    EXPECT_EQ(t.GetLastError(), 14);
    EXPECT_TRUE(t.IsRecordDeleted(5));
    EXPECT_FALSE(t.DeleteRecord(-1));
    EXPECT_EQ(t.GetLastError(), 12);
    EXPECT_FALSE(t.DeleteRecord(5));
    EXPECT_EQ(t.GetLastError(), 11);
  }
  bytes = ReadAll(path);
  EXPECT_EQ(I32(bytes, 4), 4);
  EXPECT_TRUE(IsToday(bytes));
  DBase t(String(W(path).c_str()));
  ASSERT_TRUE(t.Open(true, true, CodePage::ovixCodePageDefault));
  std::vector<int> ids;
  for (int i = 0; i < t.GetNumRecords(); ++i) {
    ASSERT_TRUE(t.MoveTo(i));
    ids.push_back(t.GetFieldInteger(0));
  }
  EXPECT_EQ(ids, std::vector<int>({0, 1, 3, 4}));
}

TEST_F(DBaseTest, FieldNameRepairs) {
  const std::string path = Path("names.dbf");
  MakeTable(path, {{L"OID", DBase::ovixCharacter, 2, 0}, {L"NAME", DBase::ovixCharacter, 2, 0}});
  // A second NAME in another case, written past the checks as another writer might.
  auto bytes = ReadAll(path);
  bytes.insert(bytes.begin() + 96, bytes.begin() + 64, bytes.begin() + 96);
  bytes[96] = 'n', bytes[97] = 'a', bytes[98] = 'm', bytes[99] = 'e';
  bytes[8] = 129;
  bytes[10] = 7;
  WriteAll(path, bytes);
  DBase t(String(W(path).c_str()));
  ASSERT_TRUE(t.Open(true, true, CodePage::ovixCodePageDefault));
  ASSERT_EQ(t.GetNumFields(), 3);
  EXPECT_EQ(t.GetFieldName(0).str(), L"OID_1");
  EXPECT_EQ(t.GetFieldName(1).str(), L"NAME");
  EXPECT_EQ(t.GetFieldName(2).str(), L"name_1");
  EXPECT_EQ(t.GetFieldNumber(String(L"Name_1")), 2);
  EXPECT_EQ(t.GetFieldNumber(String(L"nothing")), -1);
  EXPECT_EQ(t.GetFieldName(7).str(), L"");

  const struct {
    std::vector<const wchar_t*> names;
    const wchar_t* repaired;  // the last name after repair
  } cases[] = {{{L"ABC9", L"ABC9"}, L"ABC9_10"},
               {{L"NAME_1", L"NAME_1"}, L"NAME_12"},
               {{L"NAME_", L"NAME_"}, L"NAME_1"},
               {{L"X19", L"X19"}, L"X19_20"},
               {{L"ABCDEFGHIJ", L"abcdefghij"}, L"abcdefgh_1"},
               {{L"SHAPE"}, L"SHAPE_1"},
               {{L"FID"}, L"FID_1"}};
  for (const auto& c : cases) {
    StringArray names;
    for (const wchar_t* n : c.names) names.Insert(n);
    ASSERT_TRUE(DBase::FixDuplicatedFieldNames(names));
    EXPECT_EQ(names[names.GetCount() - 1].str(), c.repaired);
  }
  StringArray empty;
  EXPECT_FALSE(DBase::FixDuplicatedFieldNames(empty));
}

TEST_F(DBaseTest, IndexFileOfAField) {
  const std::string path = Path("cities.dbf");
  MakeTable(path, {{L"POP", DBase::ovixNumeric, 8, 0}});
  DBase t(String(W(path).c_str()));
  ASSERT_TRUE(t.Open(true, true, CodePage::ovixCodePageDefault));
  FileSystemPath index;
  bool current = true;
  EXPECT_FALSE(t.IndexExists(0, index, current));
  EXPECT_EQ(index.GetPathName().str(), W(Path("cities.POP.atx")));
  WriteAll(Path("cities.POP.atx"), {1});
  EXPECT_TRUE(t.IndexExists(0, index, current));
  EXPECT_TRUE(current);
}

TEST_F(DBaseTest, CodePageFromHeaderOrCompanion) {
  const std::string path = Path("cp.dbf");
  MakeTable(path, {{L"T", DBase::ovixCharacter, 10, 0}}, CodePage::ovixCodePageUTF8);
  auto bytes = ReadAll(path);
  EXPECT_EQ(bytes[29], 0);
  auto cpg = ReadAll(Path("cp.cpg"));
  EXPECT_EQ(std::string(cpg.begin(), cpg.end()), "UTF-8");
  {
    DBase t(String(W(path).c_str()));
    ASSERT_TRUE(t.Open(false, true, CodePage::ovixCodePageANSI));
    EXPECT_EQ(t.GetCodePage(), CodePage::ovixCodePageUTF8);
    ASSERT_TRUE(t.AddRecord());
    ASSERT_TRUE(t.SetFieldString(0, String(L"\u00e9t\u00e9")));
  }
  bytes = ReadAll(path);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[66]), 10), "\xc3\xa9t\xc3\xa9     ");
  // Byte 0x57 means the system's ANSI page whatever the companion says.
  bytes[29] = 0x57;
  WriteAll(path, bytes);
  DBase t(String(W(path).c_str()));
  ASSERT_TRUE(t.Open(true, true, CodePage::ovixCodePageUTF8));
  EXPECT_EQ(t.GetCodePage(), CodePage::ovixCodePageANSI);
  EXPECT_EQ(t.GetFieldString(0).str(), L"\u00c3\u00a9t\u00c3\u00a9");
}

TEST_F(DBaseTest, TextAndNumberLayout) {
  const std::string path = Path("val.dbf");
  MakeTable(path, {{L"C5", DBase::ovixCharacter, 5, 0},
                   {L"N10_2", DBase::ovixNumeric, 10, 2},
                   {L"N6_2", DBase::ovixNumeric, 6, 2},
                   {L"N5_2", DBase::ovixNumeric, 5, 2},
                   {L"N5_1", DBase::ovixNumeric, 5, 1},
                   {L"N4", DBase::ovixNumeric, 4, 0},
                   {L"F12", DBase::ovixFloat, 12, 3},
                   {L"D", DBase::ovixDate, 8, 0},
                   {L"L", DBase::ovixLogical, 1, 0}});
  DBase t(String(W(path).c_str()));
  ASSERT_TRUE(t.Open(false, true, CodePage::ovixCodePageDefault));
  ASSERT_TRUE(t.AddRecord());
  const struct {
    int field;
    const wchar_t* text;
    bool ok;
    int error;
    const char* stored;
  } texts[] = {
      {0, L"ab", true, 0, "ab   "},
      {0, L"abcdefg", true, 18, "abcde"},
      {2, L"12", true, 0, " 12.00"},
      {3, L"12", true, 0, "12.00"},        // the blank sign position gives way
      {3, L"123.456", true, 0, "123.4"},   // then fraction digits
      {3, L"123456", false, 17, nullptr},  // never cut to 12345
      {5, L"123456789", false, 17, nullptr},
      {4, L"-0.5", true, 0, " -0.5"},
      {1, L"  3.14159", true, 0, "      3.14"},
      {1, L"7.", true, 0, "      7.00"},
      {1, L"1.5.2", false, 17, nullptr},
      {1, L"1e5e3", false, 17, nullptr},
      {1, L"1.5e3", true, 0, "     1.5e3"},
      {5, L"12.7", true, 0, "  12"},
      {6, L"2.5", true, 0, "         2.5"},
      {7, L"2004-02-31", true, 0, "20040231"},
      {7, L"2004/02/31", true, 0, "20040231"},
      {7, L"2004\\02\\31", true, 0, "20040231"},
      {7, L"2004-13-01", true, 0, "20041301"},
      {7, L"2004-02-41", false, 17, nullptr},
      {7, L"2004-02-32", false, 17, nullptr},
      {7, L"20040201", false, 17, nullptr},
      {8, L"t", true, 0, "Y"},
      {8, L"No", true, 0, "N"},
      {8, L"?", true, 0, "?"},
      {8, L"x", false, 17, nullptr},
      {8, L"", false, 17, nullptr},
  };
  for (const auto& c : texts) {
    ASSERT_TRUE(t.SetFieldNull(c.field));
    EXPECT_EQ(t.SetFieldString(c.field, String(c.text)), c.ok)
        << t.GetFieldName(c.field).c_str() << " " << c.text;
    EXPECT_EQ(t.GetLastError(), c.error) << c.text;
    if (c.stored) {
      EXPECT_EQ(FieldBytes(t, c.field), c.stored) << c.text;
    }
  }
  // "F" 12 gives 12 bytes: the descriptor said 3 decimals but F keeps the text's own digits.
  EXPECT_EQ(FieldBytes(t, 6).size(), 12u);

  const struct {
    int field;
    double value;
    bool ok;
    const char* stored;
  } doubles[] = {{1, 3.14159, true, "      3.14"}, {1, 1e12, true, "  1.00e+12"},
                 {1, -2.5, true, "     -2.50"},    {6, 1234.5, true, "  1.2345e+03"},
                 {4, 1e12, true, "1e+12"},         {5, 1e12, false, "****"}};
  for (const auto& c : doubles) {
    EXPECT_EQ(t.SetFieldDouble(c.field, c.value), c.ok) << c.value;
    EXPECT_EQ(FieldBytes(t, c.field), c.stored) << c.value;
  }
  // An integer wider than the field is marked overflowed, not cut to other digits.
  EXPECT_FALSE(t.SetFieldInteger(5, 123456));
  EXPECT_EQ(FieldBytes(t, 5), "****");
  EXPECT_TRUE(t.SetFieldInteger(5, -123));
  EXPECT_EQ(FieldBytes(t, 5), "-123");
  EXPECT_TRUE(t.SetFieldInteger(8, 5));
  EXPECT_EQ(FieldBytes(t, 8), "Y");
  EXPECT_EQ(t.GetFieldInteger(8), 1);

  // Reading trims trailing blanks but never the first byte.
  ASSERT_TRUE(t.SetFieldString(0, String(L"ab")));
  EXPECT_EQ(t.GetFieldString(0).str(), L"ab");
  ASSERT_TRUE(t.SetFieldNull(0));
  EXPECT_EQ(t.GetFieldString(0).str(), L" ");
  EXPECT_EQ(t.GetFieldDouble(1), -2.5);
  EXPECT_EQ(t.SetFieldInteger(99, 1), false);
  EXPECT_EQ(t.GetLastError(), 7);
}

// Number texts read as the C library's strtod reads them, and numbers written as printf writes
// them, the odd ones included: blanks, signs, exponents, hexadecimal, infinities, stars, a comma,
// trailing bytes, values out of range and halfway cases.
TEST_F(DBaseTest, NumbersReadAndWrittenAsTheCLibraryDoes) {
  const std::string path = Path("num.dbf");
  MakeTable(path, {{L"C", DBase::ovixCharacter, 40, 0},
                   {L"N19_3", DBase::ovixNumeric, 19, 3},
                   {L"N19", DBase::ovixNumeric, 19, 0},
                   {L"N10_2", DBase::ovixNumeric, 10, 2},
                   {L"N6_1", DBase::ovixNumeric, 6, 1},
                   {L"N4", DBase::ovixNumeric, 4, 0},
                   {L"F12", DBase::ovixFloat, 12, 3},
                   {L"F19", DBase::ovixFloat, 19, 0}});
  DBase t(String(W(path).c_str()));
  ASSERT_TRUE(t.Open(false, true, CodePage::ovixCodePageDefault));
  ASSERT_TRUE(t.AddRecord());

  const char* texts[] = {"0",
                         "12",
                         "-7",
                         "  3.14159",
                         "7.",
                         ".5",
                         "-.5",
                         "1234.5678",
                         "1.5e3",
                         "1.5E-3",
                         "-2.5e+02",
                         "1e",
                         "1e+",
                         "+5",
                         "+-5",
                         "--5",
                         "-",
                         ".",
                         "",
                         "   ",
                         "*****",
                         "0x1A",
                         "  0x10  ",
                         "0x1p3",
                         "inf",
                         "-INF",
                         "nan",
                         "infinity",
                         "1,5",
                         "12 34",
                         "1.5.2",
                         "1e5e3",
                         "1e999",
                         "-1e999",
                         "1e-400",
                         "4.9e-324",
                         "2.2250738585072011e-308",
                         "00012",
                         "-0",
                         "179769313486231570000000000000000000000",
                         "1.7976931348623157e308",
                         "0.1000000000000000055511151231257827",
                         "9007199254740993",
                         "12abc",
                         "\t5",
                         "5\t",
                         "123456789012345678901234567890.5",
                         "-0.000000000001",
                         "0.1",
                         "-0.0",
                         "  -12.50  ",
                         "0.000000000000001",
                         "123456789012345",
                         "1234567890123456",
                         "999999999999999.9",
                         "0.30000000000000004",
                         "2.675"};
  for (const char* text : texts) {
    std::wstring wide(text, text + std::strlen(text));
    ASSERT_TRUE(t.SetFieldString(0, String(wide.c_str())));
    const std::string stored = FieldBytes(t, 0);
    const double expected = std::strtod(stored.c_str(), nullptr);
    const double got = t.GetFieldDouble(0);
    EXPECT_TRUE(std::isnan(expected)
                    ? std::isnan(got) && std::signbit(got) == std::signbit(expected)
                    : std::memcmp(&got, &expected, sizeof got) == 0)
        << "'" << text << "' " << got << " " << expected;
    const double whole = std::trunc(expected);
    EXPECT_EQ(t.GetFieldInteger(0), whole >= INT32_MIN && whole <= INT32_MAX ? int(whole) : 0)
        << text;
  }

  // What the fields hold, written through the C library as the table lays numbers out: fixed
  // decimals on 'N' fields, else (or when too wide) the exponent form with the precision that the
  // width leaves, and stars when nothing fits.
  auto printed = [](double value, int type, int width, int decimals) {
    char buffer[1024];
    std::string text;
    if (type == 'N') {
      std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
      text = buffer;
    }
    if (type != 'N' || static_cast<int>(text.size()) > width) {
      for (int precision = std::max(width - 8, 0); precision >= 0; --precision) {
        std::snprintf(buffer, sizeof buffer, "%*.*e", width, precision, value);
        text = buffer;
        if (static_cast<int>(text.size()) <= width) break;
      }
    }
    if (static_cast<int>(text.size()) > width) text.assign(static_cast<size_t>(width), '*');
    return text;
  };
  const double values[] = {0.0,
                           -0.0,
                           0.5,
                           1.5,
                           2.5,
                           0.125,
                           0.375,
                           1.005,
                           -2.675,
                           3.14159,
                           0.1,
                           2.0 / 3.0,
                           1e12,
                           -1e12,
                           123456789.125,
                           1e-7,
                           5e-324,
                           1.7976931348623157e308,
                           -1.7976931348623157e308,
                           9.5,
                           99.95,
                           999999.95,
                           std::nan(""),
                           -std::nan(""),
                           HUGE_VAL,
                           -HUGE_VAL};
  for (int field = 1; field < t.GetNumFields(); ++field) {
    const int type = t.GetFieldType(field);
    const int width = t.GetFieldWidth(field);
    const int decimals = t.GetFieldDecimals(field);
    for (double value : values) {
      const std::string expected = printed(value, type, width, decimals);
      EXPECT_EQ(t.SetFieldDouble(field, value), expected[0] != '*');
      EXPECT_EQ(FieldBytes(t, field), expected) << field << " " << value;
    }
    for (int value : {0, 7, -1, 123, -123, 99999, 2147483647, INT32_MIN}) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%*d", width, value);
      const bool fits = static_cast<int>(std::strlen(buffer)) <= width;
      EXPECT_EQ(t.SetFieldInteger(field, value), fits) << field << " " << value;
      EXPECT_EQ(FieldBytes(t, field), fits ? std::string(buffer) : std::string(width, '*'))
          << field << " " << value;
    }
  }
}

TEST_F(DBaseTest, VariantValues) {
  const std::string path = Path("var.dbf");
  MakeTable(path, {{L"N10", DBase::ovixNumeric, 10, 0},
                   {L"N9", DBase::ovixNumeric, 9, 0},
                   {L"N4", DBase::ovixNumeric, 4, 0},
                   {L"N8_2", DBase::ovixNumeric, 8, 2},
                   {L"N9_2", DBase::ovixNumeric, 9, 2},
                   {L"F13", DBase::ovixFloat, 13, 0},
                   {L"F14", DBase::ovixFloat, 14, 0},
                   {L"D", DBase::ovixDate, 8, 0},
                   {L"L", DBase::ovixLogical, 1, 0},
                   {L"C", DBase::ovixCharacter, 4, 0}});
  DBase t(String(W(path).c_str()));
  ASSERT_TRUE(t.Open(false, true, CodePage::ovixCodePageDefault));
  ASSERT_TRUE(t.AddRecord());
  const VARTYPE expected[] = {VT_R8, VT_I4, VT_I2,   VT_R4, VT_R8,
                              VT_R4, VT_R8, VT_NULL, VT_I2, VT_BSTR};
  VARIANT v;
  VariantInit(&v);
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(t.GetValue(i, v));
    EXPECT_EQ(v.vt, expected[i]) << i;
  }
  VariantClear(&v);

  v.vt = VT_I4;
  v.lVal = 1234567;
  ASSERT_TRUE(t.PutValue(1, v));
  EXPECT_EQ(FieldBytes(t, 1), "  1234567");
  v.vt = VT_R8;
  v.dblVal = 2.25;
  ASSERT_TRUE(t.PutValue(4, v));
  EXPECT_EQ(FieldBytes(t, 4), "     2.25");
  v.vt = VT_DATE;
  v.date = 38046.75;  // 2004-02-29, evening
  ASSERT_TRUE(t.PutValue(7, v));
  EXPECT_EQ(FieldBytes(t, 7), "20040229");
  ASSERT_TRUE(t.GetValue(7, v));
  EXPECT_EQ(v.vt, VT_DATE);
  EXPECT_EQ(v.date, 38046.0);
  v.vt = VT_I2;
  v.iVal = 1;
  ASSERT_TRUE(t.PutValue(8, v));
  EXPECT_EQ(FieldBytes(t, 8), "Y");
  v.iVal = -1;
  ASSERT_TRUE(t.PutValue(8, v));
  EXPECT_EQ(FieldBytes(t, 8), "N");
  v.vt = VT_BOOL;
  v.boolVal = VARIANT_TRUE;
  ASSERT_TRUE(t.PutValue(8, v));  // not a type the field takes: left blank
  EXPECT_EQ(FieldBytes(t, 8), " ");
  v.vt = VT_NULL;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(t.PutValue(i, v));
  ASSERT_TRUE(t.GetValue(7, v));
  EXPECT_EQ(v.vt, VT_NULL);
  ASSERT_TRUE(t.GetValue(1, v));
  EXPECT_EQ(v.lVal, 0);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(L"abcdef");
  ASSERT_TRUE(t.PutValue(9, v));
  VariantClear(&v);
  ASSERT_TRUE(t.GetValue(9, v));
  EXPECT_STREQ(v.bstrVal, L"abcd");
  VariantClear(&v);
}

TEST_F(DBaseTest, MemoFieldsHaveNoValues) {
  const std::string path = Path("memo.dbf");
  MakeTable(path, {{L"A", DBase::ovixCharacter, 3, 0}});
  auto bytes = ReadAll(path);
  bytes[32 + 11] = 'M';
  WriteAll(path, bytes);
  DBase t(String(W(path).c_str()));
  ASSERT_TRUE(t.Open(false, true, CodePage::ovixCodePageDefault));
  ASSERT_TRUE(t.AddRecord());
  VARIANT v;
  VariantInit(&v);
  EXPECT_FALSE(t.GetValue(0, v));
  EXPECT_EQ(v.vt, VT_EMPTY);
  v.vt = VT_I4;
  v.lVal = 3;
  EXPECT_FALSE(t.PutValue(0, v));
  EXPECT_EQ(t.GetLastError(), 14);
  EXPECT_EQ(v.lVal, 3);
}

TEST_F(DBaseTest, AddAndDropColumnsRewriteRecords) {
  const std::string path = Path("rw.dbf");
  MakeTable(path, {{L"A", DBase::ovixCharacter, 3, 0},
                   {L"B", DBase::ovixNumeric, 4, 0},
                   {L"C", DBase::ovixCharacter, 2, 0}});
  {
    DBase t(String(W(path).c_str()));
    ASSERT_TRUE(t.Open(false, true, CodePage::ovixCodePageDefault));
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(t.AddRecord());
      t.SetFieldString(0, String(std::to_wstring(i).c_str()));
      t.SetFieldInteger(1, 10 + i);
      t.SetFieldString(2, String(L"z"));
    }
    ASSERT_TRUE(t.DeleteRecord(1));
    ASSERT_TRUE(t.AddColumn(String(L"NEW"), DBase::ovixNumeric, 6, 2));
    EXPECT_TRUE(t.IsOpen());
    ASSERT_EQ(t.GetNumRecords(), 2);
    ASSERT_EQ(t.GetNumFields(), 4);
    ASSERT_TRUE(t.MoveTo(1));
    EXPECT_EQ(t.GetFieldString(0).str(), L"2");
    EXPECT_EQ(t.GetFieldDouble(3), 0.0);
    EXPECT_EQ(t.GetFieldString(3).str(), L"");  // zero bytes: empty text
    ASSERT_TRUE(t.DropColumn(String(L"b")));
    ASSERT_EQ(t.GetNumFields(), 3);
    EXPECT_EQ(t.GetFieldName(1).str(), L"C");
    ASSERT_TRUE(t.MoveTo(0));
    EXPECT_EQ(t.GetFieldString(0).str(), L"0");
    EXPECT_EQ(t.GetFieldString(1).str(), L"z");
    const auto before = ReadAll(path);
    EXPECT_FALSE(t.DropColumn(String(L"nothing")));
    t.Close();
    EXPECT_EQ(ReadAll(path), before);
  }
  auto bytes = ReadAll(path);
  EXPECT_EQ(U16(bytes, 8), 32 + 3 * 32 + 1);
  EXPECT_EQ(U16(bytes, 10), 1 + 3 + 2 + 6);
  EXPECT_EQ(bytes.size(), 32u + 3 * 32 + 1 + 2 * 12 + 1);
}

TEST_F(DBaseTest, DamagedTablesAreRefusedUntouched) {
  const std::string path = Path("bad.dbf");
  MakeTable(path, {{L"A", DBase::ovixCharacter, 3, 0}});
  {
    DBase t(String(W(path).c_str()));
    ASSERT_TRUE(t.Open(false, true, CodePage::ovixCodePageDefault));
    ASSERT_TRUE(t.AddRecord());
    ASSERT_TRUE(t.SetFieldString(0, String(L"abc")));
  }
  const auto good = ReadAll(path);
  const struct {
    const char* what;
    size_t at;
    uint8_t value;
    size_t truncate;
  } cases[] = {{"record count past the end", 4, 9, 0}, {"header length past the end", 9, 0x7F, 0},
               {"zero record length", 10, 0, 0},       {"field wider than the record", 48, 200, 0},
               {"truncated header", 0, 3, 20},         {"truncated records", 0, 3, 67}};
  for (const auto& c : cases) {
    auto bytes = good;
    if (c.truncate)
      bytes.resize(c.truncate);
    else if (c.at == 10)
      bytes[10] = bytes[11] = 0;
    else
      bytes[c.at] = c.value;
    WriteAll(path, bytes);
    DBase t(String(W(path).c_str()));
    EXPECT_FALSE(t.Open(false, true, CodePage::ovixCodePageDefault)) << c.what;
    EXPECT_EQ(t.GetLastError(), 22) << c.what;
    t.Close();
    EXPECT_EQ(ReadAll(path), bytes) << c.what;
  }
  DBase missing(String(W(Path("none.dbf")).c_str()));
  EXPECT_FALSE(missing.Open(true, true, CodePage::ovixCodePageDefault));
  EXPECT_EQ(missing.GetLastError(), 3);
}

TEST_F(DBaseTest, ToolWrittenTablesReadBack) {
  if (!HaveTool("dbfcreate") || !HaveTool("dbfadd")) GTEST_SKIP() << "shapelib tools missing";
  const std::string path = Path("tool.dbf");
  int rc = 0;
  Shell("timeout 20 dbfcreate " + path + " -s NAME 12 -n POP 9 0 -n AREA 10 3", &rc);
  ASSERT_EQ(rc, 0);
  Shell("timeout 20 dbfadd " + path + " 'Caf\xc3\xa9 x' 12345 3.25", &rc);
  Shell("timeout 20 dbfadd " + path + " b -7 1234.5678", &rc);
  DBase t(String(W(path).c_str()));
  ASSERT_TRUE(t.Open(true, true, CodePage::ovixCodePageDefault));
  ASSERT_EQ(t.GetNumRecords(), 2);
  ASSERT_EQ(t.GetNumFields(), 3);
  EXPECT_EQ(t.GetFieldType(1), 'N');
  EXPECT_EQ(t.GetFieldWidth(2), 10);
  EXPECT_EQ(t.GetFieldDecimals(2), 3);
  // The field texts, leading blanks aside, are what dbfdump -r prints for each field.
  const std::string dump = Shell("timeout 20 dbfdump -r -m " + path);
  std::string ours;
  for (int r = 0; r < 2; ++r) {
    ASSERT_TRUE(t.MoveTo(r));
    ours += "\nRecord: " + std::to_string(r) + "\n";
    for (int f = 0; f < 3; ++f) {
      std::string raw = t.GetFieldPointer(f);
      raw.erase(0, raw.find_first_not_of(' '));
      raw.resize(t.GetFieldWidth(f), ' ');
      ours += test_support::Narrow(t.GetFieldName(f).str()) + ": " + raw + "\n";
    }
  }
  EXPECT_EQ(dump, ours + "\n");
  EXPECT_EQ(t.GetFieldInteger(1), -7);
  EXPECT_DOUBLE_EQ(t.GetFieldDouble(2), 1234.568);
  ASSERT_TRUE(t.MoveTo(0));
  EXPECT_EQ(t.GetFieldInteger(1), 12345);

  if (!HaveTool("ogr2ogr") || !HaveTool("ogrinfo")) return;
  // Dates and a deleted record written by another tool.
  WriteAll(Path("in.csv"), {});
  {
    std::string csv = "name,d,n\nab,2024-02-29,12\ncd,,\nef,1999-12-31,-3\n";
    WriteAll(Path("in.csv"), std::vector<uint8_t>(csv.begin(), csv.end()));
    std::string types = "\"String(10)\",\"Date\",\"Integer(5)\"\n";
    WriteAll(Path("in.csvt"), std::vector<uint8_t>(types.begin(), types.end()));
  }
  // The tool picks its output driver from the ".dbf" extension.
  Shell("timeout 60 ogr2ogr " + Path("gd.dbf") + " " + Path("in.csv"), &rc);
  ASSERT_EQ(rc, 0);
  Shell("timeout 60 ogrinfo -update -q -oo AUTO_REPACK=NO " + Path("gd.dbf") +
            " -dialect SQLite -sql \"DELETE FROM gd WHERE name = 'cd'\"",
        &rc);
  DBase g(String(W(Path("gd.dbf")).c_str()));
  ASSERT_TRUE(g.Open(true, true, CodePage::ovixCodePageDefault));
  ASSERT_EQ(g.GetNumRecords(), 3);
  EXPECT_FALSE(g.IsRecordDeleted(0));
  EXPECT_TRUE(g.IsRecordDeleted(1));
  ASSERT_TRUE(g.MoveTo(0));
  VARIANT v;
  VariantInit(&v);
  ASSERT_TRUE(g.GetValue(1, v));
  EXPECT_EQ(v.vt, VT_DATE);
  EXPECT_EQ(v.date, 45351.0);  // 2024-02-29
  ASSERT_TRUE(g.MoveTo(2));
  EXPECT_EQ(g.GetFieldString(0).str(), L"ef");
  EXPECT_EQ(g.GetFieldInteger(2), -3);
  const auto date = g.GetFieldDate(1);
  EXPECT_EQ(std::wstring(date.text, 8), L"19991231");
}

TEST_F(DBaseTest, OurTablesReadByTools) {
  if (!HaveTool("dbfdump")) GTEST_SKIP() << "shapelib tools missing";
  const std::string path = Path("ours.dbf");
  MakeTable(path, {{L"NAME", DBase::ovixCharacter, 8, 0},
                   {L"POP", DBase::ovixNumeric, 9, 0},
                   {L"AREA", DBase::ovixNumeric, 10, 2},
                   {L"F", DBase::ovixFloat, 13, 0},
                   {L"WHEN", DBase::ovixDate, 8, 0},
                   {L"OK", DBase::ovixLogical, 1, 0}});
  {
    DBase t(String(W(path).c_str()));
    ASSERT_TRUE(t.Open(false, true, CodePage::ovixCodePageDefault));
    ASSERT_TRUE(t.AddRecord());
    t.SetFieldString(0, String(L"Paris"));
    t.SetFieldInteger(1, 2148000);
    t.SetFieldDouble(2, 105.4);
    t.SetFieldDouble(3, 1.5);
    t.SetFieldString(4, String(L"2024-02-29"));
    t.SetFieldLogical(5, true);
    ASSERT_TRUE(t.AddRecord());
    t.SetFieldString(0, String(L"gone"));
    ASSERT_TRUE(t.AddRecord());
    t.SetFieldString(0, String(L"Big"));
    t.SetFieldDouble(2, 1e12);
    t.SetFieldLogical(5, false);
    ASSERT_TRUE(t.DeleteRecord(1));
    ASSERT_TRUE(t.Flush());
    // Before compaction the deleted record carries '*'.
    const auto bytes = ReadAll(path);
    const size_t second = t.GetHeader().headerLength + t.GetHeader().recordLength;
    EXPECT_EQ(bytes[second], '*');
    ASSERT_TRUE(t.CommitChanges());
  }
  const std::string dump = Shell("timeout 20 dbfdump -r " + path);
  EXPECT_EQ(dump,
            "NAME           POP       AREA             F     WHEN OK \n"
            "Paris    2148000   105.40     1.50000e+00   20240229 Y  \n"
            "Big                1.00e+12                          N  \n");
  if (HaveTool("ogrinfo")) {
    const std::string info = Shell("timeout 60 ogrinfo -ro -q -al " + path);
    EXPECT_NE(info.find("WHEN (Date) = 2024/02/29"), std::string::npos) << info;
    EXPECT_NE(info.find("NAME (String) = Big"), std::string::npos) << info;
  }
}

TEST_F(DBaseTest, CodePagesReadByTool) {
  if (!HaveTool("ogrinfo")) GTEST_SKIP() << "gdal tools missing";
  const struct {
    CodePage::ovixCodePageEnum kind;
    const char* file;
    uint8_t languageDriver;
    const char* cpg;
  } cases[] = {{CodePage::ovixCodePageANSI, "ansi.dbf", 0x57, nullptr},
               {CodePage::ovixCodePageUTF8, "utf8.dbf", 0, "UTF-8"},
               {CodePage::ovixCodePageOEM, "oem.dbf", 0x1B, nullptr},
               {CodePage::ovixCodePageISO, "iso.dbf", 0, "ISO 88591"}};
  for (const auto& c : cases) {
    const std::string path = Path(c.file);
    MakeTable(path, {{L"T", DBase::ovixCharacter, 10, 0}}, c.kind);
    {
      DBase t(String(W(path).c_str()));
      ASSERT_TRUE(t.Open(false, true, CodePage::ovixCodePageDefault));
      ASSERT_TRUE(t.AddRecord());
      ASSERT_TRUE(t.SetFieldString(0, String(L"caf\u00e9")));
    }
    const auto bytes = ReadAll(path);
    EXPECT_EQ(bytes[29], c.languageDriver) << c.file;
    const auto cpg = ReadAll(path.substr(0, path.size() - 4) + ".cpg");
    EXPECT_EQ(std::string(cpg.begin(), cpg.end()), c.cpg ? c.cpg : "") << c.file;
    const std::string info = Shell("timeout 60 ogrinfo -ro -q -al " + path);
    EXPECT_NE(info.find("T (String) = caf\xc3\xa9"), std::string::npos) << c.file << "\n" << info;
  }
}

}  // namespace pagestore
