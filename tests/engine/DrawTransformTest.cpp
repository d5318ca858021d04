// The draw list's transforms: a turned rectangle is drawn turned, hit tests and taps by name follow
// it; meshes below a camera's parent are seen through the camera in perspective.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/SkinnedMesh.h"
#include "engine/scene/Camera.h"
#include "engine/render/Input.h"
#include "engine/render/SceneView.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// The anchors keep their defaults, which put a position of {0, 0} at the middle of the canvas; the
// expected points below are counted from there.
RectTransform Sized(Vec2 pos, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
  RectTransform r;
  r.anchoredPosition = pos;
  r.sizeDelta = size;
  r.pivot = pivot;
  return r;
}

struct DrawTransformTest : ::testing::Test {
  World world;
  // Declared after world, which creates it; the other UI objects hang below it.
  GameObject* canvas = world.CreateUIObject("canvas", nullptr, RectTransform::Fill());
  const Vec2 centre{540, 960};  // the world's default screen is 1080 × 1920

  // Turned and projected points come from sines and tangents, so they are compared to a thousandth
  // of a unit and not exactly.
  static void Near(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  }
};

TEST_F(DrawTransformTest, AnUnturnedSceneKeepsTheIdentity) {
  // The offset of {10, 20} belongs in the laid-out rectangle. It must not show up as a transform.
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
  // Anchored to the middle of the bar's right edge with its own pivot in the centre, the tip has
  // its centre 400 from the bar's pivot, whichever way the bar points.
  tip->rect.anchorMin = tip->rect.anchorMax = {1, 0.5f};
  tip->AddComponent<Image>();
  DrawList list = SceneView(world).Build();
  ASSERT_EQ(list.items.size(), 2u);
  Near(list.items[0].rect.Center(), {centre.x + 200, centre.y}, "the laid-out rectangle is the one a tap by name aims at");
  Near(list.items[0].DrawnCenter(), {centre.x, centre.y + 200}, "drawn upright above the pivot");
  Near(list.items[1].DrawnCenter(), {centre.x, centre.y + 400}, "the child turns with its parent");
  // Upright, the bar spans x 490 to 590 and y 960 to 1360, so (550, 1310) is inside. The second
  // point, (840, 960), lies in the laid-out rectangle but not in the drawn one, which shows that
  // the hit test follows the turn.
  EXPECT_TRUE(list.items[0].Covers({centre.x + 10, centre.y + 350}));
  EXPECT_FALSE(list.items[0].Covers({centre.x + 300, centre.y}));
  // The tip has no turn of its own; all 90 degrees come from the bar.
  EXPECT_NEAR(list.items[1].transform.RotationDegrees(), 90, 1e-3);
}

TEST_F(DrawTransformTest, MeshesBelowACamerasParentAreSeenInPerspective) {
  // One vertex at the origin and one bone, the object itself, reduce each figure to a single point
  // whose place on the screen can be worked out by hand.
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{0, 0, 0}};
  auto figure = [&](const char* name, GameObject* parent, Vec3 at) {
    GameObject* o = world.CreateObject(name, parent);
    o->transform.localPosition = at;
    auto* r = o->AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = mesh;
    r->bones = {o->ref()};
    return o;
  };
  GameObject* place = world.CreateObject("place");
  figure("before", place, {100, 0, 0});  // before the camera among its siblings: seen all the same
  GameObject* eye = world.CreateObject("cam", place);
  auto* camera = eye->AddComponent<Camera>();
  camera->SetLocalPlacement({0, 0, -1000}, {0, 0, 0});
  figure("onTheCamera", eye, {0, 0, 0});
  GameObject* below = world.CreateObject("group", place);
  figure("after", below, {0, 200, 0});
  figure("elsewhere", nullptr, {0, 0, 0});

  DrawList list = SceneView(world).Build();
  // The items follow the hierarchy: 0 is "before", 1 "onTheCamera", 2 "after" and 3 "elsewhere".
  // The indexes below rely on this order.
  ASSERT_EQ(list.items.size(), 4u);
  // Captures list by reference, so after each rebuild it reads the new items. The result is empty
  // when the point cannot be projected.
  auto projected = [&](std::size_t i) {
    const auto& draw = std::get<MeshDraw>(list.items[i].content);
    EXPECT_TRUE(draw.projection) << i;
    return draw.projection->Project(draw.bones[0].MultiplyPoint({0, 0, 0}));
  };
  // Half the height over the tangent of half the angle: 960 / tan 30° is about 1662.8. A point 100
  // to the side at depth 1000 therefore lands about 166.3 from the centre.
  const float focal = 1920.0f / 2 / std::tan(30 * 3.14159265f / 180);  // 60° of view over the screen's height
  auto at = projected(0);
  ASSERT_TRUE(at);
  Near(*at, {centre.x + 100 * focal / 1000, centre.y}, "100 to the right at 1000 from the eye");
  EXPECT_FALSE(std::get<MeshDraw>(list.items[1].content).projection) << "the camera's own subtree is not seen through it";
  at = projected(2);
  ASSERT_TRUE(at);
  Near(*at, {centre.x, centre.y + 200 * focal / 1000}, "below a sibling of the camera");
  EXPECT_FALSE(std::get<MeshDraw>(list.items[3].content).projection) << "outside the camera's parent";

  // Turned a quarter about y, the camera looks along +x: the first figure is straight ahead.
  camera->SetLocalPlacement({0, 0, 0}, {0, 90, 0});
  // A draw list is built from the scene as it stands, so the moved camera shows only after another
  // Build. "before" is now 100 straight ahead, while "after", 200 above the eye, has depth 0 and
  // cannot be projected.
  list = SceneView(world).Build();
  at = projected(0);
  ASSERT_TRUE(at);
  Near(*at, centre, "straight ahead");
  EXPECT_FALSE(projected(2)) << "beside the eye, in front of no near plane";

  eye->SetActive(false);
  list = SceneView(world).Build();
  EXPECT_FALSE(std::get<MeshDraw>(list.items[0].content).projection) << "no camera, no perspective";
}

}  // namespace
