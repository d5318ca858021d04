#include "engine/scene/Camera.h"

#include <gtest/gtest.h>

#include "engine/render/Matrix4.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

struct CameraTest : ::testing::Test {
  World world;
  GameObject* place = world.CreateObject("place");
  GameObject* holder = world.CreateObject("cam", place);
  Camera* camera = holder->AddComponent<Camera>();

  // Where a point given in the camera's own axes lands in the world.
  Vec3 WorldPoint(Vec3 local) const {
    return (Matrix4::TRS(place->transform) * Matrix4::TRS(holder->transform)).MultiplyPoint(local);
  }
};

void ExpectNear(Vec3 got, Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

}  // namespace

TEST_F(CameraTest, PlacementIsTheLocalTransformAndReadsBackAsGiven) {
  camera->SetLocalPlacement({1, 2, -3}, {370, -45, 720});
  EXPECT_EQ(camera->localPosition(), (Vec3{1, 2, -3}));
  EXPECT_EQ(camera->localEulerAngles(), (Vec3{370, -45, 720})) << "angles are kept, not wrapped";
  EXPECT_EQ(holder->transform.localPosition, (Vec3{1, 2, -3}));
  EXPECT_EQ(holder->transform.localEulerAngles, (Vec3{370, -45, 720}));
}

TEST_F(CameraTest, PlacementIsRelativeToTheParent) {
  place->transform.localPosition = {10, 0, 0};
  place->transform.localEulerAngles = {0, 90, 0};
  camera->SetLocalPlacement({0, 0, 5}, {0, 0, 0});
  // The parent's quarter turn about y takes the camera's +5 along z to +5 along x.
  ExpectNear(WorldPoint({0, 0, 0}), {15, 0, 0}, "camera position in the world");
}

// One table of single-axis turns and one combined turn that only the order z, then x, then y gives.
TEST_F(CameraTest, EulerAnglesTurnZThenXThenY) {
  struct Case {
    Vec3 euler;
    Vec3 forward;  // where the camera's +z looks
    Vec3 up;       // where its +y points
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},   // pitch down
      {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},    // turn right
      {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},   // roll
      // z first (roll: up goes to -x), then x (pitch: forward goes to -y), then y (turn: -x goes to +z).
      {{90, 90, 90}, {0, -1, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    camera->SetLocalPlacement({}, c.euler);
    ExpectNear(WorldPoint({0, 0, 1}), c.forward, "forward");
    ExpectNear(WorldPoint({0, 1, 0}), c.up, "up");
  }
}

TEST_F(CameraTest, PlacementSetWhileHiddenIsKeptWhenShown) {
  camera->SetLocalPlacement({1, 1, 1}, {10, 20, 30});
  holder->SetActive(false);
  camera->SetLocalPlacement({4, 5, 6}, {-10, 0, 5});
  place->SetActive(false);
  holder->SetActive(true);
  camera->SetEnabled(false);
  camera->SetEnabled(true);
  place->SetActive(true);
  EXPECT_TRUE(holder->activeInHierarchy());
  EXPECT_EQ(camera->localPosition(), (Vec3{4, 5, 6}));
  EXPECT_EQ(camera->localEulerAngles(), (Vec3{-10, 0, 5}));
}
