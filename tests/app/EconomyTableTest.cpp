// The economy curve's numbers: nearest-rank percentiles, the snapshot line and the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/EconomyTable.h"

using app::EconomySnapshot;

// Checks the economy curve's arithmetic and text with small inputs worked out by hand. A snapshot
// is printed to one line and parsed back; lists of snapshots, one list per player, are then
// grouped by milestone and reduced to percentiles for the table. The table's cells rest on the
// percentile rule tested first: of n sorted values, percentile p is the one at rank ceil(p / 100 *
// n), so a result is a member of the list and not an average.
TEST(EconomyTable, NearestRankIsAValueOfTheListAtRankCeilPTimesN) {
  struct Case {
    std::vector<std::int64_t> values;
    int percent;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {{}, 50, std::nullopt},
      {{7}, 10, 7},
      {{7}, 90, 7},
      {{3, 1, 2}, 50, 2},                                   // unsorted input; rank 2 of 3
      {{1, 2}, 50, 1},                                      // ceil(0.5 * 2) = 1: the lower middle, not 1.5
      {{1, 2}, 90, 2},
      {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 10, 10},  // exactly rank 1
      {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 90, 90},  // exactly rank 9
      {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}, 10, 20},  // ceil(1.1) = 2
      {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}, 90, 100}, // ceil(9.9) = 10
      {{5, 5, -3, 5}, 10, -3},
      {{1, 2, 3}, 100, 3},
      {{1, 2, 3}, 0, std::nullopt},
      {{1, 2, 3}, 101, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values) + " p" + std::to_string(c.percent));
    // An empty list, or a percent of 0 or 101, gives no value at all; the caller has to handle
    // that case.
    EXPECT_EQ(app::NearestRank(c.values, c.percent), c.expected);
  }
}

TEST(EconomyTable, ASnapshotLineReadsBackAndNothingElseDoes) {
  const EconomySnapshot s{25, 1234, 7, 2, 3, 18};
  const std::string line = app::FormatSnapshot(s);
  EXPECT_EQ(line, "after 25 levels: money 1234, energy spent 7, continues bought 2, skins won 3, home upgrades 18");
  EXPECT_EQ(app::ParseSnapshot(line), s);
  // The minus sign must survive the round trip in money and energy; a negative level count, by
  // contrast, is refused below.
  const EconomySnapshot negative{1, -150, -1, 0, 0, 0};
  EXPECT_EQ(app::ParseSnapshot(app::FormatSnapshot(negative)), negative);
  // The whole line has to match: a stray space, swapped fields, a plus sign or a missing last
  // field yields nothing, not a partly filled snapshot.
  for (const std::string& bad : std::vector<std::string>{
           "", "level 3 passed (3/3)", line + " ", line + ", extra 1", " " + line,
           "after 25 levels: money 12x4, energy spent 7, continues bought 2, skins won 3, home upgrades 18",
           "after 25 levels: money +1, energy spent 7, continues bought 2, skins won 3, home upgrades 18",
           "after 25 levels: energy spent 7, money 1234, continues bought 2, skins won 3, home upgrades 18",
           "after -1 levels: money 1, energy spent 7, continues bought 2, skins won 3, home upgrades 18",
           "after 25 levels: money 1234, energy spent 7, continues bought 2, skins won 3",
       }) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(app::ParseSnapshot(bad), std::nullopt);
  }
}

TEST(EconomyTable, ACellPerMeasureAndMilestoneOverThePlayersThatGotThere) {
  const std::vector<std::vector<EconomySnapshot>> players{
      {{1, 100, 0, 0, 0, 1}, {3, 300, 2, 1, 1, 4}},
      {{1, 120, 1, 0, 0, 2}, {3, 260, 3, 0, 1, 5}},
      {{1, 80, 2, 1, 0, 0}},  // stopped before 3 levels: counts only in the first column
  };
  const std::string table = app::EconomyTable(players, {1, 3, 10}, "economy curve: test");
  // After 3 levels two players remain, with money 260 and 300: ranks ceil(0.2) = 1, ceil(1.0) = 1
  // and ceil(1.8) = 2 give 260 / 260 / 300. Nobody reached 10 levels, so that column holds a dash.
  EXPECT_EQ(table,
            "economy curve: test; each cell: 10th percentile / median / 90th percentile, by nearest rank\n"
            "                    after 1 level    after 3 levels   after 10 levels\n"
            "money              80 / 100 / 120   260 / 260 / 300                 -\n"
            "energy spent            0 / 1 / 2         2 / 2 / 3                 -\n"
            "continues bought        0 / 0 / 1         0 / 0 / 1                 -\n"
            "skins won               0 / 0 / 0         1 / 1 / 1                 -\n"
            "home upgrades           0 / 1 / 2         4 / 4 / 5                 -\n");
}

TEST(EconomyTable, MilestonesAreTenTwentyFiveAndFiftyAsFarAsTheLevelsGoAndTheLast) {
  struct Case {
    int levels;
    // The last level closes the list without being repeated: 10 gives one entry, 11 gives 10 and
    // 11.
    std::vector<int> milestones;
  } cases[] = {{1, {1}}, {10, {10}}, {11, {10, 11}}, {25, {10, 25}}, {50, {10, 25, 50}}, {60, {10, 25, 50, 60}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    EXPECT_EQ(app::EconomyMilestones(c.levels), c.milestones);
  }
}
