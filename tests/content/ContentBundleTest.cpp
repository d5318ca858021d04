#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/ContentComponents.h"
#include "core/LevelAsset.h"
#include "core/LevelSO.h"
#include "core/TimelineEventHandler.h"
#include "engine/assets/ContentBundle.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/assets/TemplateJson.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/scene/World.h"

using namespace engine;
using nlohmann::json;

namespace {

const std::string kOrigin = "packs/level-pack-1.tpk";

json IntroTemplate() {
  return json::parse(R"({
    "name": "L1S0Intro", "position": [1, 2, 3], "rotation": [0, 0, 90], "scale": [2, 2, 1],
    "components": [
      {"type": "TimelinePlayer", "fields": {"playOnAwake": true, "timeline": {
        "duration": 2.0,
        "activations": [{"target": "Hero", "clips": [[0, 1.5]]}],
        "signals": [{"time": 2.0, "target": "", "receiver": "TimelineEventHandler.EndIntroAnimation"}]}}},
      {"type": "TimelineEventHandler"}],
    "children": [
      {"name": "Hero", "active": false,
       "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [10, 20]},
       "components": [{"type": "Image", "fields": {"sprite": "Key"}}]}]
  })");
}

json LevelData(const std::string& introTemplate) {
  return {{"stages",
           {{{"pdIntroIdle", nullptr},
             {"pdIntro", introTemplate},
             {"questText", "Share the bread?"},
             {"answer1Text", "Yes"},
             {"answer2Text", "No"},
             {"hasRewardedAnswer", true},
             {"rewardedAnswerText", "Use the key"},
             {"rewardedAnswerSprite", "Key"},
             {"rightAnswer", 2}}}}};
}

// The level stands before what it names: references must resolve wherever assets sit in the file.
std::vector<BundleAsset> SmallPack() {
  return {{"Level 1", "level", LevelData("L1S0Intro")},
          {"L1S0Intro", "template", IntroTemplate()},
          {"Unused", "template", {{"name", "Unused"}}},
          {"Key", "sprite", {{"width", 64}, {"height", 32}, {"color", {1, 0.5, 0, 1}}, {"file", "sprites/key.png"}}}};
}

