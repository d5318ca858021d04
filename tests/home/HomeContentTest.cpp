// The home's content in game.json: the shipped home, the stored keys it can write, and each rule a
// home must keep, refused by the game at start and listed by the content tool, every fault at once.
#include "home/HomeContent.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/GameConfig.h"
#include "app/scene/HomeBuilder.h"
#include "engine/assets/PngFile.h"
#include "support/TempDir.h"
#include "tools/PackTool.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The table comes from the source tree, while packs, assets and pictures come from the build tree,
// so those must be built before these tests run. Tests that break a rule never touch the shipped
// table: they change a parsed copy and write it to a temporary folder.
const fs::path kGameJson = fs::path(TOBIN_SOURCE_DIR) / "assets/game.json";
const fs::path kPacks = fs::path(TOBIN_BINARY_DIR) / "packs";

// Parsed as plain JSON, past the game's own loader, so a test can break a rule before the loader
// sees it. Each call parses afresh, so one case's change cannot leak into the next.
json ShippedConfig() { return json::parse(std::ifstream(kGameJson)); }

// The final newline adds no empty entry, and empty text gives an empty list. Comparing the result
// with a one-entry vector therefore also proves that nothing else was printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct ToolRun {
  int status;
  std::string out, err;
};
// Runs the tool inside the test process with string streams for its output, so a test can compare
// the status and the exact text.
ToolRun Tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = tools::PackTool::Run(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(HomeContent, TheShippedHomeHasThreeMapsOrMorePricedToTheEconomy) {
  const app::GameConfig config = app::GameConfig::Load(kGameJson);
  const HomeContent& home = config.home;
  ASSERT_GE(home.maps.size(), 3u);
  EXPECT_EQ(home.camLocations.size(), home.maps.size());
  EXPECT_GE(static_cast<std::size_t>(home.buttons), home.LargestMap());
  EXPECT_FALSE(home.figures.empty());
  EXPECT_TRUE(home.Faults().empty());
  // Prices are judged against what one passed level pays, so changing the reward in the table can
  // fail this test with no price touched.
  const int reward = config.economy.earningMoneyAmountForLevelPass;
  int previousMapCost = 0;
  for (std::size_t m = 0; m < home.maps.size(); ++m) {
    SCOPED_TRACE("map " + std::to_string(m));
    const auto& objects = home.maps[m].objects;
    EXPECT_GE(objects.size(), 4u);
    EXPECT_LE(objects.size(), 8u);
    int mapCost = 0;
    for (const auto& object : objects) {
      EXPECT_GE(object.looks.size(), 2u) << object.name;
      EXPECT_LE(object.looks.size(), 4u) << object.name;
      for (std::size_t k = 0; k < object.looks.size(); ++k) {
        EXPECT_GT(object.looks[k].price, 0) << object.name;
        if (k > 0) {
          EXPECT_GT(object.looks[k].price, object.looks[k - 1].price) << object.name << ": each look dearer";
        }
        // Sums every look of every object, which is the cost of completing the map, not of one
        // look for each object.
        mapCost += object.looks[k].price;
      }
    }
    // A map takes a handful of levels to build, and each takes more than the one before.
    EXPECT_GE(mapCost, 5 * reward);
    // With a reward of 100, say, a map would have to cost from 500 to 5000 in all.
    EXPECT_LE(mapCost, 50 * reward);
    EXPECT_GT(mapCost, previousMapCost);
    previousMapCost = mapCost;
  }
  for (const auto& object : home.maps[0].objects)
    EXPECT_LE(object.looks[0].price, reward) << object.name << ": affordable after the first level";
}

// Every look, icon and map button face names a picture, and the app's built-in files carry each one
// as a sound PNG of its declared size; an object's looks are pictures of their own.
TEST(HomeContent, TheShippedHomeNamesAPictureForEveryLookAndIconAndTheBuiltInFilesCarryThem) {
  // Not const, because loading the pictures fills in the sprites of this home.
  app::GameConfig config = app::GameConfig::Load(kGameJson);
  HomeContent& home = config.home;
  ASSERT_NO_THROW(app::LoadHomePictures(fs::path(TOBIN_BINARY_DIR) / "assets", home));
  std::size_t looks = 0;
  for (const auto& map : home.maps)
    for (const auto& object : map.objects) {
      // The set drops repeated names, so its size shows sharing: an object with three looks must
      // give 3 names, then 5 once its two icons join. An icon that reuses a look's picture, or two
      // equal icons, leaves it short.
      std::set<std::string> own;
      for (const auto& look : object.looks) own.insert(look.picture.name);
      EXPECT_EQ(own.size(), object.looks.size()) << object.name << ": one picture per look";
      own.insert({object.icon.name, object.maxIcon.name});
      EXPECT_EQ(own.size(), object.looks.size() + 2) << object.name << ": the icons are pictures of their own";
      looks += object.looks.size();
    }
  // Each entry pairs a picture name with the field that names it. The size check below is only a
  // floor; the exact count is settled against the sprites gathered next.
  const auto named = home.PicturesNamed();
  EXPECT_GE(named.size(), 2 + looks + home.maps.size()) << "the map button's two faces, every map's ground, and every look and icon";
  // The sprites as taken: each with its bytes, checked as a renderer will decode them.
  std::vector<const engine::Sprite*> sprites{&home.upgradeWithMoney, &home.upgradeWithAd};
  // The order of gathering matters, because the entries are compared by index with the names
  // above: the two button faces first, then for each map its ground, and for each object its icon,
  // its finished icon and its looks.
  for (auto& map : home.maps) {
    EXPECT_FALSE(map.ground.name.empty()) << "every shipped map stands on a ground";
    if (!map.ground.name.empty()) sprites.push_back(&map.ground);
    for (auto& object : map.objects) {
      sprites.insert(sprites.end(), {&object.icon, &object.maxIcon});
      for (auto& look : object.looks) sprites.push_back(&look.picture);
    }
  }
  // Stops the test on a mismatch, since the loop indexes both lists with one counter and would
  // otherwise read past the end of the shorter one.
  ASSERT_EQ(sprites.size(), named.size());
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const engine::Sprite& sprite = *sprites[i];
    SCOPED_TRACE(named[i].second + " " + named[i].first);
    EXPECT_EQ(sprite.name, named[i].first);
    // Must stop here when the bytes are absent, as the next step dereferences them.
    ASSERT_TRUE(sprite.png) << "no picture bytes";
    std::string fault;
    // The size found in the bytes is compared with the declared one, so a picture redrawn at
    // another size without a new declaration fails here.
    auto info = engine::PngFile::Check(*sprite.png, fault);
    ASSERT_TRUE(info) << fault;
    EXPECT_EQ(info->width, sprite.width);
    EXPECT_EQ(info->height, sprite.height);
    EXPECT_GT(sprite.width, 0);
  }
}

