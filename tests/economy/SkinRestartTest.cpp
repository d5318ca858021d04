// The real app on its built-in files, driven by the headless driver's taps: a skin bought in the
// shop is still owned and worn after the app is quit and started again on the same data folder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/HeadlessDriver.h"
#include "engine/runtime/Runtime.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(SkinRestart, AnAppRestartRestoresTheSkinsOpenedAndTheOneWorn) {
  testing_support::TempDir data;
  {
    // What earlier play left: level 8 reached (skin 1's gate) and enough money for skin 1.
    engine::RuntimeOptions o;
    o.dataDir = data.path();
    o.assetsDir = fs::path(TOBIN_BINARY_DIR) / "assets";
    o.logToStderr = false;
    engine::Runtime earlier(std::move(o));
    earlier.prefs.SetInt("level", 7);
    earlier.prefs.SetInt("money", 400);
  }
  app::DriverOptions o;
  o.dataDir = data.path();
  o.assetsDir = fs::path(TOBIN_BINARY_DIR) / "assets";
  o.script = "test";
  std::istringstream script(
      "wait 1\n"
      "tap btnSkins\n"
      "tap buttonSkinChanges1\n"
      "restart\n"
      "wait 1\n"
      "tap btnSkins\n"
      "dump buttonSkinChanges1/yellowBackground\n"
      "dump buttonSkinChanges1/buttonBar\n"
      "dump buttonSkinChanges0/yellowBackground\n"
      "dump buttonSkinChanges0/buttonBar\n"
      "dump skinPreview/skins1\n"
      "dump txtCurrencySkins\n");
  std::ostringstream out, err;
  ASSERT_EQ(app::RunHeadless(o, script, out, err), 0) << err.str();
  std::vector<json> states, errors, prefs;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    json j = json::parse(line);
    if (j["k"] == "state") states.push_back(j);
    if (j["k"] == "error") errors.push_back(j);
    if (j["k"] == "pref" && j["key"].get<std::string>().starts_with("SkinStatus")) prefs.push_back(j);
  }
  EXPECT_TRUE(errors.empty()) << errors.front().dump();
  ASSERT_EQ(prefs.size(), 2u);
  EXPECT_EQ(prefs[0], (json{{"k", "pref"}, {"key", "SkinStatus0"}, {"v", 1}}));
  EXPECT_EQ(prefs[1], (json{{"k", "pref"}, {"key", "SkinStatus1"}, {"v", 2}}));
  ASSERT_EQ(states.size(), 6u) << out.str();
  EXPECT_TRUE(states[0]["active"]) << "skin 1 worn after the restart";
  EXPECT_FALSE(states[1]["active"]);
  EXPECT_FALSE(states[2]["active"]) << "skin 0 owned, not worn: no highlight";
  EXPECT_FALSE(states[3]["active"]) << "and no offer";
  EXPECT_TRUE(states[4]["active"]) << "the shop's preview shows skin 1";
  EXPECT_EQ(states[5]["text"], "0") << "paid for";
}

}  // namespace
