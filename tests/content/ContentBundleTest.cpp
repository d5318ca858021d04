/*
 * Checks the content bundle format from both ends: what the writer lays down, and what a read
 * gives back or refuses. Most tests start from one small pack of a level, two templates and a
 * sprite, write it to bytes in memory, sometimes after changing it, and read it again. Faults in
 * the header or raw text are made by patching bytes or framing a payload by hand, while faults in
 * an asset's data are made before writing, so that the frame stays valid. The game's component
 * types and asset kinds must be registered before any read, which the fixture does once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "core/LevelAsset.h"
#include "content/LevelSO.h"
#include "core/TimelineEventHandler.h"
#include "engine/assets/ContentBundle.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/assets/TemplateJson.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/scene/World.h"
#include "support/BundleParts.h"

using namespace engine;
using nlohmann::json;

namespace {

const std::string kOrigin = "packs/level-pack-1.tpk";

// The names tie the parts together: the activation's target "Hero" is the child's path, and the
// image's "Key" is the sprite in SmallPack. Only the child has a rect, and it leaves out the
// pivot, so tests can see both an absent rect and a default member.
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

// The idle intro is an explicit null, while other members, such as pdFail and hasThirdAnswer, are
// left out altogether; the reader must take both forms as absent.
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
  // Tests use these positions: 0 is the level, 1 the intro, 2 the unused template and 3 the
  // sprite. Nothing refers to "Unused", so the bundle is its sole owner until somebody asks for
  // it.
  return {{"Level 1", "level", LevelData("L1S0Intro")},
          {"L1S0Intro", "template", IntroTemplate()},
          {"Unused", "template", {{"name", "Unused"}}},
          {"Key", "sprite", {{"width", 64}, {"height", 32}, {"color", {1, 0.5, 0, 1}}, {"file", "sprites/key.png"}}}};
}

// Writes the lowest byte first: 258 becomes 02 01 00 00. It overwrites four bytes that must
// already exist and does not lengthen the string.
void PutU32(std::string& bytes, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Starts at the highest byte and shifts down, undoing PutU32. The cast to unsigned char matters
// where char is signed: a byte of 0xFF would otherwise become -1 and set all the higher bits.
std::uint32_t GetU32(const std::string& bytes, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// A well-framed file around any payload, for faults inside the payload.
std::string Frame(const std::string& payload) {
  // "TOBINPK" has seven letters, so a length of 8 takes in the terminating NUL. Twelve more bytes
  // make room for three numbers: format, payload length and checksum, for a header of 20 bytes.
  std::string bytes = std::string("TOBINPK", 8) + std::string(12, '\0') + payload;
  // In format 1 the payload is the document itself, with no length in front of it as in format 4.
  // The document therefore starts at byte 20 of the file, and the byte positions in the expected
  // messages count from there.
  PutU32(bytes, 8, 1);
  PutU32(bytes, 12, static_cast<std::uint32_t>(payload.size()));
  PutU32(bytes, 16, ContentBundle::Crc32(payload));
  return bytes;
}

std::string Pack(std::vector<BundleAsset> assets) { return ContentBundle::Write(assets); }

// A template whose objects nest `depth` levels, built as text so the test itself never recurses.
std::string NestedTemplatePayload(int depth) {
  // The loops run depth - 1 times, around one innermost object. A depth of 3 gives two openings,
  // the inner object and two closings; a depth of 1 gives the inner object alone.
  std::string data;
  for (int i = 1; i < depth; ++i) data += R"({"name":"n","children":[)";
  data += R"({"name":"n"})";
  for (int i = 1; i < depth; ++i) data += "]}";
  return R"({"assets":[{"name":"Deep","kind":"template","data":)" + data + "}]}";
}

struct ContentBundleTest : ::testing::Test {
  // A read refuses asset kinds, component types and signal receivers that nobody registered.
  static void SetUpTestSuite() {
    RegisterContentComponents();
    RegisterSkinContentComponents();
    RegisterLevelAssetKind();
  }
};

}  // namespace

TEST_F(ContentBundleTest, Crc32MatchesZlibAndTheHeaderIsLaidOutAsDocumented) {
  struct Known {
    std::string text;
    std::uint32_t crc;
  };
  // The second line is the usual check value for this CRC, and the empty text shows that no bytes
  // give 0.
  for (const Known& k : std::vector<Known>{{"", 0}, {"123456789", 0xCBF43926u}, {"The quick brown fox jumps over the lazy dog", 0x414FA339u}})
    EXPECT_EQ(ContentBundle::Crc32(k.text), k.crc) << k.text;

  // The payload: the document's length, the document, then the data section with the pictures.
  auto assets = SmallPack();
  // The escape ends at the letter P, which is no hexadecimal digit, so the first byte is 0x89.
  const std::string picture = "\x89PNG stand-in bytes";
  assets.push_back({"Coin", "sprite", {{"width", 1}, {"height", 1}}, picture});
  std::string bytes = Pack(assets);
  // Makes sure that the header and the document's length are there before they are cut out below.
  ASSERT_GT(bytes.size(), ContentBundle::kHeaderSize + 4);
  EXPECT_EQ(bytes.substr(0, 8), std::string("TOBINPK", 8));
  EXPECT_EQ(GetU32(bytes, 8), 4u) << "writers write the newest format";
  // The stored length covers the payload alone, without the 20 bytes of header.
  EXPECT_EQ(GetU32(bytes, 12), bytes.size() - ContentBundle::kHeaderSize);
  std::string payload = bytes.substr(ContentBundle::kHeaderSize);
  EXPECT_EQ(GetU32(bytes, 16), ContentBundle::Crc32(payload));
  const std::uint32_t documentLength = GetU32(payload, 0);
  // The three parts must fill the payload exactly, with no padding between the document and the
  // picture.
  ASSERT_EQ(payload.size(), 4 + documentLength + picture.size());
  const json document = json::parse(payload.substr(4, documentLength));
  EXPECT_EQ(document.at("assets").size(), 5u);
  // The added sprite is entry 4. Its offset of 0 counts from the start of the data section, not of
  // the file. The extra parentheses keep the macro from splitting its argument at the commas in
  // the braces.
  EXPECT_EQ(document.at("assets")[4].at("data").at("png"), (json{{"offset", 0}, {"length", picture.size()}}));
  EXPECT_EQ(payload.substr(4 + documentLength), picture);
}

TEST_F(ContentBundleTest, RoundTripKeepsEveryAssetAndResolvesReferences) {
  auto bundle = ContentBundle::Read(Pack(SmallPack()), kOrigin);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->AssetNames(), (std::vector<std::string>{"Level 1", "L1S0Intro", "Unused", "Key"}));
  EXPECT_EQ(bundle->KindOf("Level 1"), "level");
  EXPECT_EQ(bundle->KindOf("L1S0Intro"), "template");
  EXPECT_EQ(bundle->KindOf("Key"), "sprite");
  // An unknown name gives an empty kind, not an exception.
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
  // This one was written as null and pdFail was never written; both come out as null references.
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
  // The template keeps only the name "Key" for its image; the level's finder, passed here, turns
  // that name into the sprite when the object is built.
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
  // The name exists but belongs to a template, so a request for another type gives null instead of
  // a wrongly typed object.
  EXPECT_FALSE(bundle->LoadAsset<LevelSO>("L1S0Intro"));
  EXPECT_FALSE(bundle->LoadAsset<ObjectTemplate>("Level 1"));
  EXPECT_FALSE(bundle->FindSprite("L1S0Intro"));
  EXPECT_FALSE(bundle->FindTemplate("Missing"));
  EXPECT_TRUE(bundle->LoadAsset<Sprite>("Key"));

  auto level = bundle->LoadAsset<LevelSO>("Level 1");
  // The shared pointer returned here dies at the end of the statement, so from then on only the
  // bundle keeps this template alive.
  std::weak_ptr<const ObjectTemplate> unused = bundle->FindTemplate("Unused");
  std::weak_ptr<ContentBundle> weakBundle = bundle;
  ASSERT_TRUE(level);
  // Shows that the bundle still held the template before Unload; otherwise the later check for its
  // release would prove nothing.
  ASSERT_FALSE(unused.expired());

  bundle->Unload();
  EXPECT_FALSE(bundle->IsLoaded());
  EXPECT_TRUE(bundle->AssetNames().empty());
  EXPECT_EQ(bundle->KindOf("Level 1"), "");
  EXPECT_FALSE(bundle->LoadAsset<LevelSO>("Level 1"));
  EXPECT_FALSE(bundle->FindSprite("Key"));
  // A finder may still be made and called after Unload; it finds nothing.
  EXPECT_FALSE(bundle->SpriteFinder()("Key"));
  EXPECT_TRUE(unused.expired()) << "an asset nobody took must be freed by Unload";

  bundle.reset();
  EXPECT_TRUE(weakBundle.expired()) << "a level must not keep its bundle alive";
  // The stage shares ownership of its template, so the template outlasts both Unload and the
  // bundle.
  ASSERT_TRUE(level->stages[0].pdIntro);
  EXPECT_EQ(level->stages[0].pdIntro->name, "L1S0Intro");
  // The level's finder works without the bundle, so it must keep what it needs to reach the
  // sprites by itself.
  SpriteRef key = level->findSprite("Key");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->width, 64);
  EXPECT_FALSE(level->findSprite("Unused"));
}

// A template keeps its components' fields as views of the pack's parsed document: they must stay
// readable, and buildable, once the bytes, the bundle and the level that named it are all gone.
TEST_F(ContentBundleTest, ATemplateOutlivesItsBundleAndItsBytes) {
  TemplateRef intro;
  {
    // The bytes live on the heap so that they can be freed before the template is first looked at;
    // a template still pointing into them would then be reading released memory.
    auto bytes = std::make_unique<std::string>(Pack(SmallPack()));
    auto bundle = ContentBundle::Read(*bytes, kOrigin);
    intro = bundle->FindTemplate("L1S0Intro");
    bytes.reset();
    bundle.reset();
  }
  ASSERT_TRUE(intro);
  const json written = TemplateToJson(*intro);
  // Compares with a freshly made document, not with anything kept from the pack.
  EXPECT_EQ(written.at("components")[0].at("fields"), IntroTemplate().at("components")[0].at("fields"));
  EXPECT_EQ(written.at("children")[0].at("components")[0].at("fields").at("sprite"), "Key");
  World world;
  // No sprite finder is passed this time, so the checks below look at the timeline and leave the
  // image's sprite alone.
  GameObject* root = ComponentRegistry::Instantiate(world, *intro, nullptr);
  ASSERT_TRUE(root);
  auto* player = root->GetComponent<TimelinePlayer>();
  ASSERT_TRUE(player);
  ASSERT_TRUE(player->asset);
  EXPECT_EQ(player->asset->duration, 2.0);
  ASSERT_EQ(player->asset->activations.size(), 1u);
  EXPECT_EQ(player->asset->activations[0].target, "Hero");
  EXPECT_TRUE(player->playOnAwake);
  world.Clear();
}

TEST_F(ContentBundleTest, TemplateJsonDefaultsAndRefusesHostileValues) {
  // Only the name is required; an object without more is active, sits at the origin with a scale
  // of one, and has no rect, components or children.
  ObjectTemplate bare = TemplateFromJson({{"name", "Bare"}}, "template 'Bare'");
  EXPECT_TRUE(bare.active);
  EXPECT_EQ(bare.transform.localPosition, (Vec3{0, 0, 0}));
  EXPECT_EQ(bare.transform.localScale, Vec3::One());
  EXPECT_FALSE(bare.rect);
  EXPECT_TRUE(bare.components.empty());
  EXPECT_TRUE(bare.children.empty());

  // Starts with one object and wraps it kMaxTemplateDepth - 1 times, so `deep` sits exactly on the
  // limit of 64 and must be accepted. One more wrapping, in `tooDeep`, makes 65 and must be
  // refused.
  json deep = {{"name", "n"}};
  for (int i = 1; i < kMaxTemplateDepth; ++i) deep = {{"name", "n"}, {"children", {deep}}};
  EXPECT_NO_THROW(TemplateFromJson(deep, "template 'Deep'"));
  json tooDeep = {{"name", "n"}, {"children", {deep}}};

  json missingType = IntroTemplate();
  // The first two children are sound, so the message has to point at children[2] and not just at
  // the list.
  missingType["children"] = {{{"name", "a"}}, {{"name", "b"}}, {{"name", "c"}, {"components", {{{"fields", json::object()}}}}}};
  // The new child joins the existing "Hero", so the clash is reported at index 1 and names index
  // 0.
  json twins = IntroTemplate();
  twins["children"].push_back({{"name", "Hero"}});
  struct Case {
    const char* label;
    json input;
    std::string message;  // the whole text
  };
  // JSON text has no way to write infinity or NaN, so these values can only reach the reader
  // through a document built in memory, as here.
  const double inf = std::numeric_limits<double>::infinity();
  const std::string o = "template 'L1S0Intro': field ";
  // The number 1e39 is a perfectly good double but lies above the largest float, about 3.4e38. The
  // reader must compare before it narrows the value, or the scale would turn infinite.
  std::vector<Case> cases = {
      {"component without type", missingType, o + "'children[2].components[0].type': is missing"},
      {"no name", {{"active", true}}, o + "'name': is missing"},
      {"empty name", {{"name", ""}}, o + "'name': must not be empty"},
      {"a name with a path step", {{"name", "a/b"}}, o + "'name': must not hold '/', which separates the steps of an object path"},
      {"two children of one name", twins,
       o + "'children[1].name': 'Hero' is also the name of children[0]; siblings need names of their own so that a path names one object"},
      {"not an object", json::array(), "template 'L1S0Intro': must be an object"},
      {"infinite position", {{"name", "x"}, {"position", {0, inf, 0}}},
       o + "'position[1]': must be a number from -3.40282e+38 to 3.40282e+38; inf is out of range"},
      {"NaN in a rect", {{"name", "x"}, {"rect", {{"pivot", {NAN, 0}}}}}, o + "'rect.pivot[0]': must be a number from -3.40282e+38 to 3.40282e+38; nan is out of range"},
      {"beyond float range", {{"name", "x"}, {"scale", {1e39, 1, 1}}},
       o + "'scale[0]': must be a number from -3.40282e+38 to 3.40282e+38; 1e+39 is out of range"},
      {"short vector", {{"name", "x"}, {"rotation", {0, 0}}}, o + "'rotation': must be a list of 3 numbers from -3.40282e+38 to 3.40282e+38"},
      {"misspelt field", {{"name", "x"}, {"chidren", json::array()}}, "template 'L1S0Intro': unknown field 'chidren'"},
      {"misspelt rect field", {{"name", "x"}, {"rect", {{"pivto", {0, 0}}}}}, o + "'rect': unknown field 'pivto'"},
      {"misspelt component field", {{"name", "x"}, {"components", {{{"type", "Text"}, {"feilds", json::object()}}}}},
       o + "'components[0]': unknown field 'feilds'"},
      {"too deep", tooDeep, o + "'children[0].children[0].children[0].children[0].children[0]....': objects nest deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    try {
      TemplateFromJson(c.input, "template 'L1S0Intro'");
      // Reached only when nothing was thrown, so a fault that is accepted counts as a failure. An
      // exception of another type is not caught here and fails the test as well.
      ADD_FAILURE() << c.label << ": accepted";
    } catch (const FieldError& e) {
      EXPECT_EQ(e.what(), c.message) << c.label;
    }
  }
}

// Every refusal reads "<file>: <asset>: <field>: <what>", as the tool prints its faults.
TEST_F(ContentBundleTest, MalformedBundlesAreRefusedSayingWhatAndWhere) {
  const std::string good = Pack(SmallPack());
  // Changes one byte without mending the checksum, which suits faults that the read must find in
  // the header.
  auto changed = [&](size_t at, char c) {
    std::string b = good;
    b[at] = c;
    return b;
  };
  // The small pack with one asset's data changed.
  auto edited = [](const std::string& asset, std::function<void(json&)> edit) {
    // Changes the data first and writes afterwards, so length and checksum fit and the read gets
    // through to the asset. A name that matches nothing leaves the pack good, and the case then
    // fails as accepted.
    auto assets = SmallPack();
    for (auto& a : assets)
      if (a.name == asset) edit(a.data);
    return Pack(assets);
  };
  // Both helpers return references into the document; without the written return type they would
  // give copies, and the cases would edit those.
  auto timeline = [](json& intro) -> json& { return intro["components"][0]["fields"]["timeline"]; };
  auto heroImage = [](json& intro) -> json& { return intro["children"][0]["components"][0]["fields"]; };
  std::string version5 = good;
  // The checksum covers only the payload, so the format number at byte 8 can be changed alone.
  // Five is one above the newest format.
  PutU32(version5, 8, 5);
  std::string flipped = good;
  // Flips a single bit 40 bytes into the payload. The length still fits, so the checksum is what
  // catches it.
  flipped[ContentBundle::kHeaderSize + 40] ^= 0x01;
  const std::string payload = good.substr(ContentBundle::kHeaderSize);
  const std::string document = testing_support::SplitBundle(good).json;
  // Used with Frame, where the document follows the header directly: its first byte is at 20, so
  // the first byte after it is at 20 plus its size.
  const std::string afterDocument = std::to_string(ContentBundle::kHeaderSize + document.size());
  // Far beyond what a double holds, and long enough that a message quoting it would break the
  // length limit checked below.
  const std::string huge = std::string(100000, '9');

  struct Case {
    const char* label;
    std::string bytes;
    // May be only the start of the message, where the rest is a checksum or the parser's own
    // wording. A dash stands for an asset or a field that the fault has none of.
    std::string said;  // after "<origin>: "
  };
  // Byte positions count from 0 at the start of the file. In the 1e999 case the number is 62
  // characters into the document, and 20 bytes of header make that 82. In the deep nesting case
  // three brackets are open before the data starts at byte 71, and each level opens two more in 24
  // characters. The 257th is thus the list of level 127, at 71 + 126 * 24 + 23 = 3118.
  std::vector<Case> cases = {
      {"empty file", "", "-: -: too short to be a content bundle (0 bytes, the header alone is 20)"},
      {"bad magic", changed(0, 'X'), "-: -: not a content bundle (bad magic)"},
      {"newer format", version5, "-: -: format 5 is newer than this app reads (4)"},
      {"truncated", good.substr(0, good.size() - 5), "-: -: truncated: the header gives a payload of " +
                                                         std::to_string(payload.size()) + " bytes, the file holds " +
                                                         std::to_string(payload.size() - 5)},
      {"flipped byte", flipped, "-: -: corrupt: payload checksum is"},
      {"trailing bytes", good + "x", "-: -: unexpected data after the payload (1 bytes)"},
      {"bad JSON", Frame(R"({"assets": [})"), "-: -: not valid JSON at byte 32: syntax error while parsing value - unexpected '}'"},
      {"not UTF-8", Frame("{\"assets\": [{\"name\": \"\xff\", \"kind\": \"sprite\", \"data\": {}}]}"), "-: -: not valid JSON at byte 42: "},
      {"a second document", Frame(document + "{}"), "-: -: not valid JSON at byte " + afterDocument + ": "},
      {"a NUL and a second document", Frame(document + std::string(1, '\0') + "{}"),
       "-: -: a NUL byte at byte " + afterDocument + ", which JSON does not allow"},
      {"a NUL inside", Frame("{\"assets\": [" + std::string(1, '\0') + "]}"), "-: -: a NUL byte at byte 32, which JSON does not allow"},
      {"byte-order mark", Frame("\xEF\xBB\xBF" + document), "-: -: starts with a byte-order mark, which JSON does not allow"},
      {"a key twice", Frame(R"({"assets": [{"name": "S", "kind": "sprite", "name": "T", "data": {}}]})"),
       "-: -: the key 'name' appears twice in one object"},
      {"number beyond double range", Frame(R"({"assets": [{"name": "S", "kind": "sprite", "data": {"width": 1e999}}]})"),
       "-: -: a number too large to read at byte 82"},
      {"a 100,000-digit number", Frame(R"({"assets": [{"name": "S", "kind": "sprite", "data": {"width": )" + huge + "}}]}"),
       "-: -: a number too large to read at byte 82"},
      {"no asset list", Frame(R"({"asets": []})"), "-: assets: is missing"},
      {"unknown top-level field", Frame(R"({"assets": [], "version": 2})"), "-: -: unknown field 'version'"},
      {"unknown entry field", Frame(R"({"assets": [{"name": "S", "kind": "sprite", "data": {}, "extra": 1}]})"),
       "S: assets[0]: unknown field 'extra'"},
      {"duplicate name", Pack({{"Key", "sprite", {{"width", 1}, {"height", 1}}}, {"Key", "sprite", {{"width", 2}, {"height", 2}}}}),
       "Key: assets[1].name: duplicate asset name 'Key'"},
      {"empty name", Pack({{"", "sprite", {{"width", 1}, {"height", 1}}}}), "-: assets[0].name: must not be empty"},
      {"long name", Pack({{std::string(201, 'a'), "sprite", {{"width", 1}, {"height", 1}}}}), "-: assets[0].name: is longer than 200 bytes"},
      {"a line break in a name", Pack({{"Key\nforged: line", "sprite", {{"width", 0}, {"height", 1}}}}),
       "Key\\x0aforged: line: width: must be a whole number from 1 to 2147483647, not 0"},
      {"unknown kind", Pack({{"Engine", "model", json::object()}}), "Engine: assets[0].kind: unknown kind 'model'"},
      {"unknown component type", Pack({{"T", "template", {{"name", "T"}, {"components", {{{"type", "Rocket"}}}}}}}),
       "T: components[0].type: unknown component type 'Rocket'"},
      {"unregistered signal receiver",
       edited("L1S0Intro", [&](json& t) { timeline(t)["signals"][0]["receiver"] = "System.Exec"; }),
       "L1S0Intro: components[0].fields.timeline.signals[0].receiver: 'System.Exec' is not a receiver the game registered"},
      {"misspelt text field", Pack({{"T", "template", {{"name", "T"}, {"components", {{{"type", "Text"}, {"fields", {{"txet", "Hi"}}}}}}}}}),
       "T: components[0].fields: unknown field 'txet'"},
      {"font size beyond float range",
       Pack({{"T", "template", {{"name", "T"}, {"components", {{{"type", "Text"}, {"fields", {{"fontSize", 1e39}}}}}}}}}),
       "T: components[0].fields.fontSize: must be a number from 1 to 1000; 1e+39 is out of range"},
      {"misspelt image field", edited("L1S0Intro", [&](json& t) { heroImage(t)["sprit"] = "Key"; }),
       "L1S0Intro: children[0].components[0].fields: unknown field 'sprit'"},
      {"image colour on the wrong scale", edited("L1S0Intro", [&](json& t) { heroImage(t)["color"] = {255, 255, 255, 255}; }),
       "L1S0Intro: children[0].components[0].fields.color[0]: must be a number from 0 to 1; 255 is out of range"},
      {"canvas group alpha",
       Pack({{"T", "template", {{"name", "T"}, {"components", {{{"type", "CanvasGroup"}, {"fields", {{"alpha", 2}}}}}}}}}),
       "T: components[0].fields.alpha: must be a number from 0 to 1; 2 is out of range"},
      {"misspelt timeline player field", edited("L1S0Intro", [&](json& t) { t["components"][0]["fields"]["playOnAwak"] = true; }),
       "L1S0Intro: components[0].fields: unknown field 'playOnAwak'"},
      {"event handler with settings", edited("L1S0Intro", [&](json& t) { t["components"][1]["fields"] = {{"delay", 1}}; }),
       "L1S0Intro: components[1].fields: unknown field 'delay'"},
      {"variant naming no object",
       edited("L1S0Intro", [&](json& t) { t["components"].push_back({{"type", "SpecialCaseOnOff"}, {"fields", {{"case1Object", "Ghost"}}}}); }),
       "L1S0Intro: components[2].fields.case1Object: names 'Ghost', which is not an object path of the template"},
      {"misspelt timeline field", edited("L1S0Intro", [&](json& t) { timeline(t)["durtion"] = 2; }),
       "L1S0Intro: components[0].fields.timeline: unknown field 'durtion'"},
      {"misspelt activation field", edited("L1S0Intro", [&](json& t) { timeline(t)["activations"][0]["clip"] = json::array(); }),
       "L1S0Intro: components[0].fields.timeline.activations[0]: unknown field 'clip'"},
      {"misspelt curve field",
       edited("L1S0Intro", [&](json& t) {
         // The outer braces make a list of one curve, so the fault is reported at curves[0]. Its
         // empty key list is not what the message names; the unknown field is.
         timeline(t)["curves"] = {{{"target", "Hero"}, {"property", "alpha"}, {"keys", json::array()}, {"ease", "in"}}};
       }),
       "L1S0Intro: components[0].fields.timeline.curves[0]: unknown field 'ease'"},
      {"curve keys out of time order",
       edited("L1S0Intro", [&](json& t) {
         // The key times are 0, 1.5 and 1. The third is earlier than the one before it, so the
         // fault lies at keys[2], and the message gives both times.
         timeline(t)["curves"] = {{{"target", "Hero"}, {"property", "alpha"}, {"keys", {{0, 0}, {1.5, 1}, {1, 0.5}}}}};
       }),
       "L1S0Intro: components[0].fields.timeline.curves[0].keys[2]: is out of time order (at 1 s, after a key at 1.5 s)"},
      {"misspelt signal field", edited("L1S0Intro", [&](json& t) { timeline(t)["signals"][0]["reciever"] = "x"; }),
       "L1S0Intro: components[0].fields.timeline.signals[0]: unknown field 'reciever'"},
      {"track target not in the template", edited("L1S0Intro", [&](json& t) { timeline(t)["activations"][0]["target"] = "Hero/Hat"; }),
       "L1S0Intro: components[0].fields.timeline.activations[0].target: 'Hero/Hat' is not an object path of the template"},
      {"level names a missing template",
       edited("Level 1", [](json& l) { l["stages"].push_back({{"pdIntro", "L1S0Intro"}, {"pdFail", "X"}}); }),
       "Level 1: stages[1].pdFail: no template 'X' in the pack"},
      {"level names a sprite as a template", edited("Level 1", [](json& l) { l["stages"][0]["pdIntro"] = "Key"; }),
       "Level 1: stages[0].pdIntro: no template 'Key' in the pack"},
      {"misspelt stage field", edited("Level 1", [](json& l) { l["stages"][0]["questTxt"] = "?"; }),
       "Level 1: stages[0]: unknown field 'questTxt'"},
      {"level without stages", edited("Level 1", [](json& l) { l["stages"] = json::array(); }),
       "Level 1: stages: a level needs at least one stage"},
      {"right answer the stage flow does not know", edited("Level 1", [](json& l) { l["stages"][0]["rightAnswer"] = 3; }),
       "Level 1: stages[0].rightAnswer: must be a whole number from 0 to 2, not 3"},
      {"right answer with a fraction", edited("Level 1", [](json& l) { l["stages"][0]["rightAnswer"] = 1.5; }),
       "Level 1: stages[0].rightAnswer: must be a whole number from 0 to 2, not 1.5"},
      {"sprite climbing out", Pack({{"S", "sprite", {{"width", 1}, {"height", 1}, {"file", "../x.png"}}}}),
       "S: file: must not climb out with '..': '../x.png'"},
      {"sprite climbing out midway", Pack({{"S", "sprite", {{"width", 1}, {"height", 1}, {"file", "a/../../x.png"}}}}),
       "S: file: must not climb out with '..': 'a/../../x.png'"},
      {"sprite at an absolute path", Pack({{"S", "sprite", {{"width", 1}, {"height", 1}, {"file", "/etc/passwd"}}}}),
       "S: file: must be a relative path, not '/etc/passwd'"},
      {"sprite without size", Pack({{"S", "sprite", {{"width", 0}, {"height", 1}}}}),
       "S: width: must be a whole number from 1 to 2147483647, not 0"},
      {"misspelt sprite field", Pack({{"S", "sprite", {{"width", 1}, {"height", 1}, {"colour", {1, 1, 1, 1}}}}}),
       "S: -: unknown field 'colour'"},
      {"colour on the wrong scale", Pack({{"S", "sprite", {{"width", 1}, {"height", 1}, {"color", {255, 0, 0, 255}}}}}),
       "S: color[0]: must be a number from 0 to 1; 255 is out of range"},
      {"deep nesting", Frame(NestedTemplatePayload(10000)), "-: -: payload nests deeper than 256 levels at byte 3118"},
      {"objects too deep", Frame(NestedTemplatePayload(kMaxTemplateDepth + 1)), "Deep: children[0].children[0].children[0].children[0].children[0]....: objects nest deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    try {
      ContentBundle::Read(c.bytes, kOrigin);
      ADD_FAILURE() << c.label << ": accepted";
    } catch (const BundleError& e) {
      std::string what = e.what();
      // Cuts the message to the length of the expected text: 22 characters of origin, 2 for the
      // colon and space, and then the length of `said`.
      EXPECT_EQ(what.substr(0, kOrigin.size() + 2 + c.said.size()), kOrigin + ": " + c.said) << c.label;
      // Bounds the message even when the input is huge, as with the 100,000-digit number or the
      // 201-byte name.
      EXPECT_LT(what.size(), 400u) << c.label;
      // The exception's separate parts must add up to the text it prints, so a caller may use
      // either.
      EXPECT_EQ(what, e.file + ": " + e.asset + ": " + e.field + ": " + e.fault) << c.label;
    }
  }
  // The deepest template allowed, 64 objects, opens 3 + 63 * 2 + 1 = 130 brackets, well below the
  // payload's own limit of 256. The object limit is therefore the one that decides at 65, and the
  // bracket limit stops only far deeper input.
  EXPECT_NO_THROW(ContentBundle::Read(Frame(NestedTemplatePayload(kMaxTemplateDepth)), kOrigin));
}

// Whole-number fields take a number with no fraction however it is written.
TEST_F(ContentBundleTest, WholeNumbersMayBeWrittenWithAFractionOfZero) {
  auto assets = SmallPack();
  // The literal is a double, so the document holds a floating-point number where the reader wants
  // a whole one. It is taken because nothing follows the point, whereas the 1.5 in the refusals
  // above is not.
  assets[3].data["width"] = 64.0;
  assets[0].data["stages"][0]["rightAnswer"] = 2.0;
  auto bundle = ContentBundle::Read(Pack(assets), kOrigin);
  EXPECT_EQ(bundle->FindSprite("Key")->width, 64);
  EXPECT_EQ(bundle->LoadAsset<LevelSO>("Level 1")->stages[0].rightAnswer, 2);
}
