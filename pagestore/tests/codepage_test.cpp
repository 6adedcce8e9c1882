#include <pagestore/code_page.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <test_support/build_paths.h>
#include <test_support/debug_capture.h>
#include <test_support/temp_registry.h>
#include <zyqcore/locale.h>
#include <zyqcore/reg_key.h>

namespace pagestore {

namespace {

// Runs a test under a given user locale and install folder, restoring both afterwards.
class CodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OVIXLocale::OverrideLocale("en_US.UTF-8");
    unsetenv("OVIX_INSTALL_DIR");
  }
  void TearDown() override {
    OVIXLocale::OverrideLocale(nullptr);
    unsetenv("OVIX_INSTALL_DIR");
  }
  // Points the table folder at a fresh folder and answers the folder of the table files.
  std::string UseTableFolder() {
    setenv("OVIX_INSTALL_DIR", folder_.path().c_str(), 1);
    const std::string tables = folder_.path() + "/locale/codepage";
    std::filesystem::create_directories(tables);
    return tables;
  }
  static void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::wstring ToWide(CodePage& cp, const std::string& bytes, int size = 64) {
    std::vector<wchar_t> out(size, L'#');
    cp.Source2Native(bytes.c_str(), out.data(), size);
    return out.data();
  }
  static std::string ToBytes(CodePage& cp, const std::wstring& text, int size = 64) {
    std::vector<char> out(size, '#');
    cp.Native2Source(text.c_str(), out.data(), size);
    return out.data();
  }

  test_support::TempRegistry registry_;
  test_support::TempFolder folder_;
};

}  // namespace

TEST_F(CodePageTest, NumbersFromNames) {
  CodePage cp;
  const struct {
    const wchar_t* name;
    uint32_t number;
  } cases[] = {{L"UTF-8", 65001},
               {L"utf8", 65001},
               {L"Utf-8 text", 65001},
               {L"8859-15", 885915},
               {L"BIG5", 950},
               {L"ANSI 1252", 1252},
               {L"ISO 8859-1", 88591},
               {L"OEM 437", 437},
               {L"Default 1252", 1252},
               {L"SJIS", 932},
               {L"ALARABI", 448},
               {L"ASMO 449", 449},
               {L"OEM", 437},
               {L"ansi", 1252},
               {L"EUC", 88591},
               {L"nothing", 0},
               {L"x0000000043700", 437},  // only the first 11 digits count
               {L"", 0}};
  for (const auto& c : cases) EXPECT_EQ(cp.FindCodePageId(String(c.name)), c.number) << c.name;

  const struct {
    uint32_t number;
    CodePage::ovixCodePageEnum kind;
  } kinds[] = {{0, CodePage::ovixCodePageDefault},  {437, CodePage::ovixCodePageOEM},
               {1249, CodePage::ovixCodePageOEM},   {1250, CodePage::ovixCodePageANSI},
               {65001, CodePage::ovixCodePageUTF8}, {88590, CodePage::ovixCodePageANSI},
               {88591, CodePage::ovixCodePageISO},  {448, CodePage::ovixCodePageOEM}};
  for (const auto& k : kinds) EXPECT_EQ(CodePage::FindCodePageType(k.number), k.kind) << k.number;
}

TEST_F(CodePageTest, NamesParseBack) {
  const struct {
    unsigned long number;
    const wchar_t* name;
  } cases[] = {{1252, L"ANSI 1252"}, {437, L"OEM 437"},  {88591, L"ISO 88591"},  {65001, L"UTF-8"},
               {448, L"ALARABI"},    {449, L"ASMO 449"}, {885915, L"ISO 885915"}};
  for (const auto& c : cases) {
    CodePage cp(c.number);
    EXPECT_EQ(cp.GetCodePageId(), c.number);
    EXPECT_EQ(cp.GetCodePageName().str(), c.name);
    EXPECT_EQ(cp.FindCodePageId(cp.GetCodePageName()), c.number) << c.name;
  }
  OVIXLocale::OverrideLocale("ja_JP.UTF-8");
  CodePage euc(CodePage::ovixCodePageISO);
  EXPECT_EQ(euc.GetCodePageId(), 885932u);
  EXPECT_EQ(euc.GetCodePageName().str(), L"EUC");
  EXPECT_EQ(euc.FindCodePageId(euc.GetCodePageName()), 885932u);
}

