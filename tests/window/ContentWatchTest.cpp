// `tobin play --watch`: an edited level source is rebuilt by the content tool and the level reloads
// in place; a source with faults rebuilds nothing and its fault lines stay up until it is mended.
#include "window/ContentWatcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/assets/SkinnedMesh.h"
#include "engine/ui/Text.h"
#include "window/SessionFixture.h"

namespace fs = std::filesystem;
using app::window::ContentWatcher;

namespace {

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Replace(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = Read(file);
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << file;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Copies of the sources, the table and the built-in files, so the test edits and builds its own.
struct ContentWatchTest : testing_support::SessionFixture {
  fs::path sources = dir.path() / "story", table = dir.path() / "game.json", packs = dir.path() / "packs",
           assets = dir.path() / "assets", pictures = dir.path() / "pictures";
  fs::path level1 = sources / "levels" / "level-01.json";

  void SetUp() override {
    fs::copy(fs::path(TOBIN_SOURCE_DIR) / "story", sources, fs::copy_options::recursive);
    fs::copy_file(fs::path(TOBIN_SOURCE_DIR) / "assets" / "game.json", table);
    fs::copy(testing_support::kBuiltAssets, assets, fs::copy_options::recursive);
    fs::copy(fs::path(TOBIN_BINARY_DIR) / "pictures", pictures, fs::copy_options::recursive);
    fs::create_directories(packs);
  }
  app::window::WatchOptions Paths() const { return {sources, pictures, table, packs, assets}; }
  // A window session that watches this test's copy of the sources.
  void StartWatching() {
    options.assetsDir = assets;
    options.watch = true;
    options.sources = sources;
    options.watchTable = table;
    options.watchPacks = packs;
    options.watchPictures = pictures;
    Start();
  }
};

TEST_F(ContentWatchTest, AnEditedSourceIsRebuiltAndAFaultyOneRebuildsNothing) {
  ContentWatcher watcher(Paths());
  EXPECT_FALSE(watcher.Poll(0)) << "nothing changed since it started looking";
  Replace(level1, "\"caption\": \"Morning on Mill Street\"", "\"caption\": \"Evening on Mill Street\"");
  EXPECT_FALSE(watcher.Poll(0.2)) << "it looks twice a second at most";
  auto build = watcher.Poll(0.6);
  ASSERT_TRUE(build);
  EXPECT_TRUE(build->sound) << build->summary;
  EXPECT_TRUE(watcher.faults().empty());
  const std::string shipped = Read(assets / "pack-01");
  EXPECT_NE(shipped.find("Evening on Mill Street"), std::string::npos) << "the built-in pack holds the edit";
  EXPECT_TRUE(fs::exists(packs / "pack-05")) << "every pack is rebuilt for the pack server";
  EXPECT_FALSE(watcher.Poll(1.2)) << "one build per change";

  Replace(level1, "\"stages\"", "\"stagez\"");
  build = watcher.Poll(2);
  ASSERT_TRUE(build);
  EXPECT_FALSE(build->sound);
  ASSERT_FALSE(watcher.faults().empty());
  EXPECT_NE(watcher.faults().front().find("level-01.json"), std::string::npos) << watcher.faults().front();
  EXPECT_EQ(Read(assets / "pack-01"), shipped) << "a faulty build writes nothing";

  Replace(level1, "\"stagez\"", "\"stages\"");
  build = watcher.Poll(3);
  ASSERT_TRUE(build);
  EXPECT_TRUE(build->sound);
  EXPECT_TRUE(watcher.faults().empty()) << "mended: the faults go";

  // A drawing is rasterised again at its sprite's size and its picture goes into the packs.
  const std::string before = Read(pictures / "apple.png");
  Replace(sources / "art" / "apple.svg", "#f0584a", "#3050f0");
  build = watcher.Poll(4);
  ASSERT_TRUE(build);
  EXPECT_TRUE(build->sound) << build->summary;
  const std::string after = Read(pictures / "apple.png");
  EXPECT_NE(after, before);
  EXPECT_EQ(after.substr(16, 8), before.substr(16, 8)) << "the same width and height in the PNG header";
  bool packed = false;
  for (const auto& pack : fs::directory_iterator(packs)) packed = packed || Read(pack.path()).find("apple") != std::string::npos;
  EXPECT_TRUE(packed);

  // A person's drawing keeps its listed 140 x 300 and is rasterised at its sprite's scale (2.1), as
  // the build does: a picture at the listed size would make the build refuse it.
  Replace(sources / "art" / "mira.svg", "<svg ", "<svg data-edited=\"1\" ");
  build = watcher.Poll(5);
  ASSERT_TRUE(build);
  EXPECT_TRUE(build->sound) << build->summary;
  const std::string mira = Read(pictures / "mira.png");
  ASSERT_GT(mira.size(), 24u);
  EXPECT_EQ(mira.substr(16, 8), std::string("\0\0\x01\x26\0\0\x02\x76", 8)) << "294 x 630 in the PNG header";
}

TEST_F(ContentWatchTest, TheWindowReloadsTheLevelInPlaceAndShowsTheFaults) {
  StartWatching();
  ASSERT_TRUE(session->Frame());
  auto caption = [&]() -> std::string {
    engine::GameObject* o = session->app().world().FindObject("stageHolder/Level 1 idle/Caption");
    return o ? o->GetComponent<engine::Text>()->text : "";
  };
  ASSERT_EQ(caption(), "Morning on Mill Street");
  Replace(level1, "\"caption\": \"Morning on Mill Street\"", "\"caption\": \"Evening on Mill Street\"");
  ASSERT_TRUE(FramesUntil([&] { return caption() == "Evening on Mill Street"; })) << err.str();
  EXPECT_NE(err.str().find("packs rebuilt: level 1 reloaded in the menu with the new content"), std::string::npos) << err.str();

  Replace(level1, "\"stages\"", "\"stagez\"");
  ASSERT_TRUE(FramesUntil([&] { return !session->watcher()->faults().empty(); }));
  CaptureFrame();
  // The faults' panel covers the lower half of the phone.
  const testing_support::Rgba lower = PixelAt(4, 460);
  EXPECT_GT(lower.r, 60);
  EXPECT_LT(lower.g, 40);
  EXPECT_EQ(caption(), "Evening on Mill Street") << "the level that showed stays";
}

// The hero is content too: his shoes (never dressed by a skin) take an edited colour with the
// level's reload, and a rig the tool refuses rebuilds nothing and names the file.
TEST_F(ContentWatchTest, AnEditedHeroIsRebuiltAndShowsWithTheReload) {
  StartWatching();
  ASSERT_TRUE(session->Frame());
  auto shoes = [&]() -> engine::Color {
    engine::GameObject* o = session->app().world().FindObject("stageHolder/Level 1 idle/Hero/Shoes");
    auto* mesh = o ? o->GetComponent<engine::SkinnedMeshRenderer>() : nullptr;
    return mesh && mesh->sharedMesh ? mesh->sharedMesh->color : engine::Color{};
  };
  ASSERT_FLOAT_EQ(shoes().r, 0.35f);
  const fs::path hero = sources / "hero" / "hero.json";
  Replace(hero, "\"color\": [0.35, 0.22, 0.12, 1]", "\"color\": [0.9, 0.22, 0.12, 1]");
  ASSERT_TRUE(FramesUntil([&] { return shoes().r > 0.8f; })) << err.str();

  Replace(hero, "{\"name\": \"Spine\", \"parent\": \"Hips\"", "{\"name\": \"Spine\", \"parent\": \"Hipz\"");
  ASSERT_TRUE(FramesUntil([&] { return !session->watcher()->faults().empty(); }));
  EXPECT_NE(session->watcher()->faults().front().find("hero.json"), std::string::npos) << session->watcher()->faults().front();
  EXPECT_GT(shoes().r, 0.8f) << "the level that showed stays";
}

}  // namespace
