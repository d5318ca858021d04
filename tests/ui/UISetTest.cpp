// A sliding widget group, tapped through the input path at a fixed step of 0.02 s: a slide of
// 0.5 s ends on the 25th frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "support/RuntimeFixture.h"
#include "ui/UISet.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;

constexpr Vec2 kShown{0, 0};
// Differs from the shown position in y alone, so the tests can follow a slide by y.
constexpr Vec2 kHidden{0, -1500};
constexpr int kSlideFrames = 25;

// Build makes a fresh group, and its buttons log their names in clicks when tapped. The tests then
// call the set directly and count frames, reading the group's position and the buttons'
// interactable flags in between.
class UISetTest : public testing_support::RuntimeFixture {
 protected:
  GameObject* canvas = nullptr;
  GameObject* group = nullptr;
  UISet* set = nullptr;
  std::vector<std::string> clicks;

  // The group holds btnFirst, btnSecond and, on an inactive child, btnHidden.
  void Build(bool groupActive = true) {
    // The set gets its positions after AddComponent, yet must already stand at the hidden one when
    // Build returns. The scope therefore has to enclose the whole wiring.
    engine::World::BuildScope scope(world());
    canvas = world().CreateUIObject("canvas", nullptr, RectTransform::Fill());
    group = world().CreateUIObject("set", canvas, RectTransform::Fill(), groupActive);
    set = group->AddComponent<UISet>();
    set->enabledAnchorPos = kShown;
    set->disabledAnchorPos = kHidden;
    set->moveTime = 0.5f;
    AddButton("btnFirst", group, {-200, 0});
    AddButton("btnSecond", group, {200, 0});
    // An inactive object between the group and a button shows whether the set reaches buttons that
    // cannot be seen.
    GameObject* folded = world().CreateUIObject("folded", group, RectTransform::Fill(), false);
    AddButton("btnHidden", folded, {0, 300});
  }
  // Needs no scope of its own, so a test can also add a button after the set's first use and keep
  // the returned pointer to watch it.
  engine::Button* AddButton(const std::string& name, GameObject* parent, Vec2 position) {
    RectTransform r;
    r.anchoredPosition = position;
    // At x -200 and 200 the two visible buttons span -350 to -50 and 50 to 350, so a tap on one
    // cannot land on the other.
    r.sizeDelta = {300, 150};
    GameObject* o = world().CreateUIObject(name, parent, r);
    o->AddComponent<engine::Image>();
    auto* button = o->AddComponent<engine::Button>();
    button->AddListener([this, name] { clicks.push_back(name); });
    return button;
  }
  engine::Button* ButtonOf(const std::string& name) {
    // The true makes the search include inactive objects, without which btnHidden would not be
    // found. The name has to exist, as the result is used directly.
    return world().FindObject(name, true)->GetComponent<engine::Button>();
  }
  // Reads the button's own flag, not whether a tap would reach it: btnHidden can be alive while
  // its object is inactive.
  bool Alive(const std::string& name) { return ButtonOf(name)->interactable; }
  Vec2 Position() const { return group->rect.anchoredPosition; }
};

}  // namespace

TEST_F(UISetTest, CreationHidesTheGroupAndKillsEveryButtonBelowIt) {
  Build();
  EXPECT_EQ(Position(), kHidden);
  EXPECT_EQ(set->buttons.size(), 3u) << "buttons on inactive objects are collected too";
  for (const char* name : {"btnFirst", "btnSecond", "btnHidden"}) EXPECT_FALSE(Alive(name)) << name;
  EXPECT_FALSE(Tap("btnFirst").clicked);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(set->GetMoveTime(), 0.5f);
}

TEST_F(UISetTest, TapDuringTheSlideInDoesNothingAndWorksOnceTheSlideHasEnded) {
  Build();
  set->EnableSet();
  EXPECT_EQ(Position(), kHidden) << "a slide starts from the hidden position";
  // Starting at the hidden y makes the first frame count too: it must already move the group.
  float lastY = kHidden.y;
  for (int frame = 1; frame <= kSlideFrames; ++frame) {
    Frames(1);
    EXPECT_GT(Position().y, lastY) << "frame " << frame << ": the group moves in every frame";
    lastY = Position().y;
    engine::TapResult tap = Tap("btnFirst");
    // A tap is tried after every frame, and only the one after frame 25 may click. That is why
    // clicks holds exactly one entry below.
    EXPECT_EQ(tap.clicked, frame == kSlideFrames) << "frame " << frame << ": " << tap.error;
  }
  EXPECT_EQ(Position(), kShown);
  EXPECT_EQ(clicks, std::vector<std::string>{"btnFirst"});
  EXPECT_TRUE(Alive("btnHidden")) << "the inactive object's button comes alive with the rest";
  EXPECT_TRUE(group->activeSelf());
}