void PutU32(std::string& bytes, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(const std::string& bytes, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// A well-framed file around any payload, for faults inside the payload.
std::string Frame(const std::string& payload) {
  std::string bytes = std::string("TOBINPK", 8) + std::string(12, '\0') + payload;
  PutU32(bytes, 8, 1);
  PutU32(bytes, 12, static_cast<std::uint32_t>(payload.size()));
  PutU32(bytes, 16, ContentBundle::Crc32(payload));
  return bytes;
}

std::string Pack(std::vector<BundleAsset> assets) { return ContentBundle::Write(assets); }

// A template whose objects nest `depth` levels, built as text so the test itself never recurses.
std::string NestedTemplatePayload(int depth) {
  std::string data;
  for (int i = 1; i < depth; ++i) data += R"({"name":"n","children":[)";
  data += R"({"name":"n"})";
  for (int i = 1; i < depth; ++i) data += "]}";
  return R"({"assets":[{"name":"Deep","kind":"template","data":)" + data + "}]}";
}

struct ContentBundleTest : ::testing::Test {
  static void SetUpTestSuite() {
    RegisterContentComponents();
    RegisterLevelAssetKind();
  }
};

}  // namespace

TEST_F(ContentBundleTest, Crc32MatchesZlibAndTheHeaderIsLaidOutAsDocumented) {
  struct Known {
    std::string text;
    std::uint32_t crc;
  };
  for (const Known& k : std::vector<Known>{{"", 0}, {"123456789", 0xCBF43926u}, {"The quick brown fox jumps over the lazy dog", 0x414FA339u}})
    EXPECT_EQ(ContentBundle::Crc32(k.text), k.crc) << k.text;

  std::string bytes = Pack(SmallPack());
  ASSERT_GT(bytes.size(), ContentBundle::kHeaderSize);
  EXPECT_EQ(bytes.substr(0, 8), std::string("TOBINPK", 8));
  EXPECT_EQ(GetU32(bytes, 8), 1u);
  EXPECT_EQ(GetU32(bytes, 12), bytes.size() - ContentBundle::kHeaderSize);
  std::string payload = bytes.substr(ContentBundle::kHeaderSize);
  EXPECT_EQ(GetU32(bytes, 16), ContentBundle::Crc32(payload));
  EXPECT_EQ(json::parse(payload).at("assets").size(), 4u);
}

TEST_F(ContentBundleTest, RoundTripKeepsEveryAssetAndResolvesReferences) {
  auto bundle = ContentBundle::Read(Pack(SmallPack()), kOrigin);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->AssetNames(), (std::vector<std::string>{"Level 1", "L1S0Intro", "Unused", "Key"}));
  EXPECT_EQ(bundle->KindOf("Level 1"), "level");
  EXPECT_EQ(bundle->KindOf("L1S0Intro"), "template");
  EXPECT_EQ(bundle->KindOf("Key"), "sprite");
  EXPECT_EQ(bundle->KindOf("Nope"), "");

  TemplateRef intro = bundle->FindTemplate("L1S0Intro");
  ASSERT_TRUE(intro);
  EXPECT_EQ(intro->transform.localPosition, (Vec3{1, 2, 3}));
  EXPECT_EQ(intro->transform.localEulerAngles, (Vec3{0, 0, 90}));
  EXPECT_EQ(intro->transform.localScale, (Vec3{2, 2, 1}));
  EXPECT_FALSE(intro->rect);
  ASSERT_EQ(intro->components.size(), 2u);
  EXPECT_EQ(intro->components[1].type, "TimelineEventHandler");
  ASSERT_EQ(intro->children.size(), 1u);
  const ObjectTemplate& hero = intro->children[0];
  EXPECT_FALSE(hero.active);
  ASSERT_TRUE(hero.rect);
  EXPECT_EQ(hero.rect->anchorMax, (Vec2{1, 1}));
  EXPECT_EQ(hero.rect->sizeDelta, (Vec2{10, 20}));
  EXPECT_EQ(hero.rect->pivot, (Vec2{0.5f, 0.5f}));  // absent members keep the layout defaults
  // Writing what was read gives the same template again.
  EXPECT_EQ(TemplateToJson(TemplateFromJson(TemplateToJson(*intro), "again")), TemplateToJson(*intro));

  SpriteRef key = bundle->FindSprite("Key");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->name, "Key");
  EXPECT_EQ(key->width, 64);
  EXPECT_EQ(key->height, 32);
  EXPECT_EQ(key->color, (Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(key->file, "sprites/key.png");

  auto level = bundle->LoadAsset<LevelSO>("Level 1");
  ASSERT_TRUE(level);
  EXPECT_EQ(level->name, "Level 1");
  ASSERT_EQ(level->stages.size(), 1u);
  const Stage& s = level->stages[0];
  EXPECT_EQ(s.pdIntro, intro);  // the very asset of the bundle, not a copy
  EXPECT_FALSE(s.pdIntroIdle);
  EXPECT_FALSE(s.pdFail);
  EXPECT_EQ(s.questText, "Share the bread?");
  EXPECT_EQ(s.answer2Text, "No");
  EXPECT_EQ(s.answer3Text, "");
  EXPECT_FALSE(s.hasThirdAnswer);
  EXPECT_TRUE(s.hasRewardedAnswer);
  EXPECT_EQ(s.rewardedAnswerSprite, key);
  EXPECT_EQ(s.rightAnswer, 2);

  // The template is buildable as read, and its image finds the pack's sprite through the level.
  World world;
  GameObject* root = ComponentRegistry::Instantiate(world, *s.pdIntro, nullptr, level->findSprite);
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->GetComponent<TimelinePlayer>());
  EXPECT_TRUE(root->GetComponent<TimelineEventHandler>());
  GameObject* heroObject = root->Find("Hero");
  ASSERT_TRUE(heroObject);
  auto* image = heroObject->GetComponent<Image>();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->sprite, key);
  world.Clear();
}

