// A sprite's scale (the people's, so they stand at the hero's size): how sprites.json gives it, the
// size the pack's sprite declares, where the compiled scene draws a prop of it (grown about its
// feet, the writer's height keys following), and the story checks seeing it at that size.
#include <gtest/gtest.h>

#include <fstream>

#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "engine/assets/TemplateJson.h"
#include "support/TempDir.h"
#include "tools/LevelSourceCompiler.h"
#include "tools/StoryCheck.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tools::LevelSourceCompiler;

// What one reading of sprites.json yields, with each fault flattened to "asset: field: what" so
// that tests can compare plain text.
struct Sprites {
  tools::SpriteTable table;
  tools::SpriteRoles roles;
  tools::SpriteScales scales;
  std::vector<std::string> faults;
};

Sprites Read(const json& file) {
  testing_support::TempDir tmp;
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before ReadSprites opens it.
  std::ofstream(tmp.path() / "sprites.json") << file.dump();
  Sprites s;
  std::vector<tools::PackFault> faults;
  // Passing the roles and scales is what allows a scale in the file; the call without them,
  // further down, refuses one.
  s.table = LevelSourceCompiler::ReadSprites(tmp.path() / "sprites.json", faults, &s.roles, &s.scales);
  for (auto& f : faults) s.faults.push_back(f.asset + ": " + f.field + ": " + f.what);
  return s;
}

// One sprite for each case: a place, a scaled person, an unscaled person and a scaled thing that
// is no person. Tests that need a faulty entry change a copy.
const json kSprites = {
    {"street-day", {{"width", 1080}, {"height", 1920}, {"color", {1, 1, 1, 1}}, {"place", {"Mill Street"}}}},
    {"mira", {{"width", 140}, {"height", 300}, {"color", {1, 1, 1, 1}}, {"scale", 2.1}, {"person", {"Mira"}}}},
    {"officer", {{"width", 150}, {"height", 330}, {"color", {1, 1, 1, 1}}, {"person", {"officer"}}}},
    {"crate", {{"width", 145}, {"height", 140}, {"color", {1, 1, 1, 1}}, {"scale", 1.5}}},
};

TEST(SpriteScale, TheTableDeclaresThePictureAtItsScaledSizeAndTheRolesKeepTheListedOne) {
  Sprites s = Read(kSprites);
  ASSERT_TRUE(s.faults.empty()) << s.faults.front();
  EXPECT_EQ(s.table.at("mira"), json({{"width", 294}, {"height", 630}, {"color", {1, 1, 1, 1}}})) << "no scale in the pack's sprite";
  EXPECT_EQ(s.table.at("crate").at("width"), 218) << "145 x 1.5 = 217.5, rounded half up as the build rasterises it";
  EXPECT_EQ(s.table.at("officer").at("height"), 330) << "no scale: as listed";
  // Only mira and crate give a scale, and sprites without one get no entry.
  EXPECT_EQ(s.scales.size(), 2u);
  EXPECT_EQ(s.scales.at("mira").listed, (std::pair<int, int>{140, 300}));
  EXPECT_FLOAT_EQ(s.roles.at("mira").scale, 2.1f);
  // The roles carry the listed size and the scale apart, so whoever uses them has to multiply; the
  // table above already holds the product.
  EXPECT_EQ(s.roles.at("mira").size, (std::pair<float, float>{140, 300}));
  EXPECT_EQ(LevelSourceCompiler::ScaledPixels(300, 2.1), 630);
  // 2.1 has no exact binary form, so these products must still land on the whole pixel and not on
  // a neighbour.
  EXPECT_EQ(LevelSourceCompiler::ScaledPixels(290, 2.1), 609);

  // 2.105 is 210.5 hundredths and so too fine. For the range and type cases only the asset and
  // field are compared, as the expected text stops there.
  struct Case {
    const char* what;
    json scale;
    const char* sprite;
    std::string fault;
  } cases[] = {
      {"finer than hundredths", 2.105, "mira", "mira: scale: must be given in hundredths (2.1, 0.95)"},
      {"out of range", 12, "mira", "mira: scale: "},
      {"not a number", "2.1", "mira", "mira: scale: "},
      {"on a place", 2, "street-day", "street-day: scale: a place is drawn over the whole stage, at no scale of its own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json file = kSprites;
    file[c.sprite]["scale"] = c.scale;
    Sprites bad = Read(file);
    // Exactly one fault: a bad scale must not set off further complaints about the same sprite.
    ASSERT_EQ(bad.faults.size(), 1u);
    EXPECT_EQ(bad.faults[0].substr(0, c.fault.size()), c.fault);
    EXPECT_FALSE(bad.table.count(c.sprite)) << "the faulty sprite is left out";
    EXPECT_TRUE(bad.table.count("officer")) << "the others are kept";
  }

  // Files whose sprites no level places (the home's, the screen's) take no scale at all.
  testing_support::TempDir tmp;
  std::ofstream(tmp.path() / "sprites.json") << json({{"coin", {{"width", 10}, {"height", 10}, {"color", {1, 1, 1, 1}}, {"scale", 2}}}}).dump();
  std::vector<tools::PackFault> faults;
  // The sprite is dropped altogether, not kept at its listed size with the scale ignored.
  EXPECT_TRUE(LevelSourceCompiler::ReadSprites(tmp.path() / "sprites.json", faults).empty());
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].what.find("scale"), std::string::npos) << faults[0].Line();
}