TEST(HomeContent, TheKeysRunTheMapAndObjectNumbersTogether) {
  // The two numbers are joined with no separator, so map 1 object 12 ends in 112, exactly as map
  // 11 object 2 would. This is why the home has a rule against shared keys.
  EXPECT_EQ(MetaPlaceManager::ObjectKey(0, 3), "metaMapObjectParent03");
  EXPECT_EQ(MetaPlaceManager::ObjectKey(1, 12), "metaMapObjectParent112");
  const HomeContent home = app::GameConfig::Load(kGameJson).home;
  const auto keys = home.KeysWritten();
  std::size_t objects = 0;
  for (const auto& map : home.maps) objects += map.objects.size();
  // One key holds the map level and each object has one of its own. Stopping here keeps the reads
  // of the first two entries within the list.
  ASSERT_EQ(keys.size(), 1 + objects);
  EXPECT_EQ(keys.front().first, "metaMapLevel");
  EXPECT_EQ(keys[1], (std::pair<std::string, std::string>{"metaMapObjectParent00", "home.maps[0].objects[0]"}));
  std::set<std::string> distinct;
  for (const auto& [key, field] : keys) distinct.insert(key);
  EXPECT_EQ(distinct.size(), keys.size());
}

// Twelve maps of one object, and twelve objects in map 1: map 1 object 10 and map 11 object 0
// are the first pair to write one key.
void SharedKey(json& home) {
  // Copied before the maps are emptied below, since every new map is made from it.
  json map = home["maps"][0];
  map["objects"] = json::array({home["maps"][0]["objects"][0]});
  home["maps"] = json::array();
  home["camLocations"] = json::array();
  for (int m = 0; m < 12; ++m) {
    home["maps"].push_back(map);
    // Camera placements grow along with the maps; otherwise their count would be reported as a
    // fault too.
    home["camLocations"].push_back({{"pos", {0, 0, 0}}, {"rot", {0, 0, 0}}});
  }
  // Starts at 1 because map 1 already has its object 0, giving objects 0 to 11. Object 10 writes
  // the ending 110, as map 11 object 0 does; object 11 writes 111, which nothing else uses, so
  // there is exactly one clash.
  for (int i = 1; i < 12; ++i) home["maps"][1]["objects"].push_back(map["objects"][0]);
  // Wide enough for the twelve objects of map 1, so the rule about the bar stays silent.
  home["buttons"] = 12;
}

