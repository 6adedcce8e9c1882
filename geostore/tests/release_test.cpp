// The release table, the lookups of a release and the release gates.
#include <geostore/geomodel_util.h>
#include <gtest/gtest.h>
#include <interfaces/geodatabase/topology.h>
#include <test_support/double_unknown.h>
#include <test_support/release_workspace.h>

namespace geostore {

using test_support::ReleaseWorkspace;

namespace {

struct Release {
  LONG major, minor, bugfix;
};

TEST(ReleaseTable, EveryRowIsFoundAtItsOwnPositionAndUnknownReleasesAreNot) {
  for (LONG row = 0; row < GeomodelUtil::kSupportedReleaseCount; ++row) {
    const GeodatabaseReleaseEntry& entry = GeomodelUtil::supportedReleases[row];
    EXPECT_EQ(GeomodelUtil::FindRelease(entry.major, entry.minor, entry.bugfix), row);
  }
  EXPECT_EQ(GeomodelUtil::FindRelease(2, 4, 0), -1);  // there is no 2.4.0
  EXPECT_EQ(GeomodelUtil::FindRelease(3, 0, 1), -1);
  EXPECT_EQ(GeomodelUtil::FindRelease(2, 2, -5), -1);
  EXPECT_EQ(GeomodelUtil::FindRelease(3, 0, 0), 21);
  EXPECT_EQ(GeomodelUtil::FindRelease(2, 4, -1), 15);
}

TEST(ReleaseComparison, ReleasesCompareByTheirRowsNotByTheirNumbers) {
  struct Case {
    Release first, reference;
    VARIANT_BOOL expected;
  };
  const Case cases[] = {
      {{2, 2, -4}, {2, 2, -1}, VARIANT_TRUE},  // a larger negative bugfix is the later build
      {{2, 2, -1}, {2, 2, -4}, VARIANT_FALSE},
      {{2, 2, 0}, {2, 2, -4}, VARIANT_TRUE},  // the release is above all its builds
      {{2, 2, -4}, {2, 2, 0}, VARIANT_FALSE},
      {{3, 0, -1}, {2, 4, -5}, VARIANT_TRUE},
      {{2, 4, -5}, {3, 0, -1}, VARIANT_FALSE},
      {{2, 3, 0}, {2, 3, 0}, VARIANT_TRUE},  // at counts
      {{0, 0, 2}, {1, 0, 0}, VARIANT_FALSE},
  };
  for (const Case& c : cases) {
    VARIANT_BOOL result = 7;
    EXPECT_EQ(GeomodelUtil::IsAtOrAboveRelease(c.first.major, c.first.minor, c.first.bugfix,
                                               c.reference.major, c.reference.minor,
                                               c.reference.bugfix, &result),
              S_OK);
    EXPECT_EQ(result, c.expected) << c.first.major << "." << c.first.minor << "." << c.first.bugfix
                                  << " vs " << c.reference.major << "." << c.reference.minor << "."
                                  << c.reference.bugfix;
  }
}

TEST(ReleaseComparison, ReleasesOutsideTheTableCannotBeCompared) {
  VARIANT_BOOL result = VARIANT_TRUE;
  EXPECT_EQ(GeomodelUtil::IsAtOrAboveRelease(2, 4, 0, 2, 2, 0, &result), E_INVALIDARG);
  EXPECT_EQ(result, VARIANT_FALSE);
  result = VARIANT_TRUE;
  EXPECT_EQ(GeomodelUtil::IsAtOrAboveRelease(3, 0, 0, 9, 9, 9, &result), E_INVALIDARG);
  EXPECT_EQ(result, VARIANT_FALSE);
  EXPECT_EQ(GeomodelUtil::IsAtOrAboveRelease(3, 0, 0, 2, 2, 0, nullptr), E_POINTER);
}

TEST(WorkspaceRelease, FindsTheRowOfTheWorkspacesRelease) {
  ComPtr<ReleaseWorkspace> workspace = ReleaseWorkspace::Create(2, 2, -3);
  int row = 99;
  EXPECT_EQ(GeomodelUtil::FindRelease(workspace.get(), &row), S_OK);
  EXPECT_EQ(row, 11);

  workspace->minor = 4;
  workspace->bugfix = 0;
  EXPECT_EQ(GeomodelUtil::FindRelease(workspace.get(), &row), S_OK);
  EXPECT_EQ(row, -1);  // not in the table, but found out without failure

  // Failures leave the row untouched: a null argument, no release interface, a failing getter.
  row = 99;
  EXPECT_EQ(GeomodelUtil::FindRelease(nullptr, &row), E_POINTER);
  EXPECT_EQ(GeomodelUtil::FindRelease(workspace.get(), nullptr), E_POINTER);
  workspace->answersRelease = false;
  EXPECT_EQ(GeomodelUtil::FindRelease(workspace.get(), &row), E_POINTER);
  workspace->answersRelease = true;
  for (int getter = 0; getter < 3; ++getter) {
    workspace->failingGetter = getter;
    workspace->failure = static_cast<HRESULT>(0x80041234 + getter);
    EXPECT_EQ(GeomodelUtil::FindRelease(workspace.get(), &row), workspace->failure) << getter;
  }
  EXPECT_EQ(row, 99);
}

TEST(WorkspaceRelease, GatesCompareTheWorkspaceWithTheGivenRelease) {
  struct Case {
    Release workspace, given;
    HRESULT above;
    VARIANT_BOOL aboveResult;
    HRESULT below;
    VARIANT_BOOL belowResult;
  };
  const Case cases[] = {
      {{3, 0, 0}, {2, 4, -1}, S_OK, VARIANT_TRUE, S_OK, VARIANT_FALSE},
      {{2, 3, 0}, {2, 4, -1}, S_OK, VARIANT_FALSE, S_OK, VARIANT_TRUE},
      {{2, 4, -1}, {2, 4, -1}, S_OK, VARIANT_TRUE, S_OK, VARIANT_TRUE},
      {{2, 4, 0},
       {2, 2, 0},
       E_INVALIDARG,
       VARIANT_FALSE,
       E_INVALIDARG,
       VARIANT_FALSE},  // workspace
                        // unknown
      {{3, 0, 0}, {2, 4, 0}, E_INVALIDARG, VARIANT_FALSE, E_INVALIDARG, VARIANT_FALSE},  // given
                                                                                         // unknown
  };
  for (const Case& c : cases) {
    ComPtr<ReleaseWorkspace> workspace =
        ReleaseWorkspace::Create(c.workspace.major, c.workspace.minor, c.workspace.bugfix);
    VARIANT_BOOL result = 7;
    EXPECT_EQ(GeomodelUtil::IsAtOrAboveRelease(workspace.get(), c.given.major, c.given.minor,
                                               c.given.bugfix, &result),
              c.above);
    EXPECT_EQ(result, c.aboveResult);
    result = 7;
    EXPECT_EQ(GeomodelUtil::IsAtOrBelowRelease(workspace.get(), c.given.major, c.given.minor,
                                               c.given.bugfix, &result),
              c.below);
    EXPECT_EQ(result, c.belowResult);
  }
}

TEST(WorkspaceRelease, GatesPassOnFailuresAndRefuseNullArguments) {
  ComPtr<ReleaseWorkspace> workspace = ReleaseWorkspace::Create(3, 0, 0);
  VARIANT_BOOL result = VARIANT_TRUE;
  EXPECT_EQ(GeomodelUtil::IsAtOrAboveRelease(nullptr, 2, 2, 0, &result), E_POINTER);
  EXPECT_EQ(GeomodelUtil::IsAtOrAboveRelease(workspace.get(), 2, 2, 0, nullptr), E_POINTER);
  EXPECT_EQ(GeomodelUtil::IsAtOrBelowRelease(workspace.get(), 2, 2, 0, nullptr), E_POINTER);

  workspace->answersRelease = false;
  EXPECT_EQ(GeomodelUtil::IsAtOrAboveRelease(workspace.get(), 2, 2, 0, &result), E_POINTER);
  EXPECT_EQ(result, VARIANT_FALSE);
  workspace->answersRelease = true;
  workspace->failingGetter = 1;
  workspace->failure = static_cast<HRESULT>(0x80040999);
  result = VARIANT_TRUE;
  EXPECT_EQ(GeomodelUtil::IsAtOrBelowRelease(workspace.get(), 2, 2, 0, &result),
            static_cast<HRESULT>(0x80040999));
  EXPECT_EQ(result, VARIANT_FALSE);
}

TEST(WorkspaceRelease, PersistenceVersionFollowsTheReleaseAndDefaultsToTheNewest) {
  struct Case {
    Release release;
    LONG expected;
  };
  const Case cases[] = {
      {{0, 0, 2}, -1}, {{1, 2, 0}, -1}, {{1, 3, -1}, 0}, {{2, 0, 1}, 1},
      {{2, 3, 0}, 2},  {{2, 4, -3}, 4}, {{3, 0, 0}, 4},  {{2, 4, 0}, 4},  // outside the table
  };
  for (const Case& c : cases) {
    ComPtr<ReleaseWorkspace> workspace =
        ReleaseWorkspace::Create(c.release.major, c.release.minor, c.release.bugfix);
    EXPECT_EQ(GeomodelUtil::CurrentTarvolaVersionForPersistence(workspace.get()), c.expected)
        << c.release.major << "." << c.release.minor << "." << c.release.bugfix;
  }
  ComPtr<ReleaseWorkspace> silent = ReleaseWorkspace::Create(1, 0, 0);
  silent->answersRelease = false;
  EXPECT_EQ(GeomodelUtil::CurrentTarvolaVersionForPersistence(silent.get()), ovixTarvolaVersion4);
  EXPECT_EQ(GeomodelUtil::CurrentTarvolaVersionForPersistence(nullptr), ovixTarvolaVersion4);
}

// A topology rule that reports its type.
class RuleDouble final : public test_support::DoubleUnknown<ITopologyRule> {
 public:
  explicit RuleDouble(int32_t type) : type_(type) {}
  HRESULT get_TopologyRuleType(ovixTopologyRuleType* type) override {
    if (type_ < 0) return E_FAIL;
    *type = static_cast<ovixTopologyRuleType>(type_);
    return S_OK;
  }