// Looks at direct children only. The pointer leads into node, so node must outlive it, and it is
// null when no child has the name.
const json* Child(const json& node, const std::string& name) {
  for (auto& c : node.at("children"))
    if (c.at("name") == name) return &c;
  return nullptr;
}

// Returns a copy of the keys, or a JSON null when no curve matches. A null has size 0, so a size
// assertion on the result catches a missing curve.
json Curve(const json& timeline, const std::string& target, const std::string& property) {
  for (auto& c : timeline.value("curves", json::array()))
    if (c.at("target") == target && c.at("property") == property) return c.at("keys");
  return nullptr;
}

// A one-stage level whose intro is `intro`.
json Level(json intro) {
  // The other three scenes of the stage have neither hero nor props, so whatever a test finds
  // comes from the intro.
  json plain = {{"duration", 2}, {"hero", false}};
  return {{"level", 3},
          {"stages", json::array({{{"question", "Does he?"}, {"answers", {"a", "b"}}, {"rightAnswer", 1}, {"idle", plain},
                                   {"intro", std::move(intro)}, {"success", plain}, {"fail", plain}}})}};
}

TEST(SpriteScale, APropOfAScaledSpriteGrowsUpwardFromItsFeetAndTheWritersHeightKeysFollow) {
  RegisterContentComponents();
  RegisterSkinContentComponents();
  Sprites s = Read(kSprites);
  ASSERT_TRUE(s.faults.empty());
  const json intro = {{"duration", 2},
                      {"hero", false},
                      {"props",
                       {{{"name", "Mira"}, {"sprite", "mira"}, {"at", {300, -260}}},
                        {{"name", "Small"}, {"sprite", "mira"}, {"at", {-300, -300}}, {"size", {100, 200}}},
                        {{"name", "Officer"}, {"sprite", "officer"}, {"at", {0, -245}}}}},
                      {"tracks",
                       {{"curves",
                         {{{"target", "Mira"}, {"property", "anchoredPosition.y"}, {"keys", {{0, -260}, {1, -200}}}},
                          {{"target", "Mira"}, {"property", "anchoredPosition.x"}, {"keys", {{0, 300}, {1, 200}}}},
                          {{"target", "Officer"}, {"property", "anchoredPosition.y"}, {"keys", {{0, -245}, {1, -200}}}}}}}}};
  // The table knows only the scaled size. The scales supply the listed one, needed to work out how
  // far a centre must rise for the feet to stay put.
  auto level = LevelSourceCompiler::CompileLevel(Level(intro), s.table, "level-03.json", nullptr, &s.scales);
  json scene;
  // The asset's name counts stages from 1, so this is the intro of stages[0].
  for (auto& a : level.assets)
    if (a.name == "Level 3 stage 1 intro") scene = a.data;
  ASSERT_FALSE(scene.is_null());
  const json& mira = Child(scene, "Mira")->at("rect");
  EXPECT_NEAR(mira.at("sizeDelta")[0].get<double>(), 294, 1e-3);
  EXPECT_NEAR(mira.at("sizeDelta")[1].get<double>(), 630, 1e-3);
  // Its feet where the listed box's were: -260 - 150 = -410, so its centre at -410 + 315.
  EXPECT_NEAR(mira.at("anchoredPosition")[1].get<double>(), -95, 1e-3);
  EXPECT_DOUBLE_EQ(mira.at("anchoredPosition")[0].get<double>(), 300) << "grown to both sides alike";
  const json& small = Child(scene, "Small")->at("rect");
  EXPECT_NEAR(small.at("sizeDelta")[0].get<double>(), 210, 1e-3) << "a prop's own size grows too";
  // The size 100 x 200 becomes 210 x 420. The feet stay at -300 - 100 = -400, so the centre goes
  // to -400 + 210 = -190, which is 110 higher: half the added height.
  EXPECT_NEAR(small.at("anchoredPosition")[1].get<double>(), -300 + 110, 1e-3);
  EXPECT_EQ(Child(scene, "Officer")->at("rect").at("anchoredPosition"), json({0, -245})) << "an unscaled sprite as written";
  const json timeline = scene.at("components")[0].at("fields").at("timeline");
  // Each height key moves by the same half of the growth, (630 - 300) / 2 = 165: -260 becomes -95
  // and -200 becomes -35. Left as written, the keys would pull the prop down again as soon as the
  // timeline plays.
  const json keys = Curve(timeline, "Mira", "anchoredPosition.y");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_NEAR(keys[0][1].get<double>(), -95, 1e-3);
  EXPECT_NEAR(keys[1][1].get<double>(), -35, 1e-3) << "her feet rise with the writer's keys";
  // Growth is even to both sides, so sideways keys need no shift, and an unscaled sprite's height
  // keys stay as well.
  EXPECT_EQ(Curve(timeline, "Mira", "anchoredPosition.x"), json({{0, 300}, {1, 200}}));
  EXPECT_EQ(Curve(timeline, "Officer", "anchoredPosition.y"), json({{0, -245}, {1, -200}}));
}