TEST_F(ContentBundleTest, LoadAssetAnswersOnlyForTheRightKindAndUnloadFreesWhatNobodyHolds) {
  auto bundle = ContentBundle::Read(Pack(SmallPack()), kOrigin);
  EXPECT_FALSE(bundle->LoadAsset<LevelSO>("L1S0Intro"));
  EXPECT_FALSE(bundle->LoadAsset<ObjectTemplate>("Level 1"));
  EXPECT_FALSE(bundle->FindSprite("L1S0Intro"));
  EXPECT_FALSE(bundle->FindTemplate("Missing"));
  EXPECT_TRUE(bundle->LoadAsset<Sprite>("Key"));

  auto level = bundle->LoadAsset<LevelSO>("Level 1");
  std::weak_ptr<const ObjectTemplate> unused = bundle->FindTemplate("Unused");
  std::weak_ptr<ContentBundle> weakBundle = bundle;
  ASSERT_TRUE(level);
  ASSERT_FALSE(unused.expired());

  bundle->Unload();
  EXPECT_FALSE(bundle->IsLoaded());
  EXPECT_TRUE(bundle->AssetNames().empty());
  EXPECT_EQ(bundle->KindOf("Level 1"), "");
  EXPECT_FALSE(bundle->LoadAsset<LevelSO>("Level 1"));
  EXPECT_FALSE(bundle->FindSprite("Key"));
  EXPECT_FALSE(bundle->SpriteFinder()("Key"));
  EXPECT_TRUE(unused.expired()) << "an asset nobody took must be freed by Unload";

  bundle.reset();
  EXPECT_TRUE(weakBundle.expired()) << "a level must not keep its bundle alive";
  ASSERT_TRUE(level->stages[0].pdIntro);
  EXPECT_EQ(level->stages[0].pdIntro->name, "L1S0Intro");
  SpriteRef key = level->findSprite("Key");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->width, 64);
  EXPECT_FALSE(level->findSprite("Unused"));
}

TEST_F(ContentBundleTest, TemplateJsonDefaultsAndRefusesHostileValues) {
  ObjectTemplate bare = TemplateFromJson({{"name", "Bare"}}, "template 'Bare'");
  EXPECT_TRUE(bare.active);
  EXPECT_EQ(bare.transform.localPosition, (Vec3{0, 0, 0}));
  EXPECT_EQ(bare.transform.localScale, Vec3::One());
  EXPECT_FALSE(bare.rect);
  EXPECT_TRUE(bare.components.empty());
  EXPECT_TRUE(bare.children.empty());

  json deep = {{"name", "n"}};
  for (int i = 1; i < kMaxTemplateDepth; ++i) deep = {{"name", "n"}, {"children", {deep}}};
  EXPECT_NO_THROW(TemplateFromJson(deep, "template 'Deep'"));
  json tooDeep = {{"name", "n"}, {"children", {deep}}};

  json missingType = IntroTemplate();
  missingType["children"] = {{{"name", "a"}}, {{"name", "b"}}, {{"name", "c"}, {"components", {{{"fields", json::object()}}}}}};
  struct Case {
    const char* label;
    json input;
    std::string message;
  };
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<Case> cases = {
      {"component without type", missingType, "template 'L1S0Intro' children[2].components[0]: 'type' is missing"},
      {"no name", {{"active", true}}, "template 'L1S0Intro': 'name' is missing"},
      {"not an object", json::array(), "template 'L1S0Intro': must be an object"},
      {"infinite position", {{"name", "x"}, {"position", {0, inf, 0}}}, "'position' must hold finite numbers"},
      {"NaN in a rect", {{"name", "x"}, {"rect", {{"pivot", {NAN, 0}}}}}, "template 'L1S0Intro' rect: 'pivot' must hold finite numbers"},
      {"beyond float range", {{"name", "x"}, {"scale", {1e300, 1, 1}}}, "'scale' must hold finite numbers"},
      {"short vector", {{"name", "x"}, {"rotation", {0, 0}}}, "'rotation' must be [x, y, z]"},
      {"misspelt field", {{"name", "x"}, {"chidren", json::array()}}, "unknown field 'chidren'"},
      {"too deep", tooDeep, "children[0]"},
  };
  for (const Case& c : cases) {
    try {
      TemplateFromJson(c.input, "template 'L1S0Intro'");
      ADD_FAILURE() << c.label << ": accepted";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.label << ": " << e.what();
    }
  }
}

