// The fixture of the catalog tests: the libraries that fields and indexes come from, a folder that
// holds the geodatabase folder "x.gdb", a workspace fake over it and the catalog it owns, and
// small readers of the folder's files.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <test_support/build_paths.h>
#include <test_support/registered_libraries.h>
#include <test_support/temp_registry.h>
#include <test_support/tools.h>

#include "fake_workspace.h"
#include "storage/catalog.h"

namespace folderstore {

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, libraries_.registered());
    workspace_.catalog = catalog_.get();
  }

  std::string Gdb() const { return folder_.path() + "/x.gdb"; }
  std::string File(const std::string& name) const { return Gdb() + "/" + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

  // A second catalog over the same folder, as another workspace would have.
  std::unique_ptr<Catalog> Reopen(FakeWorkspace& workspace) {
    auto other = std::make_unique<Catalog>(&workspace, test_support::Widen(Gdb()).c_str());
    workspace.catalog = other.get();
    return other;
  }

  // The table's number, or -1 when the catalog does not have it.
  LONG Number(const wchar_t* name, Datafile::DatafileFormat* format = nullptr) {
    LONG number = -1;
    Datafile::DatafileFormat found = Datafile::Standard;
    bool delta = false;
    catalog_->FindTableID(name, number, found, delta);
    if (format) *format = found;
    return number;
  }

  test_support::RegisteredLibraries libraries_{"ovix_strataform", "ovix_objects", "ovix_xml",
                                               "ovix_geometry", "ovix_recordkit"};
  test_support::TempFolder folder_;
  FakeWorkspace workspace_{folder_.path() + "/x.gdb"};
  std::unique_ptr<Catalog> catalog_ = std::make_unique<Catalog>(
      &workspace_, test_support::Widen(folder_.path() + "/x.gdb").c_str());
};

}  // namespace folderstore
