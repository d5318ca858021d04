// The debug buttons of a development build open the SDK's tools in the real app, driven by the
// headless driver's taps: the A/B test panel and the mediation SDK's debugger.
#include <gtest/gtest.h>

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
  EXPECT_EQ(app::RunHeadless(o, in, out, err), 0) << err.str();
  std::vector<nlohmann::json> lines;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (j["k"] == "state" || j["k"] == "error" || (j["k"] == "ad" && j["e"] == "debugger")) lines.push_back(j);
  }
  return lines;
}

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
  EXPECT_NE(lines[0]["s"].get<std::string>().find("tap abDebugButton"), std::string::npos) << lines[0];
  EXPECT_NE(lines[4]["s"].get<std::string>().find("tap mediationDebugButton"), std::string::npos) << lines[4];
  for (const auto& line : lines) EXPECT_EQ(line["k"], "error") << line;
}

}  // namespace
