/*
 * Builds small UI trees in a fresh World and checks where taps end up, by object name, by screen
 * point and by listing what can be tapped. The buttons made by the fixture feed one counter, so a
 * test compares the reported TapResult with how often listeners really ran. A sibling created
 * later is drawn on top and takes the ray first, so creation order is part of each setup.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/render/Input.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

struct InputTest : ::testing::Test {
  World world;
  GameObject* canvas = world.CreateUIObject("canvas", nullptr, RectTransform::Fill());
  int clicks = 0;

  GameObject* MakeButton(const std::string& name, GameObject* parent, Vec2 pos) {
    RectTransform r;
    r.anchoredPosition = pos;
    r.sizeDelta = {200, 100};
    GameObject* o = world.CreateUIObject(name, parent, r);
    o->AddComponent<Image>();
    o->AddComponent<Button>()->AddListener([this] { ++clicks; });
    return o;
  }
  GameObject* MakeCover(GameObject* parent) {
    GameObject* cover = world.CreateUIObject("cover", parent, RectTransform::Fill());
    cover->AddComponent<Image>();
    return cover;
  }
};

}  // namespace

TEST_F(InputTest, TapByNameClicksAnOpenButton) {
  MakeButton("btnPlay", canvas, {0, 0});
  TapResult r = Input::TapObject(world, "btnPlay");
  EXPECT_TRUE(r.clicked);
  EXPECT_TRUE(r.error.empty());
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(Input::Tap(world, {5, 5}).clicked) << "a tap beside the button reaches nothing";
}

TEST_F(InputTest, CoveredButtonIsNotTappableUntilTheCoverLetsRaysThrough) {
  MakeButton("btnPlay", canvas, {0, 0});
  GameObject* cover = MakeCover(canvas);  // drawn later, so on top
  TapResult r = Input::TapObject(world, "btnPlay");
  EXPECT_FALSE(r.clicked);
  EXPECT_NE(r.error.find("covered by canvas/cover"), std::string::npos) << r.error;
  auto* group = cover->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  // The cover is still active and still has its Image here; only the group's blocksRaycasts flag
  // lets the ray pass to the button below.
  EXPECT_TRUE(Input::TapObject(world, "btnPlay").clicked);
  // Deactivating the cover is the second way to clear the path. The first tap was refused and two
  // went through, hence two clicks.
  cover->SetActive(false);
  EXPECT_TRUE(Input::TapObject(world, "btnPlay").clicked);
  EXPECT_EQ(clicks, 2);
}

TEST_F(InputTest, InteractableFlagsOfButtonAndGroupsAreHonoured) {
  GameObject* panel = world.CreateUIObject("panel", canvas, RectTransform::Fill());
  GameObject* b = MakeButton("btn", panel, {0, 0});
  b->GetComponent<Button>()->interactable = false;
  EXPECT_FALSE(Input::TapObject(world, "btn").clicked);
  // The button's own flag is restored first, so the group on the parent panel is the only
  // remaining cause for the next refusal.
  b->GetComponent<Button>()->interactable = true;
  auto* group = panel->AddComponent<CanvasGroup>();
  group->interactable = false;
  TapResult r = Input::TapObject(world, "btn");
  EXPECT_FALSE(r.clicked);
  EXPECT_NE(r.error.find("not interactable"), std::string::npos);
  group->interactable = true;
  EXPECT_TRUE(Input::TapObject(world, "btn").clicked);
  panel->SetActive(false);
  EXPECT_FALSE(Input::TapObject(world, "btn").clicked) << "inactive objects are not found";
  // Of the four taps only the third landed: the two before it met a cleared flag, and the last
  // found no active object.
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, TapOnALabelInsideAButtonReachesTheButton) {
  GameObject* b = MakeButton("btn", canvas, {0, 0});
  GameObject* label = world.CreateUIObject("label", b, RectTransform::Fill());
  // Makes the label itself the topmost ray target, so the click has to travel from it up to the
  // Button on its parent.
  label->AddComponent<Text>()->raycastTarget = true;
  EXPECT_TRUE(Input::TapObject(world, "btn/label").clicked);
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, ToggleFlipsAndScrollViewMovesItsContent) {
  GameObject* t = world.CreateUIObject("toggle", canvas, {});
  t->AddComponent<Image>();
  auto* toggle = t->AddComponent<Toggle>();
  std::vector<bool> seen;
  toggle->AddListener([&](bool on) { seen.push_back(on); });
  Input::TapObject(world, "toggle");
  Input::TapObject(world, "toggle");
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));

  RectTransform viewRect;
  viewRect.sizeDelta = {100, 100};
  GameObject* view = world.CreateUIObject("view", canvas, viewRect);
  RectTransform contentRect;
  // Anchor and pivot both sit on the y = 1 edge, so anchoredPosition.y is the scrolled distance.
  // Content 500 high in a view 100 high leaves a range of 400: position 0 gives y = 400, position
  // 1 gives y = 0.
  contentRect.anchorMin = contentRect.anchorMax = {0.5f, 1};
  contentRect.pivot = {0.5f, 1};
  contentRect.sizeDelta = {100, 500};
  GameObject* content = world.CreateUIObject("content", view, contentRect);
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(content->rect.anchoredPosition.y, 400);
  // A position outside 0 to 1 is clamped, so 2 acts as 1.
  scroll->SetVerticalNormalizedPosition(2);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  EXPECT_FLOAT_EQ(content->rect.anchoredPosition.y, 0);
}

TEST_F(InputTest, TappableListsWhatATapWouldClickAndNothingElse) {
  GameObject* open = MakeButton("btnOpen", canvas, {-300, 0});
  MakeButton("btnDead", canvas, {300, 0})->GetComponent<Button>()->interactable = false;
  MakeButton("btnHidden", canvas, {0, 300})->SetActive(false);
  RectTransform below;
  // Keeps the panel clear of btnOpen, so the cover that fills the panel hides btnCovered alone.
  below.anchoredPosition = {0, -300};
  below.sizeDelta = {400, 200};
  GameObject* panel = world.CreateUIObject("panel", canvas, below);
  GameObject* covered = MakeButton("btnCovered", panel, {0, 0});
  GameObject* label = world.CreateUIObject("label", open, RectTransform::Fill());
  label->AddComponent<Image>();  // takes the ray for its button
  GameObject* cover = world.CreateUIObject("cover", panel, RectTransform::Fill());
  cover->AddComponent<Image>();
  EXPECT_EQ(Input::Tappable(world), std::vector<GameObject*>{open}) << "covered, dead and hidden buttons are left out";
  cover->SetActive(false);
  // Comparing vectors pins the order as well as the contents.
  EXPECT_EQ(Input::Tappable(world), (std::vector<GameObject*>{open, covered}));
  EXPECT_EQ(clicks, 0) << "listing taps nothing";
}