TEST_F(CodePageTest, DefaultFromRegistryAndLanguageDrivers) {
  CodePage cp;
  EXPECT_EQ(cp.GetCodePageId(), 1252u);  // no registry value: the system's ANSI code page
  {
    CRegKey key;
    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\OVIX\\Common\\CodePage", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &created, nullptr),
              ERROR_SUCCESS);
    const wchar_t value[] = L"UTF-8";
    ASSERT_EQ(RegSetValueExW(created, L"dbfDefault", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(created);
  }
  ASSERT_TRUE(cp.SetCodePage(static_cast<unsigned char>(0)));
  EXPECT_EQ(cp.GetCodePageId(), 65001u);
  ASSERT_TRUE(cp.SetCodePage(static_cast<unsigned char>(0x57)));
  EXPECT_EQ(cp.GetCodePageId(), 1252u);
  ASSERT_TRUE(cp.SetCodePage(static_cast<unsigned char>(0x13)));
  EXPECT_EQ(cp.GetCodePageId(), 932u);
  EXPECT_FALSE(cp.SetCodePage(static_cast<unsigned char>(0x01)));
  EXPECT_EQ(cp.GetCodePageId(), 932u);
  EXPECT_FALSE(cp.SetCodePage(String(L"no such page")));
  EXPECT_FALSE(cp.SetCodePage(0ul));
  EXPECT_EQ(CodePage(String(L"bogus")).GetCodePageId(), 65001u);  // falls back to the default

  // Language 9 (English): 850 is 0x37 (the later row wins), an ANSI page without a row 0x57,
  // an OEM page without a row 0.
  const struct {
    unsigned long number;
    unsigned char id;
  } ids[] = {{850, 0x37}, {437, 0x1B}, {1252, 0x57}, {1251, 0x57}, {866, 0}, {65001, 0}};
  for (const auto& c : ids) EXPECT_EQ(CodePage(c.number).GetDBaseLDId(), c.id) << c.number;
}

TEST_F(CodePageTest, UpperHalfTableFiles) {
  const std::string tables = UseTableFolder();
  // Byte 0x41 is ignored; the second line for 0x80 wins.
  WriteText(tables + "/1251.txt", "41 42\n80 402\n80 2603\nC0 410\n");
  CodePage cp(1251ul);
  ASSERT_TRUE(cp.HasUpperHalfTable());
  EXPECT_EQ(ToWide(cp, "A\x80\xC0"), L"A\u2603\u0410");
  EXPECT_EQ(ToWide(cp, "\xC1"), L"\u0411");  // not in the file: taken from the system's table
  EXPECT_EQ(ToBytes(cp, L"A\u2603\u0402\u4E00"), "A\x80__");
  // The system's own ANSI code page needs no table.
  ASSERT_TRUE(cp.SetCodePage(1252ul));
  EXPECT_FALSE(cp.HasUpperHalfTable());
  EXPECT_EQ(ToWide(cp, "caf\xE9"), L"caf\u00E9");
  EXPECT_EQ(ToBytes(cp, L"caf\u00E9\u20AC"), "caf\xE9\x80");
  // With the file gone the system's table still converts the code page.
  std::filesystem::remove(tables + "/1251.txt");
  CodePage plain(1251ul);
  EXPECT_EQ(ToWide(plain, "\x80"), L"\u0402");
}

TEST_F(CodePageTest, TableFolderFromInstallDirOrLibrary) {
  wchar_t buffer[4096];
  setenv("OVIX_INSTALL_DIR", "/opt/geo", 1);
  ASSERT_TRUE(CodePage::GetDefaultPath(buffer, 4096));
  EXPECT_STREQ(buffer, L"/opt/geo/locale/codepage");
  unsetenv("OVIX_INSTALL_DIR");
  ASSERT_TRUE(CodePage::GetDefaultPath(buffer, 4096));
  const std::string libs = test_support::LibraryDir();
  const std::string root = libs.substr(0, libs.find_last_of('/'));
  EXPECT_EQ(std::wstring(buffer), test_support::Widen(root + "/locale/codepage"));
}

TEST_F(CodePageTest, Utf8Conversions) {
  CodePage cp(65001ul);
  EXPECT_EQ(ToBytes(cp, L"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(ToWide(cp, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), L"\u00E9\u20AC\U0001F600");
  EXPECT_EQ(cp.GetByteLength(L"\u00E9t\u00E9"), 5);
  // 10 bytes into 5 positions: 4 characters and the zero.
  EXPECT_EQ(ToWide(cp, "abcdefghij", 5), L"abcd");
  // A character that does not fit is left out with everything after it.
  EXPECT_EQ(ToBytes(cp, L"a\u00E9", 3), "a");

  test_support::DebugCapture capture;
  const std::wstring bad = ToWide(cp, "\xE0\x80\x80z\xC3");
  ASSERT_EQ(bad.size(), 5u);
  EXPECT_EQ(bad[3], L'z');
  ASSERT_EQ(capture.lines().size(), 4u);
  EXPECT_EQ(capture.lines()[0], L"Wrong character code: (c >= 0xe1 || pFromStr[i + 1] >= 0xa0)\n");
  EXPECT_EQ(capture.lines()[1], L"Wrong character code: (c < 0xc2)\n");
  EXPECT_EQ(capture.lines()[2], L"Wrong character code: (c < 0xc2)\n");
  EXPECT_EQ(capture.lines()[3], L"Wrong character code: (!((pFromStr[i + 1] ^ 0x80) < 0x40))\n");
}

TEST_F(CodePageTest, SevenBitArabic) {
  const std::string tables = UseTableFolder();
  // Index entry i gives the Windows byte of 7-bit byte 0x40 + i: X (0x58) is entry 24, Y 25.
  std::string index;
  for (int i = 0; i < 64; ++i) index += std::to_string(i == 24 ? 0xC7 : i == 25 ? 0xC8 : 0) + " ";
  WriteText(tables + "/arabic7index.txt", index);
  CodePage cp(449ul);
  unsigned char out[32];
  cp.From_Arab7_To_Wincode(reinterpret_cast<const unsigned char*>("ab}XY{cd"), out, sizeof out);
  EXPECT_STREQ(reinterpret_cast<char*>(out),
               "ab\xC7\xC8"
               "cd");
  cp.From_Wincode_To_Arab7(reinterpret_cast<const unsigned char*>("ab\xC7\xC8"
                                                                  "cd"),
                           out, sizeof out);
  EXPECT_STREQ(reinterpret_cast<char*>(out), "ab}XY{cd");
  // Through wide text: 0xC7 and 0xC8 are Arabic alef and beh in the Windows Arabic page.
  EXPECT_EQ(ToWide(cp, "ab}XY{cd"), L"ab\u0627\u0628cd");
  EXPECT_EQ(ToBytes(cp, L"ab\u0627\u0628cd"), "ab}XY{cd");
  // Without the tables the Arabic pages fail, leaving terminated text.
  CodePage none(448ul);
  wchar_t wide[8] = {L'#'};
  std::filesystem::remove(tables + "/arabic7index.txt");
  EXPECT_TRUE(none.Source2Native("ab", wide, 8));  // an absent index file still gives tables
  EXPECT_STREQ(wide, L"ab");
}

TEST_F(CodePageTest, JapaneseAndChineseEuc) {
  unsigned char out[8];
  const unsigned char euc[] = {0xB0, 0xA1, 0};
  EXPECT_EQ(CodePage::EUC2SJIS(euc, out, sizeof out), 2);
  EXPECT_EQ(out[0], 0x88);
  EXPECT_EQ(out[1], 0x9F);
  const unsigned char sjis[] = {0x88, 0x9F, 0xB1, 0};
  CodePage::SJIS2EUC(sjis, out, sizeof out);
  EXPECT_STREQ(reinterpret_cast<char*>(out), "\xB0\xA1\x8E\xB1");

  OVIXLocale::OverrideLocale("ja_JP.UTF-8");
  CodePage jp(CodePage::ovixCodePageISO);
  EXPECT_EQ(ToWide(jp, "\xB0\xA1z"), L"\u4E9Cz");
  EXPECT_EQ(ToBytes(jp, L"\u4E9Cz"), "\xB0\xA1z");

  OVIXLocale::OverrideLocale("zh_TW.UTF-8");
  CodePage tw(CodePage::ovixCodePageISO);
  EXPECT_EQ(tw.GetCodePageId(), 885950u);
  const std::wstring plane1 = ToWide(tw, "\xC4\xA1");
  ASSERT_EQ(plane1.size(), 1u);
  EXPECT_EQ(ToBytes(tw, plane1), "\xC4\xA1");
  const std::wstring plane2 = ToWide(tw, "\x8E\xA2\xA1\xA1");
  ASSERT_EQ(plane2.size(), 1u);
  EXPECT_NE(plane2[0], L'\uFFFD');
  EXPECT_EQ(ToBytes(tw, plane2), "\x8E\xA2\xA1\xA1");
  // A character of plane 4, which decoding does not read, is written as '?'.
  EXPECT_EQ(ToBytes(tw, L"\U00020086"), "?");
  // An unknown plane byte: U+FFFD for 0x8E, then the rest byte by byte.
  const std::wstring bad = ToWide(tw,
                                  "\x8E\xA4"
                                  "ab");
  EXPECT_EQ(bad, L"\uFFFD\uFFFDab");
}

TEST_F(CodePageTest, IsoPageWithoutTableFails) {
  OVIXLocale::OverrideLocale("de_DE.UTF-8");
  CodePage cp(885950ul);  // the Taiwanese EUC page on a European system
  wchar_t wide[8];
  EXPECT_FALSE(cp.Source2Native("a\xC4", wide, 8));
  EXPECT_STREQ(wide, L"a\uFFFD");
  char bytes[8];
  EXPECT_FALSE(cp.Native2Source(L"a\u4E00", bytes, 8));
  EXPECT_STREQ(bytes, "a_");
}

TEST_F(CodePageTest, SystemPagesWriteCharactersTheyLackAsQuestionMarks) {
  // A character the code page cannot hold takes one '?' and the rest of the text follows, as the
  // system converters do; the text is never cut at it. A cut for room still drops the rest.
  CodePage cp(1252ul);
  EXPECT_EQ(ToBytes(cp, L"a\u4E9Cb\u00E9"), "a?b\xE9");
  EXPECT_EQ(ToBytes(cp, L"\uFFFD\uFFFD\uFFFDxyz", 5), "???x");
  EXPECT_EQ(cp.GetByteLength(L"\u4E9C\u4E9C"), 2);
}

}  // namespace pagestore
