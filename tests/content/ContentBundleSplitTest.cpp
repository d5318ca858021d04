// A bundle read on several threads: the same assets, in the same order, and the same refusals as a
// read on one thread, for the writer's documents and for every other shape of document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "core/LevelAsset.h"
#include "content/LevelSO.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/MeshJson.h"
#include "engine/assets/TemplateJson.h"
#include "support/BundleParts.h"

using namespace engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Refusals begin with this text, so the expected messages below are built from it.
const std::string kOrigin = "packs/pack-9";
// The number of threads offered to a split read; a small bundle or an unusual document uses fewer.
constexpr unsigned kThreads = 4;

// A file that cannot be opened gives an empty string, not an exception, so callers must check what
// they got.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A real picture from the build: 140 x 140 pixels.
std::string Coin() { return ReadFile(fs::path(TOBIN_BINARY_DIR) / "pictures/coin.png"); }

// The timeline's activation names the child by its path, so both use the same `hero` text.
// Scene(7) is "Scene 7" with a child "Hero 7", a duration of 8 and the sprite "Coin 2", since 7 %
// 5 is 2. The remainder keeps sprite names within the five coins that BigPack adds.
json Scene(int n) {
  const std::string hero = "Hero " + std::to_string(n);
  return {{"name", "Scene " + std::to_string(n)},
          {"position", {n, 0, 0}},
          {"components",
           {{{"type", "TimelinePlayer"},
             {"fields",
              {{"playOnAwake", true},
               {"timeline",
                {{"duration", 1 + n},
                 {"activations", {{{"target", hero}, {"clips", {{0, 0.5}}}}}},
                 {"signals", {{{"time", 1 + n}, {"target", ""}, {"receiver", "TimelineEventHandler.EndIntroAnimation"}}}}}}}}},
            {{"type", "TimelineEventHandler"}}}},
          {"children",
           {{{"name", hero}, {"components", {{{"type", "Image"}, {"fields", {{"sprite", "Coin " + std::to_string(n % 5)}}}}}}}}}};
}

// Only the first vertex's x depends on n, so the meshes of one pack differ: mesh 16 starts at -16.
// The weights hold one entry for each of the three vertices.
json CapMesh(int n) {
  return {{"vertices", {{-n, 120, 0}, {10, 120, 0}, {0, 140, 0}}},
          {"triangles", {0, 1, 2}},
          {"bones", {"Head"}},
          {"bindposes", {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -110, 0, 1}}},
          {"weights", {{{0, 1}}, {{0, 1}}, {{0, 1}}}}};
}

json Level(int n) { return {{"stages", {{{"pdIntro", "Scene " + std::to_string(n)}, {"questText", "Level " + std::to_string(n) + "?"}}}}}; }

// Every kind all along the list, and levels that name templates far from them in the file (before
// and after), so that a level's references cross from one thread's entries to another's.
std::vector<BundleAsset> BigPack() {
  // Gives 90 entries: 40 levels, 40 scenes, 5 sprites and 5 meshes (n = 0, 8, 16, 24, 32). Level n
  // names Scene 39 - n, so Level 0 at index 0 points to Scene 39 at index 89, and Level 39 at
  // index 88 points back to Scene 0 at index 1.
  std::vector<BundleAsset> assets;
  for (int n = 0; n < 40; ++n) {
    assets.push_back({"Level " + std::to_string(n), "level", Level(39 - n)});
    assets.push_back({"Scene " + std::to_string(n), "template", Scene(n)});
    if (n < 5) assets.push_back({"Coin " + std::to_string(n), "sprite", {{"width", 140}, {"height", 140}}, Coin()});
    if (n % 8 == 0) assets.push_back({"Mesh " + std::to_string(n), "mesh", CapMesh(n)});
  }
  return assets;
}

// What one read came to: either a bundle or a refusal, never both. The thread count is filled in
// for refused reads too, and the tests rely on that.
struct Outcome {
  std::shared_ptr<ContentBundle> bundle;
  std::string refusal;  // empty when read
  unsigned threads = 0;
};

// Only BundleError becomes a refusal; an exception of another type passes through and fails the
// test.
Outcome ReadWith(const std::string& bytes, unsigned threads) {
  Outcome o;
  try {
    o.bundle = detail::ReadOnThreads(bytes, kOrigin, threads, &o.threads);
  } catch (const BundleError& e) {
    o.refusal = e.what();
  }
  return o;
}

// The name of the template asset of `bundle` that `t` is; "" for none, "?" for one not of the bundle.
std::string TemplateNamed(const ContentBundle& bundle, const TemplateRef& t) {
  // Compares pointers, not contents, so an equal template belonging to another bundle gives "?".
  // The early return for null matters: FindTemplate may give null for a name in the loop, and a
  // null `t` would match it.
  if (!t) return "";
  for (const std::string& name : bundle.AssetNames())
    if (bundle.FindTemplate(name) == t) return name;
  return "?";
}