// Gives each test a temporary folder and one table file in it. Every write replaces that file, so
// a path returned earlier then refers to the newer content.
class HomeRules : public ::testing::Test {
 protected:
  // The shipped game.json with its home changed, in a file of its own.
  std::string Write(const std::function<void(json&)>& change) {
    json config = ShippedConfig();
    change(config["home"]);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the loader or the tool opens the file.
    std::ofstream(file_) << config.dump(2);
    return file_.string();
  }
  // Must stay declared before the file path, which is initialised from it.
  testing_support::TempDir dir_;
  fs::path file_ = dir_.path() / "game.json";
};

// Each case breaks one rule only, so the game's exception and the tool's single line can be
// compared in full. The expected texts rely on the shipped home having three maps and six objects
// in the third; changing those in the table means changing the cases.
TEST_F(HomeRules, EachBrokenRuleIsRefusedByTheGameAndListedByTheTool) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    std::string field, fault;
  } cases[] = {
      {"a camera placement short", [](json& h) { h["camLocations"].erase(2); }, "home.camLocations",
       "holds 2 camera placements for 3 maps; give one per map, in map order"},
      {"a camera placement too many", [](json& h) { h["camLocations"].push_back(h["camLocations"][0]); }, "home.camLocations",
       "holds 4 camera placements for 3 maps; give one per map, in map order"},
      {"a map without objects", [](json& h) { h["maps"][1]["objects"] = json::array(); }, "home.maps[1].objects",
       "a map needs at least one object"},
      {"an object without looks", [](json& h) { h["maps"][0]["objects"][2]["looks"] = json::array(); },
       "home.maps[0].objects[2].looks", "an object needs at least one look"},
      {"a bar smaller than the largest map", [](json& h) { h["buttons"] = 5; }, "home.maps[2].objects",
       "holds 6 objects but the bar has 5 buttons (home.buttons); the map could never be completed"},
      {"no maps", [](json& h) { h["maps"] = json::array(); h["camLocations"] = json::array(); }, "home.maps",
       "the home needs at least one map"},
      {"two objects writing one key", &SharedKey, "home.maps[11].objects[0]",
       "writes the stored key metaMapObjectParent110, as home.maps[1].objects[10] does (map and object numbers run "
       "together in the key: keep fewer than 10 maps, or fewer than 10 objects in every map)"},
      {"an unknown field", [](json& h) { h["maps"][0]["objects"][0]["looks"][0]["colour"] = 1; },
       "home.maps[0].objects[0].looks[0]", "unknown field 'colour'"},
      {"a negative price", [](json& h) { h["maps"][0]["objects"][0]["looks"][0]["price"] = -5; },
       "home.maps[0].objects[0].looks[0].price", "must be a whole number from 0 to 1000000, not -5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string table = Write(c.change);
    try {
      app::GameConfig::Load(table);
      // Records the failure without leaving the test, so the tool is still run on the same table.
      ADD_FAILURE() << "the game accepted it";
    } catch (const app::ConfigError& e) {
      EXPECT_EQ(e.origin, table);
      EXPECT_EQ(e.field, c.field);
      EXPECT_EQ(e.fault, c.fault);
    }
    auto run = Tool({"validate", "--table", table, "--packs", kPacks.string()});
    EXPECT_EQ(run.status, 1);
    // The tool prints the section and the rest of the field apart: home.maps[1].objects becomes
    // "home: maps[1].objects" in its line.
    const std::string rest = c.field.substr(std::string("home.").size());
    EXPECT_EQ(Lines(run.err), std::vector<std::string>{table + ": home: " + rest + ": " + c.fault});
  }
}

