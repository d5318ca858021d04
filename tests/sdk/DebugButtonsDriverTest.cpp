// The debug buttons of a development build open the SDK's tools in the real app, driven by the
// headless driver's taps: the A/B test panel and the mediation SDK's debugger.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessDriver.h"
#include "support/TempDir.h"

namespace {

// The driver's dumps, script errors and advert lines.
std::vector<nlohmann::json> Drive(bool development, const std::string& script) {
  testing_support::TempDir data;
  app::DriverOptions o;
  o.dataDir = data.path();
  o.assetsDir = std::filesystem::path(TOBIN_BINARY_DIR) / "assets";
  o.development = development;
  o.script = "test";
  std::istringstream in(script);
  std::ostringstream out, err;
  // EXPECT_EQ rather than ASSERT_EQ because this helper returns a value, and gtest's ASSERT macros
  // work only in functions returning void. After a failed run the parsing still goes on with
  // whatever was written.
  EXPECT_EQ(app::RunHeadless(o, in, out, err), 0) << err.str();
  std::vector<nlohmann::json> lines;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    // An advert line counts only when its "e" is "debugger", so other advert traffic cannot
    // disturb the line counts the tests assert. j is not const, so looking up a missing key gives
    // null instead of breaking the lookup's precondition.
    if (j["k"] == "state" || j["k"] == "error" || (j["k"] == "ad" && j["e"] == "debugger")) lines.push_back(j);
  }
  return lines;
}

// In a development build this leaves three lines: the first dump's state, the second dump's error
// and the debugger's advert line. Without the buttons, the three taps and two dumps each fail,
// which makes five errors; the wait and frames commands add no line.
const char* kScript =
    "wait 3\n"
    "tap abDebugButton\n"
    "frames 2\n"
    "dump ABTestCanvas\n"
    "tap closePanel\n"
    "frames 1\n"
    "dump ABTestCanvas\n"
    "tap mediationDebugButton\n";

TEST(DebugButtonsInTheApp, TheDevelopmentBuildOpensTheAbPanelAndTheMediationDebugger) {
  const auto lines = Drive(true, kScript);
  // ASSERT stops the test here on a wrong count, before lines[0] to lines[2] are read.
  ASSERT_EQ(lines.size(), 3u) << nlohmann::json(lines).dump();
  EXPECT_EQ(lines[0]["k"], "state");
  EXPECT_EQ(lines[0]["active"], true);
  EXPECT_EQ(lines[1]["k"], "error");
  EXPECT_EQ(lines[1]["s"], "dump: no object named ABTestCanvas") << "closed";
  EXPECT_EQ(lines[2]["k"], "ad");
}

TEST(DebugButtonsInTheApp, OtherBuildsHaveNoDebugButtons) {
  const auto lines = Drive(false, kScript);
  ASSERT_EQ(lines.size(), 5u) << nlohmann::json(lines).dump();
  // The errors come out in script order, so index 0 belongs to the first tap and index 4 to the
  // last.
  EXPECT_NE(lines[0]["s"].get<std::string>().find("tap abDebugButton"), std::string::npos) << lines[0];
  EXPECT_NE(lines[4]["s"].get<std::string>().find("tap mediationDebugButton"), std::string::npos) << lines[4];
  for (const auto& line : lines) EXPECT_EQ(line["k"], "error") << line;
}

// Settings with one A/B test: the group travels with every bridge event, and a group forced on
// the panel travels with the events after it, on this start and the next.
TEST(DebugButtonsInTheApp, AGroupForcedOnThePanelTravelsWithTheEvents) {
  // The assets are copied to their own folder because the settings file is rewritten below; the
  // build tree's copy stays as other tests expect it.
  testing_support::TempDir data, assets;
  std::filesystem::copy(std::filesystem::path(TOBIN_BINARY_DIR) / "assets", assets.path(),
                        std::filesystem::copy_options::recursive);
  nlohmann::ordered_json settings = nlohmann::ordered_json::parse(std::ifstream(assets.path() / "TandemSettings.json"));
  // GroupCount 2 allows the groups 0, 1 and 2, as the range check on before.front() shows.
  settings["ABTestElements"] = nlohmann::json::array({{{"Percent", 0.5}, {"Name", "shop"}, {"GroupCount", 2}}});
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the driver reads it.
  std::ofstream(assets.path() / "TandemSettings.json") << settings.dump();
  app::DriverOptions o;
  o.dataDir = data.path();
  o.assetsDir = assets.path();
  o.development = true;
  o.script = "test";
  // The echo stands before the tap, so an event sent by the tap itself already counts as after it.
  // The restart keeps the same data folder, which is how the forced group can reach the next
  // start.
  std::istringstream in(
      "wait 3\n"
      "tap abDebugButton\n"
      "frames 2\n"
      "echo forced\n"
      "tap ABTestElement0/buttonContainer/ABTestGroupButton2\n"
      "dump ABTestElement0/abTestNameAndValueText\n"
      "tap closePanel\n"
      "restart\n"
      "wait 1\n");
  std::ostringstream out, err;
  ASSERT_EQ(app::RunHeadless(o, in, out, err), 0) << err.str();
  std::vector<int> before, after;
  bool forced = false;
  std::string rowText;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) {
    const nlohmann::json j = nlohmann::json::parse(line);
    EXPECT_NE(j["k"], "error") << line;
    // From the echo's line on, the groups go to the after list.
    if (j["k"] == "echo") forced = true;
    if (j["k"] == "state") rowText = j["text"];
    if (j["k"] == "bridge") {
      // The key is checked first because j is const, and operator[] on a const object requires the
      // key to exist.
      ASSERT_TRUE(j["j"].contains("ab_shop")) << line;
      (forced ? after : before).push_back(j["j"]["ab_shop"].get<int>());
    }
  }
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty()) << "events after the tap, the next start's included";
  for (int group : before) EXPECT_EQ(group, before.front()) << "one group for the whole run";
  EXPECT_GE(before.front(), 0);
  EXPECT_LE(before.front(), 2);
  for (int group : after) EXPECT_EQ(group, 2);
  EXPECT_EQ(rowText, "shop: 2");
}

}  // namespace
