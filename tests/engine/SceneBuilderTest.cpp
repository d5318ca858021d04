/*
 * Holds the scene builder to its naming rule and checks how it places, refuses and wakes objects.
 * A name must be unique in the scene, except that names below an object marked with Element() may
 * recur in other elements; within one element they must still differ from each other and from the
 * scene-wide names. Most tests build into a fresh World, either through BuildError, which turns a
 * refusal into text, or in a nested block, because the end of the builder is what wakes the
 * components. The last test bypasses the builder and creates duplicates directly to see how a tap
 * deals with them.
 */
#include "engine/scene/SceneBuilder.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/render/Input.h"
#include "support/Recorder.h"

using engine::GameObject;
using engine::SceneBuilder;
using engine::SceneBuildError;
using engine::World;
using Journal = std::vector<std::string>;

namespace {

// The error a build gives, or "" when it went through.
std::string BuildError(World& world, const std::function<void(SceneBuilder&)>& build) {
  // The builder is local to the try block, so the build is over, by success or by unwinding,
  // before the text is returned. Exceptions of other types pass through and fail the test.
  try {
    SceneBuilder b(world);
    build(b);
  } catch (const SceneBuildError& e) {
    return e.what();
  }
  return "";
}

// A panel with two repeated cells, each holding the same part names, the way the screen is built.
void Cells(SceneBuilder& b) {
  GameObject* canvas = b.Object("canvas").Fill();
  GameObject* panel = b.Object("downloadPanel", canvas);
  b.Object("btnRetry", panel);
  for (int i = 0; i < 2; ++i) {
    // The mark comes before the parts are added, as the builder requires. Without it the second
    // cell's priceParent would be refused as a duplicate of the first's.
    GameObject* cell = b.Object(SceneBuilder::Indexed("buttonSkinChanges", i), panel).Element();
    GameObject* price = b.Object("priceParent", cell);
    b.Object("txtPrice", price);
  }
}

}  // namespace

