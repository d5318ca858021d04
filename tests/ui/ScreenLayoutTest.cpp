// The screen laid out on a phone: every button of every panel lies inside the device's safe area
// (clear of the camera cut-out and the gesture bar) on both device profiles, and the first level
// plays by taps on each.
#include "engine/render/Input.h"
#include "engine/services/DeviceProfile.h"
#include "ui/GameSceneFixture.h"
#include "ui/UISet.h"

namespace {

using testing_support::GameSceneTest;

class ScreenLayoutTest : public GameSceneTest {
 protected:
  void SetUp() override { Levels({{{1}}, {{1}}}); }
};

bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
  constexpr float kSlack = 0.5f;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.x + inner.width <= outer.x + outer.width + kSlack &&
         inner.y + inner.height <= outer.y + outer.height + kSlack;
}

std::string Describe(const engine::Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + ")";
}

TEST_F(ScreenLayoutTest, EveryButtonLiesInsideTheSafeAreaOnBothPhones) {
  for (const char* profile : {"android-phone.json", "iphone.json"}) {
    SCOPED_TRACE(profile);
    device = engine::DeviceProfile::Load(std::filesystem::path(TOBIN_SOURCE_DIR) / "assets/devices" / profile);
    StartGame();
    const engine::Rect screen = world().screen();
    EXPECT_EQ(screen.width, static_cast<float>(device->screenWidth));
    EXPECT_EQ(Object("safeArea")->ScreenRect().height, device->safeArea.height);
    // The sliding sets where the player sees them.
    for (UISet* set : world().FindObjectsOfType<UISet>(true)) set->gameObject().rect.anchoredPosition = set->enabledAnchorPos;
    int buttons = 0;
    Object("safeArea")->Visit(true, [&](const engine::GameObject& o) {
      if (!o.GetComponent<engine::Button>()) return true;
      ++buttons;
      EXPECT_TRUE(Inside(o.ScreenRect(), device->safeArea)) << o.Path() << " at " << Describe(o.ScreenRect());
      return true;
    });
    EXPECT_GT(buttons, 30);
    for (UISet* set : world().FindObjectsOfType<UISet>(true)) set->gameObject().rect.anchoredPosition = set->disabledAnchorPos;
    // Nothing on the menu is covered: each of its buttons takes a tap at its centre.
    for (const char* name : {"btnTapToStart", "btnHome", "btnSkins", "btnSettingsMenu", "btnOpenPanelLevels"}) {
      engine::GameObject* o = Object(name);
      engine::TapResult reach = engine::Input::Reach(world(), o->ScreenRect().Center());
      EXPECT_TRUE(reach.error.empty() && reach.receiver && &reach.receiver->gameObject() == o) << name << ": " << reach.error;
    }
    StartLevel();
    Answer(1);
    EXPECT_TRUE(RunUntil([this] { return OpenPanel() == "panelSuccess"; }, kTimeline + 0.2));
  }
}

}  // namespace

namespace {

// A press gives the button's face a short squash and nothing else: the handler runs at once, the
// face is back to its size within a fifth of a second, and a second press starts it again.
TEST_F(ScreenLayoutTest, APressSquashesTheButtonBrieflyAndTheTapStillActs) {
  StartGame();
  engine::GameObject* settings = Object("btnSettingsMenu");
  const engine::Rect before = settings->ScreenRect();
  Press("btnSettingsMenu");
  EXPECT_TRUE(Object("panelSettings")->activeSelf()) << "the tap acted at once";
  EXPECT_LT(settings->transform.localScale.x, 1.0f);
  const engine::Rect pressed = settings->ScreenRect();
  EXPECT_NEAR(pressed.Center().x, before.Center().x, 0.5f) << "squashed about its centre, so a tap by name still lands on it";
  EXPECT_NEAR(pressed.Center().y, before.Center().y, 0.5f);
  Run(0.2);
  EXPECT_FLOAT_EQ(settings->transform.localScale.x, 1.0f);
  Press("btnClosePanelSettings");
  EXPECT_LT(Object("btnClosePanelSettings")->transform.localScale.x, 1.0f);
  Run(0.2);
  EXPECT_FLOAT_EQ(Object("btnClosePanelSettings")->transform.localScale.x, 1.0f);
}

}  // namespace