// Everything a bundle holds, asset by asset, in file order.
void ExpectSameAssets(const ContentBundle& split, const ContentBundle& whole, const std::string& label) {
  // A failed ASSERT leaves only this helper, not the test that called it. The names are compared
  // as ordered lists, so a merge that put one thread's entries in the wrong place fails here.
  ASSERT_EQ(split.AssetNames(), whole.AssetNames()) << label;
  for (const std::string& name : whole.AssetNames()) {
    const std::string kind = whole.KindOf(name);
    EXPECT_EQ(split.KindOf(name), kind) << label << ": " << name;
    if (kind == "template") {
      ASSERT_TRUE(split.FindTemplate(name)) << label << ": " << name;
      // The two bundles own separate objects, so contents are compared through their JSON form;
      // pointers could not be equal.
      EXPECT_EQ(TemplateToJson(*split.FindTemplate(name)), TemplateToJson(*whole.FindTemplate(name))) << label << ": " << name;
    } else if (kind == "sprite") {
      SpriteRef a = split.FindSprite(name), b = whole.FindSprite(name);
      ASSERT_TRUE(a) << label << ": " << name;
      EXPECT_EQ(a->name, b->name);
      EXPECT_EQ(std::make_pair(a->width, a->height), std::make_pair(b->width, b->height)) << label << ": " << name;
      EXPECT_EQ(a->file, b->file) << label << ": " << name;
      // The negations turn both pointers into plain booleans. Either both sprites carry picture
      // bytes or neither does, which makes the two dereferences below valid.
      ASSERT_EQ(!a->png, !b->png) << label << ": " << name;
      if (a->png) {
        EXPECT_EQ(*a->png, *b->png) << label << ": " << name;
      }
      // The finder must hand out the bundle's own sprite, so this is a pointer comparison within
      // the split bundle.
      EXPECT_EQ(split.SpriteFinder()(name), a) << label << ": " << name;
    } else if (kind == "mesh") {
      ASSERT_TRUE(split.FindMesh(name)) << label << ": " << name;
      EXPECT_EQ(MeshToJson(*split.FindMesh(name)), MeshToJson(*whole.FindMesh(name))) << label << ": " << name;
      EXPECT_EQ(split.MeshFinder()(name), split.FindMesh(name)) << label << ": " << name;
    } else if (kind == "level") {
      auto a = split.LoadAsset<LevelSO>(name), b = whole.LoadAsset<LevelSO>(name);
      ASSERT_TRUE(a && b) << label << ": " << name;
      ASSERT_EQ(a->stages.size(), b->stages.size()) << label << ": " << name;
      for (std::size_t i = 0; i < a->stages.size(); ++i) {
        const Stage &x = a->stages[i], &y = b->stages[i];
        // Each reference is to the same-named asset of the level's own bundle.
        for (auto part : {&Stage::pdIntroIdle, &Stage::pdIntro, &Stage::pdSuccess, &Stage::pdFail, &Stage::pdRewardedAnswer})
          EXPECT_EQ(TemplateNamed(split, x.*part), TemplateNamed(whole, y.*part)) << label << ": " << name << " stage " << i;
        // A missing sprite counts as an empty name, so a reference present in only one of the
        // bundles is a difference.
        EXPECT_EQ(x.rewardedAnswerSprite ? x.rewardedAnswerSprite->name : "", y.rewardedAnswerSprite ? y.rewardedAnswerSprite->name : "");
        if (x.rewardedAnswerSprite) {
          // An equal name is not enough: the level must share the sprite object its own bundle
          // gives out.
          EXPECT_EQ(x.rewardedAnswerSprite, split.FindSprite(x.rewardedAnswerSprite->name));
        }
        EXPECT_EQ(std::tie(x.questText, x.answer1Text, x.answer2Text, x.answer3Text, x.rewardedAnswerText, x.rightAnswer),
                  std::tie(y.questText, y.answer1Text, y.answer2Text, y.answer3Text, y.rewardedAnswerText, y.rightAnswer))
            << label << ": " << name << " stage " << i;
      }
    }
  }
}

// The document of `bytes` changed by `edit`, framed again.
std::string WithDocument(const std::string& bytes, const std::function<std::string(const std::string&)>& edit) {
  // Because the frame is rebuilt around the edited text, the length and checksum tests pass and
  // the read gets as far as the document's own fault. The picture section is carried over
  // unchanged.
  auto parts = testing_support::SplitBundle(bytes);
  parts.json = edit(parts.json);
  return testing_support::JoinBundle(parts);
}

