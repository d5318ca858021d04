// The home end to end through the headless driver: bought by taps on the real app, the camera
// placement read with `dump` before and after a map upgrade, and everything back after `restart`.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameConfig.h"
#include "app/HeadlessDriver.h"
#include "engine/services/PrefsStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Picks the state lines for one object out of the driver's output, in the order they were dumped.
// Parsing without exceptions turns a line that is not JSON into a value that is no object, so it
// is skipped. The object test must come first, since reading a field with a default throws on
// other kinds of value.
std::vector<json> States(const std::string& output, const std::string& name) {
  std::vector<json> states;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    json j = json::parse(line, nullptr, false);
    if (j.is_object() && j.value("k", "") == "state" && j.value("n", "") == name) states.push_back(j);
  }
  return states;
}

// Shaped like the camera part of a dumped state, so the two compare directly, with no tolerance.
json Placement(const MetaPlaceManager::Location& l) {
  return {{"pos", {l.pos.x, l.pos.y, l.pos.z}}, {"rot", {l.rot.x, l.rot.y, l.rot.z}}};
}

TEST(HomeDriver, TheCameraMovesWithAMapUpgradeAndARestartRestoresTheHome) {
  const app::GameConfig config = app::GameConfig::Load(fs::path(TOBIN_SOURCE_DIR) / "assets/game.json");
  const auto& map0 = config.home.maps[0].objects;
  testing_support::TempDir data;
  {
    // The inner scope closes the store before the driver opens the same data folder.
    engine::PrefsStore prefs(data.path() / "prefs.sqlite");
    // Has to cover every look of map 0 and the map upgrade; with too little the camera would stay
    // at its first placement.
    prefs.SetInt("money", 5000);
  }
  std::string script = "wait 1\ntap btnHome\nwait 1.2\ndump metaMapCam\n";
  // One tap buys one look, so an object with three looks gets three taps on its button.
  for (std::size_t i = 0; i < map0.size(); ++i)
    for (std::size_t k = 0; k < map0[i].looks.size(); ++k) script += "tap btnMetaUpgrades" + std::to_string(i) + "\n";
  script += "tap objBtnUpgradeMap\ndump metaMapCam\nrestart\nwait 1\ntap btnHome\nwait 1.2\ndump metaMapCam\n"
            "dump metaMaps0\ndump metaMaps1\ndump metaMaps1/metaMapObjectParents0/metaMapObjects0\n";
  app::DriverOptions o;
  o.dataDir = data.path();
  o.assetsDir = fs::path(TOBIN_BINARY_DIR) / "assets";
  std::istringstream in(script);
  std::ostringstream out, err;
  ASSERT_EQ(app::RunHeadless(o, in, out, err), 0) << err.str();
  EXPECT_EQ(out.str().find("\"k\":\"error\""), std::string::npos) << out.str();

  auto camera = States(out.str(), "metaMapCam");
  ASSERT_EQ(camera.size(), 3u);
  // Keeps only position and rotation, so other camera fields cannot upset the comparison.
  auto placed = [](const json& state) { return json{{"pos", state["camera"]["pos"]}, {"rot", state["camera"]["rot"]}}; };
  EXPECT_EQ(placed(camera[0]), Placement(config.home.camLocations[0]));
  EXPECT_EQ(placed(camera[1]), Placement(config.home.camLocations[1])) << "after the map upgrade";
  EXPECT_EQ(placed(camera[2]), Placement(config.home.camLocations[1])) << "after the restart";
  for (const auto& state : camera) {
    EXPECT_TRUE(state["active"]);
    EXPECT_EQ(state["pos"], state["camera"]["pos"]) << "the placement is the object's local transform";
  }
  EXPECT_FALSE(States(out.str(), "metaMaps0").at(0)["active"]);
  EXPECT_TRUE(States(out.str(), "metaMaps1").at(0)["active"]);
  EXPECT_FALSE(States(out.str(), "metaMaps1/metaMapObjectParents0/metaMapObjects0").at(0)["active"]) << "nothing built yet";
  // Matched as raw text, so the field order and spacing of the driver's output count too.
  EXPECT_NE(out.str().find(R"({"k":"pref","key":"metaMapLevel","v":1})"), std::string::npos);
}

}  // namespace