TEST_F(UISetTest, DisableOnANeverEnabledSetKeepsButtonsDeadAndTheGroupWhereItIs) {
  Build();
  set->DisableSet();
  // Five frames beyond a full slide, so that anything done at the slide's end would show.
  for (int frame = 1; frame <= kSlideFrames + 5; ++frame) {
    Frames(1);
    EXPECT_EQ(Position(), kHidden) << "frame " << frame;
    EXPECT_FALSE(Alive("btnFirst")) << "frame " << frame;
  }
  EXPECT_FALSE(Tap("btnSecond").clicked);
  EXPECT_TRUE(group->activeSelf()) << "the set never deactivates its group";
}

// First use comes at creation, or at the first slide when the group is created inactive (it is
// created only when it is first activated); either way a button added afterwards is left alone.
TEST_F(UISetTest, AButtonAddedAfterTheFirstUseIsNotManaged) {
  struct Case {
    const char* what;
    bool groupActive;
  } cases[] = {{"group created active", true}, {"group created inactive, first use in EnableSet", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world().Clear();
    clicks.clear();
    Build(c.groupActive);
    // With an inactive group nothing has used the set yet. This call is the first use and must
    // come before the late button is added, or that button would be collected with the others.
    if (!c.groupActive) set->EnableSet();
    engine::Button* late = AddButton("btnLate", group, {0, -300});
    group->SetActive(true);
    set->EnableSet();
    Frames(kSlideFrames);
    EXPECT_TRUE(Alive("btnFirst"));
    set->DisableSet();
    EXPECT_FALSE(Alive("btnFirst")) << "dead at once";
    EXPECT_TRUE(late->interactable) << "the late button keeps its own state";
    // Still the three buttons from Build, even after two more slides.
    EXPECT_EQ(set->buttons.size(), 3u);
    Frames(kSlideFrames);
    EXPECT_EQ(Position(), kHidden);
  }
}

TEST_F(UISetTest, EnableOnAShownGroupJumpsToTheHiddenPositionAndSlidesInAgain) {
  Build();
  set->EnableSet();
  Frames(kSlideFrames);
  ASSERT_EQ(Position(), kShown);
  set->EnableSet();
  EXPECT_EQ(Position(), kHidden) << "at once, in the call";
  EXPECT_TRUE(Alive("btnFirst")) << "a slide-in does not kill the buttons";
  // Integer division gives 12 frames here and the rest below gives 13, together exactly one slide
  // of 25.
  Frames(kSlideFrames / 2);
  EXPECT_GT(Position().y, kHidden.y);
  EXPECT_LT(Position().y, kShown.y);
  Frames(kSlideFrames - kSlideFrames / 2);
  EXPECT_EQ(Position(), kShown);
}

// A new slide kills the one still running: the end of an earlier slide-in never wakes buttons that
// a later call has killed, and buttons come alive only at the end of the last slide-in.
TEST_F(UISetTest, ANewSlideKillsTheOneStillRunning) {
  struct Call {
    int atFrame;
    bool enable;
  };
  struct Case {
    const char* what;
    std::vector<Call> calls;
    // Frames are counted from the start of the case. A slide-in called at frame 10 has run its 25
    // frames at 35, hence 10 + kSlideFrames.
    int aliveFromFrame;  // -1: never
    Vec2 end;
  } cases[] = {
      {"disabled during the slide-in", {{0, true}, {10, false}}, -1, kHidden},
      {"enabled again during the slide-in", {{0, true}, {10, true}}, 10 + kSlideFrames, kShown},
      {"enabled during the slide-out", {{0, true}, {30, false}, {40, true}}, 40 + kSlideFrames, kShown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world().Clear();
    Build();
    const int lastCall = c.calls.back().atFrame;
    // Two slide lengths after the last call leave room for the end of a replaced slide to show. In
    // the first case that would be frame 25, and the loop runs to 60.
    for (int frame = 0; frame <= lastCall + 2 * kSlideFrames; ++frame) {
      // Calls are made before the frame is run, so at the top of each round exactly `frame` frames
      // have passed.
      for (const Call& call : c.calls)
        if (call.atFrame == frame) call.enable ? set->EnableSet() : set->DisableSet();
      // Earlier frames are left out because one threshold cannot describe them: in the third case
      // the buttons are alive from 25 until the call at 30 kills them.
      if (frame > lastCall) {
        const bool expected = c.aliveFromFrame >= 0 && frame >= c.aliveFromFrame;
        ASSERT_EQ(Alive("btnFirst"), expected) << "frame " << frame;
        ASSERT_EQ(Alive("btnHidden"), expected) << "frame " << frame;
      }
      Frames(1);
    }
    EXPECT_EQ(Position(), c.end);
  }
}