TEST(SceneBuilder, RefusesANameAPathCouldNotTellApart) {
  struct Case {
    const char* name;
    std::function<void(SceneBuilder&)> build;
    std::string error;  // "" when the build is sound
  };
  // Cells hands back no pointers, so cases that add to the second cell look it up by name in the
  // builder's world.
  auto cellOne = [](SceneBuilder& b) { return b.world().FindObject("buttonSkinChanges1", true); };
  const Case cases[] = {
      {"the repeated cells themselves", Cells, ""},
      {"a scene-wide name twice, under another parent",
       [](SceneBuilder& b) {
         GameObject* canvas = b.Object("canvas");
         b.Object("btnRetry", canvas);
         // The inner call runs first as an argument, so downloadPanel already exists and appears
         // in the reported path.
         b.Object("btnRetry", b.Object("downloadPanel", canvas));
       },
       "duplicate name 'btnRetry' under 'canvas/downloadPanel' (already at 'canvas/btnRetry')"},
      {"a scene-wide name twice at the top",
       [](SceneBuilder& b) {
         b.Object("stageManager");
         b.Object("stageManager");
       },
       "duplicate name 'stageManager' at the top of the scene (already at 'stageManager')"},
      {"siblings of one name",
       [](SceneBuilder& b) {
         GameObject* panel = b.Object("panel");
         b.Object("txt", panel);
         b.Object("txt", panel);
       },
       "duplicate name 'txt' under 'panel' (already at 'panel/txt')"},
      {"a part twice in one element, at different depths",
       [&](SceneBuilder& b) {
         Cells(b);
         // The existing txtPrice sits one level deeper, under priceParent. The whole subtree of an
         // element is one naming scope, not just a row of siblings.
         b.Object("txtPrice", cellOne(b));
       },
       "duplicate name 'txtPrice' under 'canvas/downloadPanel/buttonSkinChanges1' "
       "(already at 'canvas/downloadPanel/buttonSkinChanges1/priceParent/txtPrice')"},
      {"a part named like a scene-wide object",
       [&](SceneBuilder& b) {
         Cells(b);
         b.Object("btnRetry", cellOne(b));
       },
       "duplicate name 'btnRetry' under 'canvas/downloadPanel/buttonSkinChanges1' (already at 'canvas/downloadPanel/btnRetry')"},
      {"a scene-wide object named like a part",
       [](SceneBuilder& b) {
         Cells(b);
         // Here the part exists first and the scene-wide name comes second, so the rule holds in
         // either order. Of the two priceParent objects, the error names the one in the first
         // cell.
         b.Object("priceParent");
       },
       "duplicate name 'priceParent' at the top of the scene (already at 'canvas/downloadPanel/buttonSkinChanges0/priceParent')"},
      {"an element named like another element",
       [](SceneBuilder& b) {
         Cells(b);
         // The mark frees the names below an element, not the element's own name, which counts in
         // the scope around it.
         b.Object("buttonSkinChanges0", b.world().FindObject("canvas")).Element();
       },
       "duplicate name 'buttonSkinChanges0' under 'canvas' (already at 'canvas/downloadPanel/buttonSkinChanges0')"},
      {"elements inside elements",
       [](SceneBuilder& b) {
         for (int i = 0; i < 2; ++i) {
           GameObject* map = b.Object(SceneBuilder::Indexed("homeMaps", i)).Element();
           // Scopes nest: btnMetaUpgrades0 occurs once in either map, and objWatchReward four
           // times, once in each inner element, without a clash.
           for (int j = 0; j < 2; ++j) b.Object("objWatchReward", b.Object(SceneBuilder::Indexed("btnMetaUpgrades", j), map).Element());
         }
       },
       ""},
      {"an element marked after its parts",
       [](SceneBuilder& b) {
         // Kept as an ObjectBuilder instead of a plain pointer so that Element() can still be
         // called after the child is built.
         engine::ObjectBuilder cell = b.Object("buttonLevels0");
         b.Object("txtLevel", cell);
         cell.Element();
       },
       "'buttonLevels0' is marked an element after its parts were built; mark it first"},
      {"no name", [](SceneBuilder& b) { b.Object("", b.Object("canvas")); }, "an object under 'canvas' has no name"},
      {"a name with a slash", [](SceneBuilder& b) { b.Object("a/b"); },
       "name 'a/b' at the top of the scene holds '/', which separates the names of a path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, because names taken by an earlier build would count as
    // duplicates.
    World world;
    EXPECT_EQ(BuildError(world, c.build), c.error);
  }
}

TEST(SceneBuilder, ARefusedObjectIsNeverMade) {
  World world;
  std::string error = BuildError(world, [](SceneBuilder& b) {
    b.Object("canvas");
    b.Object("canvas");
  });
  EXPECT_NE(error, "");
  // One root means two things: the refused second canvas left no object behind, and the first one
  // was not rolled back.
  ASSERT_EQ(world.roots().size(), 1u);
}

TEST(SceneBuilder, ObjectsAlreadyInTheWorldHoldTheirNames) {
  World world;
  world.CreateObject("gameAdManager");  // kept from an earlier scene, say
  // The duplicate check covers what the world already holds, not just what this builder made.
  EXPECT_EQ(BuildError(world, [](SceneBuilder& b) { b.Object("gameAdManager", b.Object("canvas")); }),
            "duplicate name 'gameAdManager' under 'canvas' (already at 'gameAdManager')");
}

TEST(SceneBuilder, EveryPartIsReachedByItsPathAndOnlyThere) {
  World world;
  {
    SceneBuilder b(world);
    Cells(b);
  }
  // A path may begin partway down the hierarchy. The cell's name makes this one unique, where
  // priceParent alone would reach two objects.
  GameObject* part = world.FindUnique("buttonSkinChanges1/priceParent/txtPrice", true);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Path(), "canvas/downloadPanel/buttonSkinChanges1/priceParent/txtPrice");
  EXPECT_NE(world.FindUnique("btnRetry", true), nullptr);

  std::string ambiguity;
  // The result is null both for an ambiguous name and for a missing one; the optional string is
  // what tells them apart.
  EXPECT_EQ(world.FindUnique("priceParent", true, &ambiguity), nullptr);
  EXPECT_EQ(ambiguity,
            "'priceParent' reaches 2 objects (canvas/downloadPanel/buttonSkinChanges0/priceParent, "
            "canvas/downloadPanel/buttonSkinChanges1/priceParent); name one by its path");
  ambiguity.clear();
  EXPECT_EQ(world.FindUnique("noSuchThing", true, &ambiguity), nullptr);
  EXPECT_EQ(ambiguity, "") << "nothing found is not an ambiguity";
  EXPECT_EQ(world.FindObject("priceParent", true), world.FindObject("buttonSkinChanges0/priceParent", true))
      << "FindObject still answers the first in scene order";

  auto duplicates = world.DuplicateNames();
  // The size is asserted before the lookup below, since operator[] would insert a missing key and
  // change the count.
  ASSERT_EQ(duplicates.size(), 2u) << "only the parts repeat";
  EXPECT_EQ(duplicates["txtPrice"], (std::vector<std::string>{"canvas/downloadPanel/buttonSkinChanges0/priceParent/txtPrice",
                                                              "canvas/downloadPanel/buttonSkinChanges1/priceParent/txtPrice"}));
  EXPECT_EQ(duplicates.count("priceParent"), 1u);
}