TEST_F(HomeRules, TheToolListsEveryFaultAndTheGameRefusesTheFirst) {
  // Three faults in separate places. The list expected below fixes their order too: the camera
  // count first, then the maps by number.
  const std::string table = Write([](json& h) {
    h["camLocations"].erase(0);
    h["maps"][0]["objects"][1]["looks"] = json::array();
    h["maps"][2]["objects"][0]["looks"] = json::array();
  });
  auto run = Tool({"validate", "--table", table, "--packs", kPacks.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.err), (std::vector<std::string>{
                                table + ": home: camLocations: holds 2 camera placements for 3 maps; give one per map, in map order",
                                table + ": home: maps[0].objects[1].looks: an object needs at least one look",
                                table + ": home: maps[2].objects[0].looks: an object needs at least one look"}));
  try {
    app::GameConfig::Load(table);
    ADD_FAILURE() << "the game accepted it";
  } catch (const app::ConfigError& e) {
    EXPECT_EQ(e.field, "home.camLocations");
  }
}

TEST_F(HomeRules, ABuildWithAHomeFaultWritesNothing) {
  const std::string table = Write([](json& h) { h["buttons"] = 1; });
  const fs::path out = dir_.path() / "out";
  auto run = Tool({"build", "--sources", (fs::path(TOBIN_SOURCE_DIR) / "story").string(), "--pictures",
                   (fs::path(TOBIN_BINARY_DIR) / "pictures").string(), "--table", table, "--out", out.string()});
  EXPECT_EQ(run.status, 1);
  // Searched for rather than compared whole, because a single button is too few for the other maps
  // as well and they may add lines of their own.
  EXPECT_NE(run.err.find(table + ": home: maps[0].objects: holds 4 objects but the bar has 1 buttons"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out));
}