// Listed apart, drawn within each other: the check sees what the player sees.
TEST(SpriteScale, TheStoryChecksSeePeopleAtTheirDrawnSize) {
  Sprites s = Read(kSprites);
  const json mira = {{"name", "Mira"}, {"sprite", "mira"}, {"at", {120, -260}}};
  const json officer = {{"name", "Officer"}, {"sprite", "officer"}, {"at", {-10, -245}}};
  const json intro = {{"duration", 2}, {"hero", false}, {"props", {mira, officer}}};
  // Only the roles vary between calls, so a difference in the findings comes from the scale alone.
  auto lines = [&](const tools::SpriteRoles& roles) {
    std::vector<std::string> out;
    for (auto& f : tools::StoryCheck::Scenes(Level(intro), "level-03.json", roles, 315, 742)) out.push_back(f.Line());
    return out;
  };
  // A copy with the scale set to 1 stands for the listed size. The boxes are 140 and 150 wide with
  // centres 130 apart, so they share 145 - 130 = 15 pixels.
  tools::SpriteRoles listed = s.roles;
  listed["mira"].scale = 1;
  EXPECT_TRUE(lines(listed).empty()) << "130 pixels apart: less than half of either listed box overlaps";
  // At 2.1 Mira is 294 wide, so the boxes share 147 + 75 - 130 = 92 pixels, more than half of the
  // officer's 150. Both have their feet at -410, so they overlap in height too.
  EXPECT_EQ(lines(s.roles), std::vector<std::string>{"level-03.json: Level 3: stages[0].intro.props: 'Mira' (mira) and 'Officer' (officer) are "
                                                     "drawn within each other for 2 s from 0 s; place people apart (half a figure's width at least)"});
  // Grown upward from her feet, not about her middle: standing on a step just below the officer's
  // head, she is drawn above him (grown about her middle she would reach down over him).
  const json high = {{"duration", 2}, {"hero", false}, {"props", {{{"name", "Mira"}, {"sprite", "mira"}, {"at", {0, 40}}}, officer}}};
  // Her feet are at 40 - 150 = -110 and the officer's head at -245 + 165 = -80, so they share only
  // 30 pixels of height. Grown about her middle she would reach down to 40 - 315 = -275 and cover
  // 195 of his 330.
  EXPECT_TRUE(tools::StoryCheck::Scenes(Level(high), "level-03.json", s.roles, 315, 742).empty());
}

}  // namespace
