// The data file base: the factory, temporary paths, deleting and copying a table's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <test_support/build_paths.h>
#include <test_support/temp_registry.h>

#include "fake_workspace.h"
#include "storage/datafile.h"
#include "storage/standard_datafile.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class DatafileTest : public ::testing::Test {
 protected:
  test_support::TempFolder folder_;
  FakeWorkspace workspace_{folder_.path()};
};

TEST_F(DatafileTest, CreateInstanceMakesTheStandardFormatAndRefusesUnknownOnes) {
  Datafile* datafile = reinterpret_cast<Datafile*>(1);
  EXPECT_EQ(E_FAIL,
            Datafile::CreateInstance(&workspace_, String(L"t"), String(L"a00000009.gdbtable"),
                                     static_cast<Datafile::DatafileFormat>(3), &datafile));
  EXPECT_EQ(nullptr, datafile);
  ASSERT_EQ(S_OK, Datafile::CreateInstance(&workspace_, String(L"t"), String(L"a00000009.gdbtable"),
                                           Datafile::Standard, &datafile));
  std::unique_ptr<Datafile> owned(datafile);
  EXPECT_EQ(Datafile::Standard, owned->GetFormat());
  EXPECT_FALSE(owned->IsOpen());
  EXPECT_EQ(test_support::Widen(folder_.path() + "/a00000009.gdbtable"),
            owned->GetPath().GetPathName().str());
  EXPECT_FALSE(owned->IsTemporary());
}

TEST_F(DatafileTest, TemporaryDataFilesGetDistinctBracedGuidPaths) {
  Datafile* first = nullptr;
  Datafile* second = nullptr;
  ASSERT_EQ(S_OK, Datafile::CreateTempInstance(&workspace_, String(L"t"), &first));
  ASSERT_EQ(S_OK, Datafile::CreateTempInstance(&workspace_, String(L"t"), &second));
  std::unique_ptr<Datafile> a(first), b(second);
  EXPECT_TRUE(a->IsTemporary());
  String name = a->GetPath().GetFile();
  EXPECT_EQ(L'{', name.GetAt(0));
  EXPECT_EQ(String(L"}.gdbtable"), name.Right(10));
  EXPECT_EQ(38 + 9, name.GetLength());
  EXPECT_FALSE(a->GetPath().GetPathName() == b->GetPath().GetPathName());
}

TEST_F(DatafileTest, DeleteRemovesCompanionsAndKeepsLockFiles) {
  fs::path dir(folder_.path());
  for (const char* name : {"a00000009.gdbtablx", "a00000009.gdbindexes", "a00000009.FDO_x.atx",
                           "a00000009.sr.lock", "a00000009.ed.LOCK", "a0000000a.gdbtable"})
    Touch(dir / name);
  fs::create_directory(dir / "a00000009.spx");
  Touch(dir / "a00000009.spx" / "inner");
  // The main file is already gone: the companions still go.
  EXPECT_EQ(S_OK, Datafile::Delete(FileSystemPath(
                      test_support::Widen((dir / "a00000009.gdbtable").string()).c_str())));
  EXPECT_EQ((std::set<std::string>{"a00000009.ed.LOCK", "a00000009.sr.lock", "a0000000a.gdbtable"}),
            Names(dir));
}

TEST_F(DatafileTest, CopyTakesEveryFileOfTheBaseNameUnderTheNewName) {
  fs::path dir(folder_.path());
  fs::path target = dir / "copy";
  fs::create_directory(target);
  for (const char* name : {"a00000009.gdbtable", "a00000009.gdbtablx", "a00000009.FDO_x.atx"})
    Touch(dir / name);
  StandardDatafile table(&workspace_, String(L"t"), String(L"a00000009.gdbtable"));
  std::wstring to = test_support::Widen(target.string());
  EXPECT_EQ(S_OK, table.Copy(to.c_str(), L"a0000000b"));
  EXPECT_EQ(
      (std::set<std::string>{"a0000000b.gdbtable", "a0000000b.gdbtablx", "a0000000b.FDO_x.atx"}),
      Names(target));
  // Without a base name the table keeps its own.
  fs::remove_all(target);
  fs::create_directory(target);
  EXPECT_EQ(S_OK, table.Copy(to.c_str(), nullptr));
  EXPECT_EQ(1u, Names(target).count("a00000009.FDO_x.atx"));
  // A destination that does not exist gives the system error as a result.
  std::wstring missing = test_support::Widen((dir / "missing" / "deeper").string());
  EXPECT_EQ(static_cast<HRESULT>(0x80070002), table.Copy(missing.c_str(), nullptr));
}

}  // namespace
}  // namespace folderstore
