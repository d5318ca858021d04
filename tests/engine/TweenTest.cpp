/*
 * Checks the easing curves directly, then runs tweens on one UI object by stepping a World and
 * reading the tweened fields back. World::Step advances the tweens, so elapsed time is the number
 * of steps times 0.1 s. The later tests cover how a tween ends: by finishing, by Kill, or because
 * its target was destroyed.
 */
#include <gtest/gtest.h>

#include "engine/ui/Tweens.h"

using namespace engine;

namespace {
struct TweenTest : ::testing::Test {
  World world;
  // This initializer uses world, so world has to be declared first.
  GameObject* object = world.CreateUIObject("o", nullptr, {});
  void Run(int frames, double step = 0.1) {
    for (int i = 0; i < frames; ++i) world.Step(step);
  }
};
}  // namespace

TEST(Ease, CurvesStartAtZeroEndAtOneAndOutQuadLeads) {
  // Walks the enum by integer value, so an ease declared outside Linear to InOutBack is not
  // covered.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBack); ++e) {
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0), 0, 1e-5) << e;
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 1), 1, 1e-5) << e;
  }
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
}

TEST_F(TweenTest, FadeUsesOutQuadByDefaultAndCallsBackPerStepAndOnce) {
  auto* group = object->AddComponent<CanvasGroup>();
  group->alpha = 0;
  int steps = 0, completions = 0;
  tweens::Fade(group, 1, 1.0f).OnUpdate([&] { ++steps; }).OnComplete([&] { ++completions; });
  Run(5);
  // Half of the second has passed, and OutQuad gives 1 - 0.5 * 0.5 = 0.75.
  EXPECT_NEAR(group->alpha, 0.75f, 1e-4);
  Run(10);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  // Fifteen steps ran, but the tween finished on the tenth and must not report updates after that.
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TypedTweensReachTheirEnds) {
  auto* image = object->AddComponent<Image>();
  image->fillAmount = 0;
  tweens::Fill(image, 0.5f, 0.3f).SetEase(Ease::Linear);
  tweens::AnchorPos(object, {10, -20}, 0.3f);
  tweens::Scale(object, {2, 2, 2}, 0.3f);
  tweens::LocalMove(object, {1, 2, 3}, 0.3f);
  Run(1);
  EXPECT_NEAR(image->fillAmount, 0.5f / 3, 1e-4);
  Run(3);
  EXPECT_FLOAT_EQ(image->fillAmount, 0.5f);
  // Exact comparison: the last step has to land on the end value itself, not on a rounded
  // interpolation.
  EXPECT_EQ(object->rect.anchoredPosition, (Vec2{10, -20}));
  EXPECT_EQ(object->transform.localScale, (Vec3{2, 2, 2}));
  EXPECT_EQ(object->transform.localPosition, (Vec3{1, 2, 3}));
  EXPECT_EQ(world.tweens().Count(), 0u);
}

TEST_F(TweenTest, RotationTakesTheShortWayUnlessFullAngleIsAsked) {
  struct Case {
    float from, to;
    RotateMode mode;
    // Fast wraps the difference to the shorter way: 350 to 10 is +20 rather than -340, so halfway
    // is 360, and the angle is not wrapped back to 0. 0 to 270 becomes -90, halfway -45.
    float halfway;  // linear ease at 50 %
  } cases[] = {
      {350, 10, RotateMode::Fast, 360},
      {10, 350, RotateMode::Fast, 0},
      {0, 720, RotateMode::FastBeyond360, 360},
      {0, 270, RotateMode::Fast, -45},
  };
  for (auto& c : cases) {
    object->transform.localEulerAngles = {0, 0, c.from};
    Tween t = tweens::LocalRotate(object, {0, 0, c.to}, 1.0f, c.mode);
    t.SetEase(Ease::Linear);
    Run(5);
    EXPECT_NEAR(object->transform.localEulerAngles.z, c.halfway, 1e-3) << c.from << "->" << c.to;
    // Half the tween is still left and would keep turning the object during the next case.
    t.Kill();
  }
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
  auto* group = object->AddComponent<CanvasGroup>();
  group->alpha = 0;
  bool completed = false;
  Tween t = tweens::Fade(group, 1, 1).OnComplete([&] { completed = true; });
  Run(2);
  float midway = group->alpha;
  t.Kill();
  Run(5);
  EXPECT_FLOAT_EQ(group->alpha, midway);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(t.IsActive());

  Tween u = tweens::Fade(group, 0.2f, 1).OnComplete([&] { completed = true; });
  // Kill(true) jumps to the end value and runs OnComplete on the spot, without a Step.
  u.Kill(true);
  EXPECT_FLOAT_EQ(group->alpha, 0.2f);
  EXPECT_TRUE(completed);
}

TEST_F(TweenTest, DestroyedTargetKillsItsTweenWithoutCallbacks) {
  auto* group = object->AddComponent<CanvasGroup>();
  bool called = false;
  Tween t = tweens::Fade(group, 0, 1).OnUpdate([&] { called = true; }).OnComplete([&] { called = true; });
  world.Destroy(object);
  Run(1);  // the object lives to the end of this frame
  // Destroy is deferred, so an update during that last frame is legitimate; only calls after it
  // count.
  called = false;
  Run(12);  // ASan would catch a write to the freed group
  EXPECT_FALSE(called);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(world.tweens().Count(), 0u);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTimeScale) {
  auto* group = object->AddComponent<CanvasGroup>();
  world.clock().SetTimeScale(0);
  tweens::Fade(group, 0, 0.5f).SetUpdate(true);
  auto* other = world.CreateObject("p")->AddComponent<CanvasGroup>();
  tweens::Fade(other, 0, 0.5f);
  // Five steps of 0.1 s finish the unscaled fade, while the scaled one sees no time pass and keeps
  // its alpha of 1.
  Run(5);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_FLOAT_EQ(other->alpha, 1);
}