// A look whose picture is not declared, or declared but not drawn, is refused by the build, which
// then writes nothing; the game refuses a home naming a picture its pictures file lacks.
TEST_F(HomeRules, ABuildRefusesAHomeLookWithoutItsPicture) {
  // The build runs on a copy of the sources, so deleting a drawing below leaves the source tree
  // intact.
  const fs::path story = dir_.path() / "story";
  fs::copy(fs::path(TOBIN_SOURCE_DIR) / "story", story, fs::copy_options::recursive);
  const std::string undeclared = Write([](json& h) { h["maps"][1]["objects"][2]["looks"][1]["picture"] = "radio-gold"; });
  // The order of the cases matters: the second deletes a drawing from the shared copy and nothing
  // puts it back, so the undeclared name has to be tried first.
  struct Case {
    const char* name;
    std::string table;
    std::function<void()> breakIt;
    std::string line;
  } cases[] = {
      {"a picture no sprite declares", undeclared, [] {},
       undeclared + ": home: maps[1].objects[2].looks[1].picture: names the picture 'radio-gold', which " +
           (story / "home/sprites.json").string() + " does not hold"},
      {"a declared picture never drawn", kGameJson.string(), [&] { fs::remove(story / "home/art/bench-2.svg"); },
       (story / "home/art/bench-2.svg").string() + ": bench-2: -: missing: every sprite of sprites.json is drawn as art/<sprite>.svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakIt();
    const fs::path out = dir_.path() / "out", included = dir_.path() / "assets";
    auto run = Tool({"build", "--sources", story.string(), "--pictures", (fs::path(TOBIN_BINARY_DIR) / "pictures").string(), "--table",
                     c.table, "--out", out.string(), "--included-out", included.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.err), std::vector<std::string>{c.line});
    EXPECT_FALSE(fs::exists(out) || fs::exists(included)) << "nothing is written";
  }
  // Loading the table is expected to succeed although the name is unknown; a throw here would fail
  // the test. The refusal comes only when the pictures are loaded.
  app::GameConfig config = app::GameConfig::Load(undeclared);
  try {
    app::LoadHomePictures(fs::path(TOBIN_BINARY_DIR) / "assets", config.home);
    ADD_FAILURE() << "the game accepted it";
  } catch (const engine::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("home.maps[1].objects[2].looks[1].picture: names the picture 'radio-gold'"), std::string::npos)
        << e.what();
  }
}

TEST_F(HomeRules, TheShippedHomeAndATableWithoutAHomePassTheTool) {
  auto shipped = Tool({"validate", "--table", kGameJson.string(), "--packs", kPacks.string()});
  EXPECT_EQ(shipped.status, 0) << shipped.err;
  EXPECT_EQ(shipped.err, "");
  json config = ShippedConfig();
  // A table with no home section is valid for the tool, unlike a home section with an empty list
  // of maps.
  config.erase("home");
  std::ofstream(file_) << config.dump();
  auto bare = Tool({"validate", "--table", file_.string(), "--packs", kPacks.string()});
  EXPECT_EQ(bare.status, 0) << bare.err;
}

// validate --home reads a built pictures file back as the game does: the shipped one passes; a file
// without the pictures, a missing file and a table without a home each fail with one line naming it.
TEST_F(HomeRules, ValidateChecksABuiltHomePicturesFile) {
  const fs::path assets = fs::path(TOBIN_BINARY_DIR) / "assets";
  auto run = [&](const fs::path& table, const fs::path& home) {
    return Tool({"validate", "--table", table.string(), "--packs", kPacks.string(), "--home", home.string()});
  };
  auto shipped = run(kGameJson, assets / "home");
  EXPECT_EQ(shipped.status, 0) << shipped.err;
  EXPECT_EQ(shipped.err, "");

  // This file can be read but holds other pictures, so the complaint must name a field of the
  // home, not an unreadable file.
  auto lacking = run(kGameJson, assets / "skins");
  EXPECT_EQ(lacking.status, 1);
  ASSERT_FALSE(Lines(lacking.err).empty());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test;
  // which picture is reported first is left open.
  EXPECT_EQ(Lines(lacking.err)[0].rfind((assets / "skins").string() + ": -: home.", 0), 0u) << lacking.err;

  auto missing = run(kGameJson, assets / "no-such-file");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(Lines(missing.err), std::vector<std::string>{(assets / "no-such-file").string() + ": -: -: cannot be read"});

  json config = ShippedConfig();
  config.erase("home");
  std::ofstream(file_) << config.dump();
  // The same kind of table passes without the home option. Asking for the check is what makes the
  // absent section a fault.
  auto bare = run(file_, assets / "home");
  EXPECT_EQ(bare.status, 1);
  EXPECT_EQ(Lines(bare.err), std::vector<std::string>{file_.string() + ": -: home: no home section to check " + (assets / "home").string() + " against"});
}

}  // namespace