// Replaces the last occurrence only. "Scene 39" also stands in the first entry, as the template
// that Level 0 names, and searching from the end leaves that one alone. Text that is not found
// throws, so a case cannot go on with an unchanged document.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.rfind(from);
  if (at == std::string::npos) throw std::logic_error("no '" + from + "' in the document");
  return text.replace(at, from.size(), to);
}

struct ContentBundleSplitTest : ::testing::Test {
  // Reads refuse kinds and component types that are not registered, so this has to happen before
  // the first one.
  static void SetUpTestSuite() {
    RegisterContentComponents();
    RegisterSkinContentComponents();
    RegisterLevelAssetKind();
  }
};

}  // namespace

TEST_F(ContentBundleSplitTest, ASplitReadHoldsTheSameAssetsInTheSameOrderAsAReadOnOneThread) {
  // A PNG file starts with the byte 0x89 followed by these three letters.
  ASSERT_EQ(Coin().substr(1, 3), "PNG") << "build the pictures first";
  const std::string shipped = ReadFile(fs::path(TOBIN_BINARY_DIR) / "packs/pack-01");
  ASSERT_FALSE(shipped.empty()) << "build the packs first";
  struct Case {
    const char* label;
    std::string bytes;
  };
  for (const Case& c : {Case{"built here", ContentBundle::Write(BigPack())}, Case{"the first shipped pack", shipped}}) {
    const Outcome whole = ReadWith(c.bytes, 1), split = ReadWith(c.bytes, kThreads);
    ASSERT_EQ(whole.refusal, "") << c.label;
    ASSERT_EQ(split.refusal, "") << c.label;
    EXPECT_EQ(whole.threads, 1u) << c.label;
    EXPECT_EQ(split.threads, kThreads) << c.label << ": the split read was not taken";
    // The thread count is limited by the number of entries, so a pack below this size could not
    // show a full split over four threads.
    EXPECT_GT(whole.bundle->AssetNames().size(), kThreads * ContentBundle::kMinEntriesPerThread) << c.label;
    ExpectSameAssets(*split.bundle, *whole.bundle, c.label);
  }
}

TEST_F(ContentBundleSplitTest, AFaultNearTheEndIsRefusedWithTheMessageOfAReadOnOneThread) {
  // Edits the assets before they are written, so the file's frame is correct and the only fault is
  // the edited one.
  auto pack = [](const std::function<void(std::vector<BundleAsset>&)>& edit) {
    auto assets = BigPack();
    edit(assets);
    return ContentBundle::Write(assets);
  };
  // The return type must be spelt out as a reference: a plain lambda would return a copy of the
  // data, and the edits would be lost.
  auto at = [](std::vector<BundleAsset>& assets, const std::string& name) -> json& {
    for (auto& a : assets)
      if (a.name == name) return a.data;
    throw std::logic_error("no asset " + name);
  };
  const std::string good = ContentBundle::Write(BigPack());
  struct Case {
    const char* label;
    std::string bytes;
    std::string said;  // after "<origin>: "
  };
  // Scene 38 is entry 87 of 90, counted from 0. The duplicate is appended as entry 90 while the
  // first "Scene 0" is entry 1, so entries far apart have to be compared, and the message must
  // give the index in the whole list, not in one thread's share of it.
  const std::vector<Case> cases = {
      {"misspelt image field", pack([&](auto& a) { at(a, "Scene 38")["children"][0]["components"][0]["fields"]["sprit"] = "x"; }),
       "Scene 38: children[0].components[0].fields: unknown field 'sprit'"},
      {"sprite climbing out", pack([&](auto& a) { a.push_back({"Stray", "sprite", {{"width", 1}, {"height", 1}, {"file", "../x.png"}}}); }),
       "Stray: file: must not climb out with '..': '../x.png'"},
      {"the first entry's name again at the end", pack([&](auto& a) { a.push_back({"Scene 0", "template", {{"name", "Again"}}}); }),
       "Scene 0: assets[" + std::to_string(BigPack().size()) + "].name: duplicate asset name 'Scene 0'"},
      {"level names a missing template", pack([&](auto& a) { at(a, "Level 39")["stages"][0]["pdIntro"] = "Scene 99"; }),
       "Level 39: stages[0].pdIntro: no template 'Scene 99' in the pack"},
      {"a key twice", WithDocument(good, [](const std::string& d) { return Replaced(d, "\"name\":\"Scene 39\"", "\"name\":\"Scene 39\",\"name\":\"x\""); }),
       "-: -: the key 'name' appears twice in one object"},
      {"not UTF-8", WithDocument(good, [](const std::string& d) { return Replaced(d, "Scene 39", "Scene \xff"); }), "-: -: not valid JSON at byte "},
  };
  for (const Case& c : cases) {
    const Outcome whole = ReadWith(c.bytes, 1), split = ReadWith(c.bytes, kThreads);
    // Compares only the start of the message, because the UTF-8 case goes on with a byte position
    // and the parser's own words. The next check then holds the split read to the full text.
    EXPECT_EQ(whole.refusal.substr(0, kOrigin.size() + 2 + c.said.size()), kOrigin + ": " + c.said) << c.label;
    EXPECT_EQ(split.refusal, whole.refusal) << c.label;
    EXPECT_EQ(split.bundle, nullptr) << c.label;
  }
}