TEST(SceneBuilder, PlacesObjectsAndWakesThemWhenTheBuildEnds) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  world.SetScreenSize(1000, 2000);
  GameObject* panel = nullptr;
  GameObject* hidden = nullptr;
  {
    SceneBuilder b(world);
    engine::ObjectBuilder canvas = b.Object("canvas").Fill();
    canvas.Add<testing_support::Recorder>(&j, "canvas");
    // The anchors span the canvas width, so the width is 1000 * (1 - 0) + 0 = 1000 and the height
    // is 2000 * 0 + 200 = 200. The pivot at the middle of the bottom edge puts that edge at y =
    // 100 and the left edge at 500 - 500 = 0.
    panel = b.Object("panel", canvas).Anchors({0, 0}, {1, 0}).Box({0, 100}, {0, 200}).Pivot({0.5f, 0});
    // The active flag may come after the components: nothing wakes before the builder is done.
    engine::ObjectBuilder inner = b.Object("hidden", panel);
    inner.Add<testing_support::Recorder>(&j, "hidden");
    // The pointer taken here is used after the builder has gone, as the object lives on in the
    // world.
    hidden = inner.Active(false);
    EXPECT_TRUE(j.empty()) << "no Awake while the scene is being built";
  }
  // The block has ended, so the active canvas has woken, while the inactive object has written
  // nothing yet.
  EXPECT_EQ(j, (Journal{"canvas.Awake", "canvas.OnEnable"}));
  engine::Rect r = panel->ScreenRect();
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 100);
  EXPECT_EQ(r.width, 1000);
  EXPECT_EQ(r.height, 200);
  EXPECT_FALSE(hidden->activeSelf());
  hidden->SetActive(true);
  EXPECT_EQ(j, (Journal{"canvas.Awake", "canvas.OnEnable", "hidden.Awake", "hidden.OnEnable"}))
      << "created on its first activation, as an object made inactive";
}

// What the builder prevents in built scenes, the tap path reports when content brings it in.
TEST(SceneBuilder, ATapOnANameThatReachesTwoObjectsTapsNeither) {
  World world;
  int clicks = 0;
  for (float x : {-300.f, 300.f}) {
    engine::RectTransform r;
    r.anchoredPosition = {x, 0};
    // With no parent, both objects have the same path, which is why the error below lists btnClone
    // twice.
    GameObject* o = world.CreateUIObject("btnClone", nullptr, r);
    o->AddComponent<engine::Image>();
    o->AddComponent<engine::Button>()->AddListener([&] { ++clicks; });
  }
  engine::TapResult r = engine::Input::TapObject(world, "btnClone");
  EXPECT_FALSE(r.clicked);
  EXPECT_EQ(r.error, "'btnClone' reaches 2 active objects (btnClone, btnClone); name one by its path");
  EXPECT_EQ(clicks, 0);
  world.roots().back()->SetActive(false);
  EXPECT_TRUE(engine::Input::TapObject(world, "btnClone").clicked) << "only active objects compete for a tap";
  EXPECT_EQ(clicks, 1);
}
