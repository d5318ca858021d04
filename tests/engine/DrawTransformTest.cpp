// The draw list's transforms: a turned rectangle and a camera's view move where an item is drawn,
// hit tests follow them, and a tap by name aims where the object is drawn.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/render/SceneView.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

RectTransform Sized(Vec2 pos, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
  RectTransform r;
  r.anchoredPosition = pos;
  r.sizeDelta = size;
  r.pivot = pivot;
  return r;
}

struct DrawTransformTest : ::testing::Test {
  World world;
  GameObject* canvas = world.CreateUIObject("canvas", nullptr, RectTransform::Fill());
  const Vec2 centre{540, 960};  // the world's default screen is 1080 × 1920

  static void Near(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  }
};

TEST_F(DrawTransformTest, AnUnturnedSceneKeepsTheIdentity) {
  world.CreateUIObject("a", canvas, Sized({10, 20}, {100, 50}))->AddComponent<Image>();
  DrawList list = SceneView(world).Build();
  ASSERT_EQ(list.items.size(), 1u);
  EXPECT_TRUE(list.items[0].transform.IsIdentity());
}

TEST_F(DrawTransformTest, ATurnIsAboutThePivotAndCarriesToTheChildren) {
  // A 400 × 100 bar pivoted at its left end, turned a quarter anticlockwise; a child at its right end.
  GameObject* bar = world.CreateUIObject("bar", canvas, Sized({0, 0}, {400, 100}, {0, 0.5f}));
  bar->AddComponent<Image>();
  bar->transform.localEulerAngles.z = 90;
  GameObject* tip = world.CreateUIObject("tip", bar, Sized({0, 0}, {20, 20}));
  tip->rect.anchorMin = tip->rect.anchorMax = {1, 0.5f};
  tip->AddComponent<Image>();
  DrawList list = SceneView(world).Build();
  ASSERT_EQ(list.items.size(), 2u);
  Near(list.items[0].rect.Center(), {centre.x + 200, centre.y}, "the laid-out rectangle is the one a tap by name aims at");
  Near(list.items[0].DrawnCenter(), {centre.x, centre.y + 200}, "drawn upright above the pivot");
  Near(list.items[1].DrawnCenter(), {centre.x, centre.y + 400}, "the child turns with its parent");
  EXPECT_TRUE(list.items[0].Covers({centre.x + 10, centre.y + 350}));
  EXPECT_FALSE(list.items[0].Covers({centre.x + 300, centre.y}));
  EXPECT_NEAR(list.items[1].transform.RotationDegrees(), 90, 1e-3);
}

TEST_F(DrawTransformTest, ACameraViewsTheObjectsBelowItsParentAndTapsFollow) {
  GameObject* home = world.CreateObject("home");
  GameObject* house = world.CreateUIObject("house", home, Sized({0, 0}, {100, 100}));
  house->AddComponent<Image>();
  int clicks = 0;
  house->AddComponent<Button>()->AddListener([&] { ++clicks; });
  GameObject* eye = world.CreateObject("camera", home);
  auto* camera = eye->AddComponent<Camera>();
  eye->transform.localPosition = {200, 100, 0};
  camera->orthographicSize = 1920.0f / 4;  // a zoom of 2
  GameObject* label = world.CreateUIObject("label", eye, Sized({0, 0}, {10, 10}));
  label->AddComponent<Text>()->text = "on the camera";

  DrawList list = SceneView(world).Build();
  ASSERT_EQ(list.items.size(), 2u);
  Near(list.items[0].DrawnCenter(), {centre.x - 400, centre.y - 200}, "from (200, 100) at twice the size");
  EXPECT_NEAR(list.items[0].transform.ScaleFactor(), 2, 1e-4);
  EXPECT_TRUE(list.items[1].transform.IsIdentity()) << "the camera's own subtree is not viewed through it";

  EXPECT_TRUE(Input::TapObject(world, "house").clicked) << "a tap by name aims where the house is drawn";
  EXPECT_TRUE(Input::Tap(world, {centre.x - 400 + 90, centre.y - 200}).clicked) << "within its doubled size";
  EXPECT_FALSE(Input::Tap(world, centre).clicked) << "where it is laid out, nothing is drawn";
  EXPECT_EQ(clicks, 2);

}

}  // namespace