TEST_F(ContentBundleSplitTest, DocumentsOfAnotherShapeReadOrAreRefusedAsOnOneThread) {
  const std::string good = ContentBundle::Write(BigPack());
  const std::string doc = testing_support::SplitBundle(good).json;
  // The prefix is 10 characters long, so this takes everything from the opening square bracket up
  // to the last character, leaving out the object's closing brace.
  const std::string list = doc.substr(std::string(R"({"assets":)").size(), doc.size() - std::string(R"({"assets":)").size() - 1);
  auto spaced = [&] {
    std::string out = " \r\n{\t\"assets\" :\n[ ";
    for (std::size_t i = 1, depth = 0, start = 1; i < list.size() - 1; ++i) {
      // Every entry on a line of its own, after white space of all four kinds.
      if (list[i] == '{') ++depth;
      // The depth drops only on a closing brace, and zero means that a whole entry has ended; this
      // counting works because the strings in this document hold no braces. `start` then jumps
      // over the comma. For a list of `[{},{}]`, 7 characters, the first entry ends at i = 2 and
      // gets a separator since 4 < 7; the second ends at i = 5 and gets none.
      if (list[i] == '}' && --depth == 0) {
        out += list.substr(start, i + 1 - start) + (i + 2 < list.size() ? " ,\t\r\n " : "");
        start = i + 2;
      }
    }
    return out + "\n] }\n";
  };
  struct Case {
    const char* label;
    std::string document;
    unsigned threads;  // what a read given kThreads threads uses
  };
  const std::vector<Case> cases = {
      {"the writer's", doc, kThreads},
      {"white space between every token", spaced(), kThreads},
      {"an escaped key", R"({"\u0061ssets":)" + list + "}", 1},
      {"a key before the list", R"({"version":4,"assets":)" + list + "}", 1},
      {"a key after the list", R"({"assets":)" + list + R"(,"version":4})", 1},
      {"the key twice", R"({"assets":[],"assets":)" + list + "}", 1},
      {"the list alone", list, 1},
      {"an empty document", "", 1},
      {"white space alone", " \n", 1},
      {"a byte-order mark", "\xEF\xBB\xBF" + doc, 1},
      {"a second document", doc + "{}", 1},
      {"no closing brace", doc.substr(0, doc.size() - 1), 1},
      {"an entry that is not an object", Replaced(doc, "]}", ",7]}"), 1},
      {"a comma after the last entry", Replaced(doc, "]}", ",]}"), 1},
      {"no comma between entries", Replaced(doc, "},{\"name\":\"Scene 39\"", "}{\"name\":\"Scene 39\""), 1},
      {"a brace inside a name", Replaced(doc, "\"Scene 39\"", "\"Scene {39\\\"}\""), kThreads},
  };
  for (const Case& c : cases) {
    // The edit ignores the old document and puts the case's in its place. The pictures of the good
    // pack stay, so picture offsets in the list still fit.
    const std::string bytes = WithDocument(good, [&](const std::string&) { return c.document; });
    const Outcome whole = ReadWith(bytes, 1), split = ReadWith(bytes, kThreads);
    EXPECT_EQ(split.refusal, whole.refusal) << c.label;
    EXPECT_EQ(split.threads, c.threads) << c.label;
    // A refused read has no bundle to dereference, so assets are compared only when both reads
    // succeeded.
    if (whole.refusal.empty() && split.refusal.empty()) ExpectSameAssets(*split.bundle, *whole.bundle, c.label);
  }
}

TEST_F(ContentBundleSplitTest, ABundleTooSmallToSplitIsReadOnTheCallingThreadAlone) {
  std::vector<BundleAsset> assets;
  // Each thread needs at least kMinEntriesPerThread entries. With one entry fewer than twice that
  // number there is work for one thread; the entry added below makes it two, although four are
  // offered.
  for (std::size_t n = 0; n < 2 * ContentBundle::kMinEntriesPerThread - 1; ++n)
    assets.push_back({"Scene " + std::to_string(n), "template", Scene(static_cast<int>(n))});
  EXPECT_EQ(ReadWith(ContentBundle::Write(assets), kThreads).threads, 1u);
  // Its object is named "Scene 0" like that of an earlier entry, but the name that must be unique
  // in the list is the entry's, "Scene last".
  assets.push_back({"Scene last", "template", Scene(0)});
  EXPECT_EQ(ReadWith(ContentBundle::Write(assets), kThreads).threads, 2u);
}
