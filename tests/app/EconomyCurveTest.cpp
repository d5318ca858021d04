// `tobin autoplay --economy`: fresh spending players as child processes, and the table of what
// they hold, checked against what each player's own data folder stored.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/EconomyTable.h"
#include "engine/services/PrefsStore.h"
#include "RunTobin.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::RunTobin;

namespace {

// Runs simulated players through the economy mode and compares three accounts of the same result:
// the snapshot each player prints, the preferences database in its data folder, and the summary
// table. Stored rebuilds a snapshot from the database, so a wrong report cannot confirm itself.
// The later tests change the game's price table to pin the order of spending, and check that a
// folder already in use is refused.
std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts matches that do not overlap, as each search resumes after the last match. The part must
// not be empty, or the search would stay in one place and not end.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// What the player's data folder holds, in the snapshot's terms.
app::EconomySnapshot Stored(const fs::path& dataDir, int levels) {
  engine::PrefsStore prefs(dataDir / "prefs.sqlite");
  app::EconomySnapshot s;
  // Taken from the caller, not read from the store.
  s.levels = levels;
  s.money = prefs.GetInt("money");
  // Skins are numbered from 1 without gaps, and the first missing key ends the count.
  for (int skin = 1; prefs.HasKey("SkinStatus" + std::to_string(skin)); ++skin)
    if (prefs.GetInt("SkinStatus" + std::to_string(skin)) != 0) ++s.skins;
  const int map = prefs.GetInt("metaMapLevel");
  // Adds up the looks bought on the current map and those before it. An object with no key reads
  // as -1 and adds 0, a stored 0 adds 1 and a stored 2 adds 3.
  for (int m = 0; m <= map; ++m)
    for (int object = 0; object < 10; ++object) s.homeUpgrades += prefs.GetInt("metaMapObjectParent" + std::to_string(m) + std::to_string(object), -1) + 1;
  return s;
}

}  // namespace

