// The sample library through the registry, as a client meets it: registered by its own entry point
// into a temporary registry, its class created by class identifier and by ProgID, its failures
// described by its string table, its type library read from its module.
#include <gtest/gtest.h>

#include <platform/bstring.h>
#include <platform/errorinfo.h>
#include <platform/typelib.h>
#include <test_support/build_paths.h>
#include <test_support/registered_libraries.h>

#include "recipe_counter.h"

namespace recipe_sample {
namespace {

class CounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(library_.registered(), S_OK);
    // Error information left by an earlier test must not count as this one's.
    SetErrorInfo(0, nullptr);
  }

  test_support::RegisteredLibraries library_{"ovix_recipe_sample"};
};

TEST_F(CounterTest, AddsTheAmountsGivenToIt) {
  struct Case {
    std::vector<LONG> amounts;
    LONG total;
  };
  for (const Case& c : {Case{{}, 0}, Case{{7}, 7}, Case{{2, 0, 3, 40}, 45}}) {
    ComPtr<IRecipeCounter> counter =
        test_support::CreateObject<IRecipeCounter>(CLSID_RecipeCounter);
    ASSERT_TRUE(counter);
    for (LONG amount : c.amounts) EXPECT_EQ(counter->Add(amount), S_OK);
    LONG total = -1;
    EXPECT_EQ(counter->get_Total(&total), S_OK);
    EXPECT_EQ(total, c.total);
  }
}

TEST_F(CounterTest, EachObjectKeepsItsOwnTotal) {
  ComPtr<IRecipeCounter> first = test_support::CreateObject<IRecipeCounter>(CLSID_RecipeCounter);
  ComPtr<IRecipeCounter> second = test_support::CreateObject<IRecipeCounter>(CLSID_RecipeCounter);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Add(5), S_OK);
  LONG total = -1;
  EXPECT_EQ(second->get_Total(&total), S_OK);
  EXPECT_EQ(total, 0);
}

TEST_F(CounterTest, TheProgIdOfTheTypeLibraryNamesTheClass) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(L"OvixRecipeSample.Counter", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_RecipeCounter);
}

TEST_F(CounterTest, ANegativeAmountIsRefusedWithTheLibrarysMessage) {
  ComPtr<IRecipeCounter> counter = test_support::CreateObject<IRecipeCounter>(CLSID_RecipeCounter);
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->Add(4), S_OK);
  EXPECT_EQ(counter->Add(-1), E_INVALIDARG);
  ComPtr<IErrorInfo> error;
  ASSERT_EQ(GetErrorInfo(0, error.put()), S_OK);
  ASSERT_TRUE(error);
  BString description;
  BString source;
  EXPECT_EQ(error->GetDescription(&description), S_OK);
  EXPECT_EQ(error->GetSource(&source), S_OK);
  EXPECT_STREQ(description.get(), L"A counter adds no negative amount.");
  EXPECT_STREQ(source.get(), L"OvixRecipeSample.Counter");
  LONG total = -1;
  EXPECT_EQ(counter->get_Total(&total), S_OK);
  EXPECT_EQ(total, 4);
}

TEST(CounterLibraryTest, ItsModuleCarriesItsTypeLibrary) {
  ComPtr<ITypeLib> library;
  std::wstring path = test_support::Widen(test_support::LibraryPath("ovix_recipe_sample"));
  ASSERT_EQ(LoadTypeLib(path.c_str(), library.put()), S_OK);
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
  ASSERT_TRUE(attributes);
  EXPECT_EQ(attributes->guid, LIBID_OvixRecipeSample);
  library->ReleaseTLibAttr(attributes);
}

}  // namespace
}  // namespace recipe_sample