 private:
  void* Offered(REFIID riid) override {
    return test_support::InterfaceOf<ITopologyRule>(this, riid);
  }
  int32_t type_;
};

TEST(WorkspaceRelease, NewerTopologyRulesNeedRelease24) {
  ComPtr<ReleaseWorkspace> older = ReleaseWorkspace::Create(2, 3, 0);
  ComPtr<ReleaseWorkspace> newer = ReleaseWorkspace::Create(2, 4, -1);
  ComPtr<ReleaseWorkspace> unknown = ReleaseWorkspace::Create(2, 4, 0);  // outside the table
  for (int32_t type : {11, 16, 34, 35, 45, 46}) {
    auto rule = ComPtr<ITopologyRule>::Adopt(new RuleDouble(type));
    EXPECT_FALSE(GeomodelUtil::RuleIsSupportedInRelease(older.get(), rule.get())) << type;
    EXPECT_TRUE(GeomodelUtil::RuleIsSupportedInRelease(newer.get(), rule.get())) << type;
    EXPECT_FALSE(GeomodelUtil::RuleIsSupportedInRelease(unknown.get(), rule.get())) << type;
  }
  for (int32_t type : {0, 1, 10, 12, 36, 47}) {
    auto rule = ComPtr<ITopologyRule>::Adopt(new RuleDouble(type));
    EXPECT_TRUE(GeomodelUtil::RuleIsSupportedInRelease(older.get(), rule.get())) << type;
  }
  auto silent = ComPtr<ITopologyRule>::Adopt(new RuleDouble(-1));
  EXPECT_FALSE(GeomodelUtil::RuleIsSupportedInRelease(newer.get(), silent.get()));
  EXPECT_FALSE(GeomodelUtil::RuleIsSupportedInRelease(newer.get(), nullptr));
}

}  // namespace

}  // namespace geostore