TEST(EconomyCurve, FreshPlayersInChildProcessesReportWhatTheirDataFoldersHold) {
  testing_support::TempDir tmp;
  const fs::path root = tmp.path() / "players";
  ProgramRun r = RunTobin({"autoplay", "--economy", "--players", "3", "--jobs", "2", "--levels", "3", "--seed", "5", "--data-dir",
                           root.string()});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  // Only the number of these lines is checked, since child processes may finish in a different
  // order from their seeds.
  EXPECT_EQ(Count(r.err, " passed 3 levels in "), 3u) << r.err;
  EXPECT_EQ(r.ErrLines(), 3u) << "a line per finished player and nothing else\n" << r.err;
  EXPECT_NE(r.out.find("economy curve: 3 players (seed 5 to 7), 20% wrong answers, 3 levels; each cell: 10th percentile / "
                       "median / 90th percentile, by nearest rank\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("after 3 levels"), std::string::npos) << r.out;

  std::vector<std::int64_t> money;
  for (int seed = 5; seed <= 7; ++seed) {
    SCOPED_TRACE(seed);
    const fs::path player = root / ("player-" + std::to_string(seed));
    // The player's output is kept beside its data folder, not inside it. The snapshot is its first
    // line.
    const std::string printed = Read(player.string() + ".out");
    std::optional<app::EconomySnapshot> reported = app::ParseSnapshot(printed.substr(0, printed.find('\n')));
    ASSERT_TRUE(reported) << printed;
    const app::EconomySnapshot stored = Stored(player, 3);
    EXPECT_EQ(reported->money, stored.money);
    EXPECT_EQ(reported->skins, stored.skins);
    EXPECT_EQ(reported->homeUpgrades, stored.homeUpgrades);
    EXPECT_GE(stored.homeUpgrades, 1) << "three level rewards buy at least the cheapest home look";
    engine::PrefsStore prefs(player / "prefs.sqlite");
    EXPECT_EQ(prefs.GetInt("level"), 3);
    EXPECT_GT(prefs.GetInt("totalMoneyEarned"), prefs.GetInt("money")) << "the player spent";
    money.push_back(stored.money);
  }
  // With three values the nearest ranks are the smallest, the middle and the largest: 0.3, 1.5 and
  // 2.7 round up to 1, 2 and 3. Holdings of 40, 10 and 25 would give 10 / 25 / 40.
  const std::string cell = std::to_string(*app::NearestRank(money, 10)) + " / " + std::to_string(*app::NearestRank(money, 50)) +
                           " / " + std::to_string(*app::NearestRank(money, 90));
  // The leading newline ties the match to the start of a row, so the same word elsewhere in a line
  // is passed over.
  const std::size_t row = r.out.find("\nmoney ");
  ASSERT_NE(row, std::string::npos) << r.out;
  // The space before the cell stops a longer number from matching by its tail, as 15 would for 5.
  EXPECT_TRUE(r.out.substr(row + 1, r.out.find('\n', row + 1) - row - 1).ends_with(" " + cell)) << cell << " in\n" << r.out;
}

// The spending player saves for a skin on sale before it buys any home look, though the first looks
// cost less than a level pays; once it owns the skin the home gets the money.
TEST(EconomyCurve, WhileASkinIsOnSaleThePlayerSavesForItBeforeTheHome) {
  testing_support::TempDir tmp;
  const fs::path assets = tmp.path() / "assets";
  // The price table is edited below, so the test works on its own copy and leaves the assets used
  // by other tests alone.
  fs::copy(fs::path(TOBIN_BINARY_DIR) / "assets", assets, fs::copy_options::recursive);
  nlohmann::json table = nlohmann::json::parse(Read(assets / "game.json"));
  const int reward = table["economy"]["earningMoneyAmountForLevelPass"];
  // One reward is too little and two are enough. With a reward of 100 the price is 150: the player
  // holds 100 after the first level, and has 50 left after the second once the skin is paid for.
  const int price = reward + reward / 2;  // for sale from the start, paid after the second level
  table["skins"]["buttons"][1] = {{"needsMoneyToOpen", true}, {"price", price}};
  // The stream closes at the end of this statement, so the child process reads the complete table.
  std::ofstream(assets / "game.json") << table.dump();
  // Each pass starts a fresh player in its own folder; the second does not continue the first.
  for (int levels : {1, 2}) {
    SCOPED_TRACE(std::to_string(levels) + " levels");
    const fs::path player = tmp.path() / ("player-" + std::to_string(levels));
    ProgramRun r = RunTobin({"autoplay", "--economy", "--players", "1", "--levels", std::to_string(levels), "--wrong", "0",
                             "--assets", assets.string(), "--data-dir", player.string()});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    std::optional<app::EconomySnapshot> s = app::ParseSnapshot(r.out.substr(0, r.out.find('\n')));
    ASSERT_TRUE(s) << r.out;
    EXPECT_EQ(*s, Stored(player, levels)) << "as the data folder holds it";
    engine::PrefsStore prefs(player / "prefs.sqlite");
    if (levels == 1) {
      EXPECT_EQ(s->money, reward) << "saved";
      EXPECT_EQ(s->homeUpgrades, 0);
      EXPECT_EQ(prefs.GetInt("SkinStatus1", 0), 0);
    } else {
      EXPECT_EQ(prefs.GetInt("SkinStatus1", 0), 2) << "bought and worn";
      EXPECT_EQ(s->skins, 1);
      EXPECT_GE(s->homeUpgrades, 1) << "the rest went to the home";
      // Strictly less than what remains after the skin, so something else was bought too.
      EXPECT_LT(s->money, 2 * reward - price);
    }
  }
}

TEST(EconomyCurve, RefusesADataFolderThatIsNotNewOrEmpty) {
  testing_support::TempDir tmp;
  std::ofstream(tmp.path() / "someone") << "x";
  ProgramRun r = RunTobin({"autoplay", "--economy", "--players", "2", "--levels", "1", "--data-dir", tmp.path().string()});
  // Status 1 and not 2: the command line itself is well formed, and the state of the folder is
  // what stops the run.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.ErrLines(), 1u) << r.err;
  EXPECT_NE(r.err.find("tobin autoplay: --data-dir: " + tmp.path().string() + " is not a new or empty folder"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}
