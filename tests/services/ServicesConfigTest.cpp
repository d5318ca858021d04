// The player services' part of game.json: refused at start, naming the file, the field and the
// fault, and the shipped values where the components read them; the pictures of the celebration
// pieces, taken from the screen's pictures file and refused, by the content tool and the game,
// when the file would lack one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>

#include "app/GameConfig.h"
#include "engine/assets/PngFile.h"
#include "support/TempDir.h"
#include "tools/PackTool.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Checks the player services' configuration from the parsed file to the loaded pictures. The tests
// start from the shipped game.json: one reads it as it stands, and the others edit JSON copies
// written to a temporary directory, so the source tree is never changed. GameConfig::Load has to
// run before LoadScreenPictures, which works on the services that Load returned. Faults are
// matched by their text, as a substring for Load and as the whole message for the content tool and
// the picture lookup.
const fs::path kShipped = fs::path(TOBIN_SOURCE_DIR) / "assets/game.json";
// This directory is in the build tree, unlike kShipped, so the tests that use it need the assets
// to have been built first.
const fs::path kBuiltIn = fs::path(TOBIN_BINARY_DIR) / "assets";

// Splits captured tool output so that a test can compare whole lines and their number. A final
// newline adds no empty last line: "a\n" gives one line, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The address, star count and durations are pinned exactly, so changing them in game.json means
// changing this test too. The wait rates and piece lists are held only to their rules, which
// leaves them free to be tuned.
TEST(ServicesConfig, TheShippedValuesAreRead) {
  app::GameConfig c = app::GameConfig::Load(kShipped);
  EXPECT_EQ(c.services.rateUs.storeUrl, "https://store.example.com/apps/details?id=com.tobin.game");
  EXPECT_EQ(c.services.rateUs.stars, 5);
  EXPECT_EQ(c.services.vibration.successDuration, 20);
  EXPECT_EQ(c.services.vibration.impactLightDuration, 20);
  EXPECT_EQ(c.services.vibration.impactHeavyDuration, 20);
  EXPECT_EQ(c.services.vibration.failureDuration, 20);
  // Equal rates pass, in line with the refusal below, which asks for a maximum of at least the
  // minimum.
  EXPECT_LE(c.services.moneyRain.minWaitRate, c.services.moneyRain.maxWaitRate);
  EXPECT_FALSE(c.services.moneyRain.pieces.empty());
  EXPECT_FALSE(c.services.heartParticle.pieces.empty());
}

