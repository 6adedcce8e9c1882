// GridSizeCalc sized from feature envelopes: the level-0 size from their spread and number,
// coarser levels only while the largest feature would take more cells than the limit, and the
// envelopes it refuses or passes over.
#include <recordkitlib/grid_size_calc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace recordkitlib {
namespace {

std::vector<double> Sizes(const GridSizeCalc& calc) {
  std::vector<double> sizes(3, -1);
  EXPECT_EQ(S_OK, calc.GetGridSizes(&sizes[0], &sizes[1], &sizes[2]));
  return sizes;
}

// The cells an envelope of that width and height takes at most at a size.
double CellsAt(double width, double height, double size) {
  return (std::floor(width / size) + 2) * (std::floor(height / size) + 2);
}

TEST(GridSizeCalcTest, LevelsFollowTheSpreadAndTheLargestFeature) {
  // 400 unit squares along a band one unit high, and one feature along the band from 0 to
  // `longest`: the longer it is, the more cells it takes at the size the squares give.
  struct Case {
    const char* what;
    double longest;  // 0 for none
    int levels;      // levels with a size
  } cases[] = {
      {"small features only", 0, 1},
      {"a long feature that fits level 0", 5e4, 1},
      {"a long feature that needs level 1", 1e6, 2},
      {"a long feature that needs level 2", 1e12, 3},
  };
  for (const Case& c : cases) {
    GridSizeCalc calc;
    ASSERT_EQ(S_OK, calc.Init(nullptr));
    for (int i = 0; i < 400; ++i)
      ASSERT_EQ(S_OK, calc.AddEnvelope({i * 10.0, 0, i * 10.0 + 1, 1})) << c.what;
    if (c.longest > 0) {
      ASSERT_EQ(S_OK, calc.AddEnvelope({0, 0, c.longest, 1}));
    }
    const std::vector<double> sizes = Sizes(calc);
    const double count = c.longest > 0 ? 401 : 400;
    const double side = std::sqrt(std::max(3991.0, c.longest) * 1.0);
    EXPECT_DOUBLE_EQ(GridSizeCalc::kSpacingsPerCell * side / std::sqrt(count), sizes[0]) << c.what;
    int levels = 0;
    while (levels < 3 && sizes[levels] > 0) ++levels;
    EXPECT_EQ(c.levels, levels) << c.what;
    for (int level = levels; level < 3; ++level) EXPECT_EQ(0, sizes[level]) << c.what;
    // The longest feature fits the cell limit at the last level, and not at the one before.
    const double longest = std::max(1.0, c.longest);
    EXPECT_LE(CellsAt(longest, 1, sizes[levels - 1]), GridSizeCalc::kCellLimit) << c.what;
    if (levels > 1) {
      EXPECT_GT(CellsAt(longest, 1, sizes[levels - 2]), GridSizeCalc::kCellLimit) << c.what;
      EXPECT_GE(sizes[levels - 1], sizes[levels - 2] * GridSizeCalc::kLevelRatio) << c.what;
    }
  }
}

TEST(GridSizeCalcTest, EmptyAndBadEnvelopesAddNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    WKSEnvelope envelope;
    HRESULT result;
  } cases[] = {
      {{nan, nan, nan, nan}, S_FALSE},
      {{0, nan, 1, 1}, S_FALSE},
      {{5, 0, 1, 1}, E_INVALIDARG},
      {{0, 0, inf, 1}, E_INVALIDARG},
  };
  GridSizeCalc calc;
  ASSERT_EQ(S_OK, calc.Init(nullptr));
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, calc.AddEnvelope(c.envelope));
    EXPECT_EQ((std::vector<double>{0, 0, 0}), Sizes(calc));
  }
  // A single point has no spread: no size.
  EXPECT_EQ(S_OK, calc.AddEnvelope({3, 3, 3, 3}));
  EXPECT_EQ((std::vector<double>{0, 0, 0}), Sizes(calc));
  // Init starts over.
  ASSERT_EQ(S_OK, calc.AddEnvelope({0, 0, 10, 10}));
  EXPECT_GT(Sizes(calc)[0], 0);
  ASSERT_EQ(S_OK, calc.Init(nullptr));
  EXPECT_EQ((std::vector<double>{0, 0, 0}), Sizes(calc));
}

}  // namespace
}  // namespace recordkitlib