TEST_F(ContentBundleTest, MalformedBundlesAreRefusedSayingWhatAndWhere) {
  const std::string good = Pack(SmallPack());
  auto changed = [&](size_t at, char c) {
    std::string b = good;
    b[at] = c;
    return b;
  };
  std::string version2 = good;
  PutU32(version2, 8, 2);
  std::string flipped = good;
  flipped[ContentBundle::kHeaderSize + 40] ^= 0x01;
  json missingTemplateLevel = LevelData("L1S0Intro");
  missingTemplateLevel["stages"].push_back({{"pdIntro", "L1S0Intro"}, {"pdFail", "X"}});
  json badSignal = IntroTemplate();
  badSignal["components"][0]["fields"]["timeline"]["signals"][0]["receiver"] = "System.Exec";

  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> said;
  };
  std::vector<Case> cases = {
      {"empty file", "", {"too short"}},
      {"bad magic", changed(0, 'X'), {"bad magic"}},
      {"newer format", version2, {"format 2 is newer than this app reads (1)"}},
      {"truncated", good.substr(0, good.size() - 5), {"truncated"}},
      {"flipped byte", flipped, {"corrupt"}},
      {"trailing bytes", good + "x", {"unexpected data after the payload (1 bytes)"}},
      {"bad JSON", Frame(R"({"assets": [})"), {"not valid JSON at byte 32"}},
      {"not UTF-8", Frame("{\"assets\": [{\"name\": \"\xff\", \"kind\": \"sprite\", \"data\": {}}]}"), {"not valid JSON"}},
      {"number beyond double range", Frame(R"({"assets": [{"name": "S", "kind": "sprite", "data": {"width": 1e999}}]})"),
       {"not valid JSON", "number overflow"}},
      {"no asset list", Frame(R"({"asets": []})"), {"unknown field 'asets'"}},
      {"duplicate name",
       Pack({{"Key", "sprite", {{"width", 1}, {"height", 1}}}, {"Key", "sprite", {{"width", 2}, {"height", 2}}}}),
       {"assets[1]", "duplicate asset name 'Key'"}},
      {"empty name", Pack({{"", "sprite", {{"width", 1}, {"height", 1}}}}), {"assets[0]", "'name' must not be empty"}},
      {"long name", Pack({{std::string(201, 'a'), "sprite", {{"width", 1}, {"height", 1}}}}), {"longer than 200"}},
      {"unknown kind", Pack({{"Engine", "mesh", json::object()}}), {"assets[0] 'Engine'", "unknown kind 'mesh'"}},
      {"unknown component type",
       Pack({{"T", "template", {{"name", "T"}, {"components", {{{"type", "Rocket"}}}}}}}),
       {"template 'T'", "component Rocket: unknown component type"}},
      {"unregistered signal receiver", Pack({{"Intro", "template", badSignal}}),
       {"template 'Intro'", "signal receiver 'System.Exec' is not one the game registered"}},
      {"level names a missing template",
       Pack({{"Level 3", "level", missingTemplateLevel}, {"L1S0Intro", "template", IntroTemplate()},
             {"Key", "sprite", {{"width", 1}, {"height", 1}}}}),
       {"level 'Level 3' stages[1].pdFail: no template 'X' in the pack"}},
      {"level names a sprite as a template",
       Pack({{"Level 1", "level", LevelData("Key")}, {"Key", "sprite", {{"width", 1}, {"height", 1}}}}),
       {"stages[0].pdIntro: no template 'Key' in the pack"}},
      {"level without stages", Pack({{"Level 1", "level", {{"stages", json::array()}}}}), {"at least one stage"}},
      {"right answer out of range",
       Pack({{"Level 1", "level", {{"stages", {{{"rightAnswer", 1LL << 40}}}}}}}),
       {"stages[0].rightAnswer", "32-bit"}},
      {"sprite climbing out", Pack({{"S", "sprite", {{"width", 1}, {"height", 1}, {"file", "../x.png"}}}}),
       {"sprite 'S'", "'..'"}},
      {"sprite climbing out midway", Pack({{"S", "sprite", {{"width", 1}, {"height", 1}, {"file", "a/../../x.png"}}}}),
       {"sprite 'S'", "'..'"}},
      {"sprite at an absolute path", Pack({{"S", "sprite", {{"width", 1}, {"height", 1}, {"file", "/etc/passwd"}}}}),
       {"sprite 'S'", "relative"}},
      {"sprite without size", Pack({{"S", "sprite", {{"width", 0}, {"height", 1}}}}), {"sprite 'S'", "'width'"}},
      {"colour on the wrong scale", Pack({{"S", "sprite", {{"width", 1}, {"height", 1}, {"color", {255, 0, 0, 255}}}}}),
       {"from 0 to 1"}},
      {"deep nesting", Frame(NestedTemplatePayload(10000)), {"nests deeper than 256"}},
      {"objects too deep", Frame(NestedTemplatePayload(kMaxTemplateDepth + 1)), {"template 'Deep'", "deeper than 64"}},
  };
  for (const Case& c : cases) {
    try {
      ContentBundle::Read(c.bytes, kOrigin);
      ADD_FAILURE() << c.label << ": accepted";
    } catch (const ContentError& e) {
      std::string what = e.what();
      EXPECT_EQ(what.rfind(kOrigin + ": ", 0), 0u) << c.label << ": " << what;
      for (auto& s : c.said) EXPECT_NE(what.find(s), std::string::npos) << c.label << ": " << what;
    }
  }
  EXPECT_NO_THROW(ContentBundle::Read(Frame(NestedTemplatePayload(kMaxTemplateDepth)), kOrigin));
}
