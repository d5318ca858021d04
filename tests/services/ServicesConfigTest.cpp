// The player services' part of game.json: refused at start, naming the file, the field and the
// fault, and the shipped values where the components read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/GameConfig.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kShipped = fs::path(TOBIN_SOURCE_DIR) / "assets/game.json";

TEST(ServicesConfig, TheShippedValuesAreRead) {
  app::GameConfig c = app::GameConfig::Load(kShipped);
  EXPECT_EQ(c.services.rateUs.storeUrl, "https://play.google.com/store/apps/details?id=com.tobin.game");
  EXPECT_EQ(c.services.rateUs.stars, 5);
  EXPECT_EQ(c.services.vibration.successDuration, 20);
  EXPECT_EQ(c.services.vibration.impactLightDuration, 20);
  EXPECT_EQ(c.services.vibration.impactHeavyDuration, 20);
  EXPECT_EQ(c.services.vibration.failureDuration, 20);
  EXPECT_LE(c.services.moneyRain.minWaitRate, c.services.moneyRain.maxWaitRate);
  EXPECT_FALSE(c.services.moneyRain.pieces.empty());
  EXPECT_FALSE(c.services.heartParticle.pieces.empty());
}

TEST(ServicesConfig, BadValuesAreRefusedAtStart) {
  const json good = json::parse(std::ifstream(kShipped));
  struct Case {
    std::function<void(json&)> change;
    std::string expected;
  };
  auto rateUs = [](json& j) -> json& { return j["playerServices"]["rateUs"]; };
  const std::string notWeb = "field 'playerServices.rateUs.storeUrl': must be an http:// or https:// address";
  const Case cases[] = {
      {[](json& j) { j.erase("playerServices"); }, "field 'playerServices': is missing"},
      {[&](json& j) { rateUs(j)["storeUrl"] = "market://details?id=com.tobin.game"; }, notWeb},
      {[&](json& j) { rateUs(j)["storeUrl"] = "mailto:store@example.com"; }, notWeb},
      {[&](json& j) { rateUs(j)["storeUrl"] = "https:///details"; }, notWeb},
      {[&](json& j) { rateUs(j)["storeUrl"] = "https://example.com/a b"; }, notWeb},
      {[&](json& j) { rateUs(j)["storeUrl"] = ""; }, notWeb},
      {[&](json& j) { rateUs(j).erase("storeUrl"); }, "field 'playerServices.rateUs.storeUrl': is missing"},
      {[&](json& j) { rateUs(j)["stars"] = 0; }, "field 'playerServices.rateUs.stars': must be a whole number from 1 to 10"},
      {[](json& j) { j["playerServices"]["vibration"]["impactLightDuration"] = -1; },
       "field 'playerServices.vibration.impactLightDuration': must be a whole number from 0 to 10000"},
      {[](json& j) { j["playerServices"]["vibration"]["impactLightDurration"] = 20; },
       "field 'playerServices.vibration': unknown field 'impactLightDurration'"},
      {[](json& j) {
         j["playerServices"]["moneyRain"]["minWaitRate"] = 2;
         j["playerServices"]["moneyRain"]["maxWaitRate"] = 1;
       },
       "field 'playerServices.moneyRain.maxWaitRate': must be at least minWaitRate"},
      {[](json& j) { j["playerServices"]["heartParticle"]["minWaitRate"] = 0; },
       "field 'playerServices.heartParticle.minWaitRate': must be a number from 0.01"},
      {[](json& j) { j["playerServices"]["heartParticle"]["pieces"] = json::array(); },
       "field 'playerServices.heartParticle.pieces': must be a non-empty list of pieces"},
      {[](json& j) { j["playerServices"]["moneyRain"]["pieces"][0]["color"] = {1, 1, 1}; },
       "field 'playerServices.moneyRain.pieces[0].color'"},
      {[](json& j) { j["playerServices"]["sound"] = true; }, "field 'playerServices': unknown field 'sound'"},
  };
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "game.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    json j = good;
    c.change(j);
    std::ofstream(file) << j.dump();
    try {
      app::GameConfig::Load(file);
      ADD_FAILURE() << "accepted";
    } catch (const app::ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

}  // namespace