TEST(ServicesConfig, BadValuesAreRefusedAtStart) {
  // Parsed once and kept const. Each case edits its own copy, so one case's fault cannot hide or
  // cause another's.
  const json good = json::parse(std::ifstream(kShipped));
  struct Case {
    std::function<void(json&)> change;
    std::string expected;
  };
  // The explicit json& return type matters: with a deduced type the lambda would return a copy,
  // and the edits would never reach the document.
  auto rateUs = [](json& j) -> json& { return j["playerServices"]["rateUs"]; };
  // Shared by five addresses: two with other schemes, one without a host, one with a space and one
  // that is empty.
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
         // Both ends are set, so the reversed order, 2 above 1, does not depend on the shipped
         // rates.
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
      {[](json& j) { j["playerServices"]["moneyRain"]["pieces"][1] = {{"color", {1, 1, 1, 1}}}; },
       "field 'playerServices.moneyRain.pieces[1].size': is missing"},
      {[](json& j) { j["playerServices"]["heartParticle"]["pieces"][0]["picture"] = ""; },
       "field 'playerServices.heartParticle.pieces[0].picture': must name a picture"},
      {[](json& j) { j["playerServices"]["picturesFile"] = "../screen"; }, "field 'playerServices.picturesFile': '../screen' is not a plain file name"},
      {[](json& j) { j["playerServices"]["picturesFile"] = "home"; }, "field 'playerServices': picturesFile 'home' is also"},
      {[](json& j) { j["playerServices"]["sound"] = true; }, "field 'playerServices': unknown field 'sound'"},
      {[](json& j) { j["playerServices"]["icons"]["setings"] = "settings-gear"; }, "field 'playerServices.icons': unknown field 'setings'"},
      {[](json& j) { j["playerServices"]["icons"]["finishedStage"] = ""; }, "field 'playerServices.icons.finishedStage': must name a picture"},
  };
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "game.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    json j = good;
    c.change(j);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Load opens it. Opening it also truncates what the previous case wrote.
    std::ofstream(file) << j.dump();
    try {
      app::GameConfig::Load(file);
      // Reached only when Load returns normally. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const app::ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
      // A substring match, so an expected text may stop early, as "must be a number from 0.01"
      // does, or give only the field, as the color case does.
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

// Every shipped piece shows a picture, and the built-in file carries each as a sound PNG of the size
// its sprite declares, which is the size the piece is drawn at.
TEST(ServicesConfig, EveryShippedPieceShowsAPictureOfTheBuiltInFileAtItsSize) {
  app::GameConfig c = app::GameConfig::Load(kShipped);
  // Has to come before the loop, which expects the picture bytes to be in c.services.
  ASSERT_NO_THROW(app::LoadScreenPictures(kBuiltIn, c.services));
  // Pointers avoid copying the two effects, and the loop sees the same objects that the load was
  // given.
  for (const auto* effect : {&c.services.moneyRain, &c.services.heartParticle})
    for (const app::PieceLook& piece : effect->pieces) {
      SCOPED_TRACE(piece.picture.name);
      ASSERT_FALSE(piece.picture.name.empty()) << "a flat rectangle";
      ASSERT_TRUE(piece.picture.png) << "no picture bytes";
      std::string fault;
      auto info = engine::PngFile::Check(*piece.picture.png, fault);
      // Fatal, because info is dereferenced below. The reason in fault is printed when the check
      // fails.
      ASSERT_TRUE(info) << fault;
      EXPECT_EQ(info->width, piece.picture.width);
      EXPECT_EQ(info->height, piece.picture.height);
      // Exact float comparison works here, since whole numbers of this size have an exact float
      // form.
      EXPECT_EQ(piece.Size().x, static_cast<float>(info->width));
      EXPECT_EQ(piece.Size().y, static_cast<float>(info->height));
    }
  std::ostringstream out, err;
  // Runs the tool inside the test process with its streams captured. Status 0 means the table,
  // packs and screen file were accepted together.
  EXPECT_EQ(tools::PackTool::Run({"validate", "--table", kShipped.string(), "--packs", (fs::path(TOBIN_BINARY_DIR) / "packs").string(),
                                  "--screen", (kBuiltIn / "screen").string()},
                                 out, err),
            0)
      << err.str();
}

// A piece whose picture no sprite declares, or whose picture was rasterised at another size, stops
// the build, which then writes nothing; the game refuses a piece naming a picture its file lacks.
TEST(ServicesConfig, ABuildAndTheGameRefuseAPieceWithoutItsPicture) {
  testing_support::TempDir dir;
  const fs::path story = dir.path() / "story", pictures = dir.path() / "pictures";
  // The sources and pictures are copied because a case below overwrites a picture.
  fs::copy(fs::path(TOBIN_SOURCE_DIR) / "story", story, fs::copy_options::recursive);
  fs::copy(fs::path(TOBIN_BINARY_DIR) / "pictures", pictures, fs::copy_options::recursive);
  json config = json::parse(std::ifstream(kShipped));
  config["playerServices"]["heartParticle"]["pieces"][2]["picture"] = "heart-gold";
  const fs::path undeclared = dir.path() / "game.json";
  std::ofstream(undeclared) << config.dump();
  // Parsed afresh so that icon.json carries only the icon fault and not the heart-gold edit as
  // well.
  config = json::parse(std::ifstream(kShipped));
  config["playerServices"]["icons"]["levelSelect"] = "level-map";
  const fs::path unknownIcon = dir.path() / "icon.json";
  std::ofstream(unknownIcon) << config.dump();
  struct Case {
    const char* name;
    fs::path table;
    // Run just before the build. It is empty where the table already holds the fault. The picture
    // case overwrites heart-rose.png for good, so it stands last; a case after it would meet that
    // fault too.
    std::function<void()> breakIt;
    std::string line;
  } cases[] = {
      {"a picture no sprite declares", undeclared, [] {},
       undeclared.string() + ": playerServices: heartParticle.pieces[2].picture: names the picture 'heart-gold', which " +
           (story / "screen/sprites.json").string() + " does not hold"},
      {"an icon no sprite declares", unknownIcon, [] {},
       unknownIcon.string() + ": playerServices: icons.levelSelect: names the picture 'level-map', which " +
           (story / "screen/sprites.json").string() + " does not hold"},
      {"a picture of another size", kShipped, [&] { fs::copy_file(pictures / "screen/heart-red.png", pictures / "screen/heart-rose.png", fs::copy_options::overwrite_existing); },
       (pictures / "screen/heart-rose.png").string() + ": heart-rose: -: is 72x66 pixels; sprites.json declares 44x40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakIt();
    // Every case uses the same two output paths. This works because each refused build must leave
    // them absent; a leftover directory would also fail the cases after it.
    const fs::path out = dir.path() / "out", included = dir.path() / "assets";
    std::ostringstream o, err;
    int status = tools::PackTool::Run({"build", "--sources", story.string(), "--pictures", pictures.string(), "--table", c.table.string(),
                                       "--out", out.string(), "--included-out", included.string()},
                                      o, err);
    EXPECT_EQ(status, 1);
    // Comparing the whole list requires exactly one line of error output, so a second complaint or
    // a follow-on error fails the case.
    EXPECT_EQ(Lines(err.str()), std::vector<std::string>{c.line});
    EXPECT_FALSE(fs::exists(out) || fs::exists(included)) << "nothing is written";
  }
  // Only the two table faults are tried on the game, against the built-in pictures rather than the
  // altered copies.
  const std::pair<fs::path, std::string> refused[] = {{undeclared, "playerServices.heartParticle.pieces[2].picture: names the picture 'heart-gold'"},
                                                       {unknownIcon, "playerServices.icons.levelSelect: names the picture 'level-map'"}};
  for (const auto& [table, fault] : refused) {
    SCOPED_TRACE(fault);
    // Outside the try block on purpose: Load must accept these tables, since the names are well
    // formed, and the fault may surface only when the pictures are looked up.
    app::GameConfig game = app::GameConfig::Load(table);
    try {
      app::LoadScreenPictures(kBuiltIn, game.services);
      ADD_FAILURE() << "the game accepted it";
    } catch (const engine::ContentError& e) {
      // The screen file's path appears twice, first as the file being reported and then as the
      // place that lacks the picture. The build's message instead starts with the table and names
      // sprites.json.
      EXPECT_EQ(std::string(e.what()), (kBuiltIn / "screen").string() + ": -: " + fault + ", which " + (kBuiltIn / "screen").string() + " does not hold");
    }
  }
}

}  // namespace
