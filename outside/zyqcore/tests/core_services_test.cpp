// The framework core's services of folder walks, file status, folder removal, temporary names and
// the GUID-text cipher.
#include <filesystem>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <test_support/build_paths.h>
#include <test_support/temp_registry.h>
#include <zyqcore/directory_cursor.h>
#include <zyqcore/encrypt.h>
#include <zyqcore/file.h>
#include <zyqcore/file_stat.h>
#include <zyqcore/file_system_path.h>
#include <zyqcore/variant.h>

namespace {

namespace fs = std::filesystem;

class CoreServicesTest : public ::testing::Test {
 protected:
  std::wstring Path(const std::string& name) const {
    return test_support::Widen((fs::path(folder_.path()) / name).string());
  }
  void Touch(const std::string& name, const std::string& text = "x") const {
    std::ofstream(fs::path(folder_.path()) / name) << text;
  }
  test_support::TempFolder folder_;
};

TEST_F(CoreServicesTest, DirectoryCursorGivesTheMatchingEntriesAndWhetherTheyAreFolders) {
  Touch("a00000009.gdbtable");
  Touch("a00000009.FDO_x.atx");
  Touch("a00000009_temp.gdbtable");
  Touch("a0000000a.gdbtable");
  Touch("a0000000a.gdbtable.sr.lock");
  fs::create_directory(fs::path(folder_.path()) / "a00000009.spx");
  struct Case {
    std::string pattern;
    std::set<std::wstring> names;
  } cases[] = {
      {"a00000009.*", {L"a00000009.gdbtable", L"a00000009.FDO_x.atx", L"a00000009.spx"}},
      {"*.lock", {L"a0000000a.gdbtable.sr.lock"}},
      {"nothing.*", {}},
  };
  for (const Case& c : cases) {
    std::set<std::wstring> names;
    DirectoryCursor cursor(Path(c.pattern).c_str());
    while (cursor.Next()) {
      names.insert(cursor.GetName().str());
      EXPECT_EQ(cursor.GetName() == L"a00000009.spx", cursor.IsDirectory());
      EXPECT_EQ(Path(test_support::Narrow(cursor.GetName().str())), cursor.GetPath().str());
    }
    EXPECT_EQ(c.names, names) << c.pattern;
    EXPECT_FALSE(cursor.Next());
  }
  DirectoryCursor missing(Path("absent/*.x").c_str());
  EXPECT_FALSE(missing.Next());
}

TEST_F(CoreServicesTest, FileStatReportsSizeTimesAndAccess) {
  Touch("data", "12345");
  FileStat status(Path("data").c_str());
  ASSERT_TRUE(status.IsValid());
  EXPECT_EQ(5u, status.GetSize());
  int64_t modified = 0;
  EXPECT_TRUE(status.GetFileTime(FileStat::LastModification, &modified));
  EXPECT_GT(modified, 0);
  EXPECT_FALSE(status.GetFileTime(3, &modified));
  EXPECT_EQ(6, status.GetFileMode());
  fs::permissions(fs::path(folder_.path()) / "data", fs::perms::owner_read);
  if (geteuid() != 0) {
    EXPECT_EQ(4, FileStat(Path("data").c_str()).GetFileMode());
  }
  EXPECT_FALSE(FileStat(Path("absent").c_str()).IsValid());
}

TEST_F(CoreServicesTest, DeleteDirectoryRemovesAFolderWithItsContent) {
  fs::path tree = fs::path(folder_.path()) / "tree";
  fs::create_directories(tree / "inner");
  std::ofstream(tree / "inner" / "file") << "x";
  EXPECT_TRUE(File::DeleteDirectory(test_support::Widen(tree.string()).c_str()));
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(File::DeleteDirectory(test_support::Widen(tree.string()).c_str()));
}

TEST_F(CoreServicesTest, GetTempNameNamesANewFileInTheTemporaryFolder) {
  String first = GetTempName(L"gdb", L"tmp");
  String second = GetTempName(L"gdb", L"tmp");
  EXPECT_FALSE(first == second);
  FileSystemPath path(first);
  EXPECT_EQ(String(L".tmp"), path.GetExtension());
  EXPECT_EQ(0, path.GetFile().Find(L"gdb"));
  EXPECT_FALSE(path.Exists());
}

TEST(EncryptTest, TextsComeBackFromTheirEncipheredBytes) {
  for (const wchar_t* text : {L"{8B9A2A6E-5C1D-4B1E-9F61-0A1B2C3D4E5F}", L"", L"a\U0001F600z"}) {
    Variant bytes;
    ASSERT_EQ(S_OK, Encrypt::EncryptString(text, &bytes));
    ASSERT_EQ(VT_ARRAY | VT_UI1, bytes.vt);
    String back;
    ASSERT_EQ(S_OK, Encrypt::DecryptString(bytes, back));
    EXPECT_EQ(String(text), back);
  }
}

TEST(EncryptTest, TheFormIsNotThePlainText) {
  Variant bytes;
  ASSERT_EQ(S_OK, Encrypt::EncryptString(L"{AAAA}", &bytes));
  LONG upper = -1;
  SafeArrayGetUBound(bytes.parray, 1, &upper);
  ASSERT_EQ(11, upper);
  uint8_t* data = nullptr;
  ASSERT_EQ(S_OK, SafeArrayAccessData(bytes.parray, reinterpret_cast<void**>(&data)));
  EXPECT_NE(0, std::memcmp(data, "{\0A\0A\0A\0A\0}\0", 12));
  SafeArrayUnaccessData(bytes.parray);
}

TEST(EncryptTest, DecryptRefusesWhatIsNotAnEvenByteArray) {
  String text(L"kept");
  Variant number(int32_t{5});
  EXPECT_EQ(E_INVALIDARG, Encrypt::DecryptString(number, text));
  Variant odd;
  odd.vt = VT_ARRAY | VT_UI1;
  odd.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
  EXPECT_EQ(E_INVALIDARG, Encrypt::DecryptString(odd, text));
  EXPECT_EQ(String(L"kept"), text);
  EXPECT_EQ(E_POINTER, Encrypt::EncryptString(L"x", nullptr));
}

}  // namespace
