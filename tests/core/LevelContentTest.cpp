/*
 * Runs the black screen's fade and the box's opening animation in small worlds built by hand,
 * stepped 0.1 s at a time so that opacity and timeline time can be worked out exactly. The black
 * screen works through the CanvasGroup on its own object, which carries both the opacity and the
 * blocking of taps. The box drives the TimelinePlayer beside it and switches its object off when
 * disabled.
 */
#include <gtest/gtest.h>

#include "core/BlackScreen.h"
#include "core/Box.h"
#include "core/ContentComponents.h"
#include "economy/SkinContentComponents.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/render/Input.h"
#include "engine/assets/Template.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/scene/World.h"

using nlohmann::json;

TEST(BlackScreen, FadesFromTheCurrentOpacityOverTheGivenTime) {
  engine::World world;
  engine::GameObject* o = world.CreateObject("blackScreen");
  auto* group = o->AddComponent<engine::CanvasGroup>();
  group->alpha = 0;
  auto* black = o->AddComponent<BlackScreen>();
  black->StartBlackScreenTransition(0.5f);
  for (int i = 0; i < 5; ++i) world.Step(0.1);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  black->StopBlackScreenTransition(1.0f);
  for (int i = 0; i < 5; ++i) world.Step(0.1);
  EXPECT_NEAR(group->alpha, 0.25f, 1e-4) << "out-quad: three quarters of the way after half the time";
  for (int i = 0; i < 5; ++i) world.Step(0.1);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  group->alpha = 0.5f;
  black->StartBlackScreenTransition(0.2f);  // starts from the opacity it finds
  world.Step(0.1);
  // Half of the 0.2 s has passed, so out-quad has covered 0.75 of the remaining 0.5: 0.5 + 0.375 =
  // 0.875.
  EXPECT_NEAR(group->alpha, 0.5f + 0.5f * 0.75f, 1e-4);
}

TEST(BlackScreen, BlocksTapsFromTheFadeToBlackUntilItIsClear) {
  engine::World world;
  engine::GameObject* canvas = world.CreateUIObject("canvas", nullptr, engine::RectTransform::Fill());
  engine::GameObject* button = world.CreateUIObject("button", canvas, engine::RectTransform::Fill());
  button->AddComponent<engine::Image>();
  int clicks = 0;
  button->AddComponent<engine::Button>()->AddListener([&] { ++clicks; });
  // Created after the button under the same canvas, so it lies above it and can take its taps.
  engine::GameObject* overlay = world.CreateUIObject("blackScreen", canvas, engine::RectTransform::Fill());
  overlay->AddComponent<engine::Image>();
  auto* group = overlay->AddComponent<engine::CanvasGroup>();
  group->alpha = 0;
  // Starts out letting taps through; otherwise the first tap would not reach the button.
  group->blocksRaycasts = false;
  auto* black = overlay->AddComponent<BlackScreen>();
  auto tap = [&] { return engine::Input::TapObject(world, "button").clicked; };
  EXPECT_TRUE(tap());
  black->StartBlackScreenTransition(0.5f);
  EXPECT_FALSE(tap()) << "blocked from the first moment of the fade";
  for (int i = 0; i < 5; ++i) world.Step(0.1);
  black->StopBlackScreenTransition(0.5f);
  for (int i = 0; i < 3; ++i) world.Step(0.1);
  EXPECT_FALSE(tap()) << "still fading out";
  // Six steps make 0.6 s, past the 0.5 s fade.
  for (int i = 0; i < 3; ++i) world.Step(0.1);
  EXPECT_TRUE(tap());
  // The first and last taps counted; the two blocked ones never reached the listener.
  EXPECT_EQ(clicks, 2);
}

TEST(Box, OpeningRestartsTheBoxAnimationAndDisableHidesIt) {
  // Registration comes before Instantiate, which creates components from their names.
  RegisterContentComponents();
  RegisterSkinContentComponents();
  engine::World world;
  engine::ObjectTemplate t;
  t.name = "box";
  t.components = {{"TimelinePlayer", {{"playOnAwake", true}, {"timeline", {{"duration", 2.0}}}}}};
  engine::GameObject* o = engine::ComponentRegistry::Instantiate(world, t, nullptr);
  auto* box = o->AddComponent<Box>();
  auto* player = o->GetComponent<engine::TimelinePlayer>();
  for (int i = 0; i < 10; ++i) world.Step(0.1);
  // Ten steps give 0.9 s, not 1.0, as the first step starts the timeline at 0.
  EXPECT_NEAR(player->time(), 0.9, 1e-6);
  box->PlayBoxOpeningAnimation();  // also while it runs
  EXPECT_EQ(player->time(), 0);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(o->activeSelf());
  box->DisableBox();
  EXPECT_FALSE(o->activeSelf());
}
