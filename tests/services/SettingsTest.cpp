// Settings and haptics in the real game scene: the switch on a real preferences file, the settings
// panel tapped through the input path, pulses read from the phone's vibrator stand-in.
#include <gtest/gtest.h>

#include "sdk/consent/ConsentScreen.h"
#include "sdk/consent/DataPermissionPanel.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "sdk/adverts/AdManager.h"
#include "services/PanelSettings.h"
#include "services/SettingsManager.h"
#include "services/VibrationManager.h"
#include "GameFixture.h"
#include "ui/ButtonLevel.h"
#include "services/LightTick.h"

namespace {

using testing_support::GameTest;
using Pulses = std::vector<std::int64_t>;

class SettingsTest : public GameTest {
 protected:
  Pulses PulseLengths() {
    Pulses out;
    for (auto& p : phone().vibrator.pulses()) out.push_back(p.milliseconds);
    return out;
  }
  std::vector<std::int64_t> switchWrites;

  void LaunchWatchingTheSwitch() {
    Launch();
    app->runtime().prefs.SetWriteHook([this](const std::string& key, const engine::PrefValue& v) {
      if (key == "isHapticEnabled") switchWrites.push_back(std::get<std::int64_t>(v));
    });
  }
  // The settings button of the menu, or of the gameplay panel during a level; it ends with a tick.
  void OpenSettings() {
    const std::string button = Shown("btnSettingsGameplay") ? "btnSettingsGameplay" : "btnSettingsMenu";
    ASSERT_TRUE(WaitUntilTappable(button));
    TapOk(button);
    ASSERT_TRUE(Shown("panelSettings"));
  }
  bool OnLook() { return Shown("buttonHaptic/imgEnabled") && !Shown("buttonHaptic/imgDisabled"); }
  bool OffLook() { return !Shown("buttonHaptic/imgEnabled") && Shown("buttonHaptic/imgDisabled"); }
};

TEST_F(SettingsTest, FirstRunHasHapticsOnAndThePanelShowsTheOnLook) {
  LaunchWatchingTheSwitch();
  EXPECT_TRUE(Saw("SettingsManager.OnChangeHapticState [true]")) << "announced before the first frame";
  EXPECT_FALSE(Shown("panelSettings"));
  OpenSettings();
  EXPECT_TRUE(Shown("panelSettings"));
  EXPECT_TRUE(OnLook());
  EXPECT_TRUE(switchWrites.empty()) << "reading the default writes nothing";
  EXPECT_EQ(PulseLengths(), (Pulses{20})) << "the settings button's tick";
}

TEST_F(SettingsTest, TwoTapsOnTheHapticButtonComeBackWritingTwiceAndOnlyTheSecondPulses) {
  LaunchWatchingTheSwitch();
  OpenSettings();
  const Pulses opening = PulseLengths();
  TapOk("buttonHaptic");
  EXPECT_TRUE(OffLook());
  EXPECT_EQ(Pref("isHapticEnabled"), 0);
  EXPECT_EQ(PulseLengths(), opening) << "switching off is not felt";
  TapOk("buttonHaptic");
  EXPECT_TRUE(OnLook());
  EXPECT_EQ(switchWrites, (std::vector<std::int64_t>{0, 1}));
  EXPECT_EQ(PulseLengths().size(), opening.size() + 1) << "the tap that switched haptics on is felt";
  EXPECT_EQ(PulseLengths().back(), 20);
  EXPECT_EQ(Count("SettingsManager.OnChangeHapticState [false]"), 1u);

  // The switch is the player's across launches.
  TapOk("buttonHaptic");
  Launch();
  OpenSettings();
  EXPECT_TRUE(OffLook());
}

TEST_F(SettingsTest, OnlyAStoredOneMeansOnAndTheNextFlipStoresOne) {
  struct Case {
    std::optional<std::int64_t> stored;
    bool on;
  };
  for (const Case& c : std::vector<Case>{{std::nullopt, true}, {1, true}, {0, false}, {7, false}, {-1, false},
                                         {std::int64_t{1} << 40, false}, {(std::int64_t{1} << 32) + 1, false}}) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    std::filesystem::remove(data.path() / "prefs.sqlite");
    if (c.stored) StoreBeforeLaunch([&](engine::PrefsStore& p) { p.SetInt64("isHapticEnabled", *c.stored); });
    Launch();
    EXPECT_EQ(Find<SettingsManager>()->IsHapticEnabled(), c.on);
    OpenSettings();
    EXPECT_EQ(OnLook(), c.on);
    TapOk("buttonHaptic");
    EXPECT_EQ(Pref("isHapticEnabled"), c.on ? 0 : 1);
    Quit();
  }
}

TEST_F(SettingsTest, CloseButtonClosesAndTicks) {
  LaunchWatchingTheSwitch();
  OpenSettings();
  TapOk("btnClosePanelSettings");
  EXPECT_FALSE(Shown("panelSettings"));
  EXPECT_TRUE(Saw("PanelSettings.OnSettingsPanelClosed []"));
  EXPECT_EQ(PulseLengths(), (Pulses{20, 20})) << "opening and closing each tick";
}

// Opened during a stage, the panel closes when the stage's animation ends, however it ends.
TEST_F(SettingsTest, TheEndOfAStageOrOfTheLevelClosesThePanel) {
  // The rating prompt would cover the third stage's settings button.
  StoreBeforeLaunch([](engine::PrefsStore& p) { p.SetInt("ShowedRateUs", 1); });
  LaunchWatchingTheSwitch();
  StartLevel();
  OpenSettings();
  trace.clear();
  RightAnswer(0).Raise();
  WaitFor([this] { return Saw("StageManager.OnStageSuccess []"); }, 10, "stage success");
  EXPECT_FALSE(Shown("panelSettings")) << "closed on the passed stage";

  WaitForQuestion(1);
  OpenSettings();
  RightAnswer(1).Raise();
  WaitForQuestion(2);
  EXPECT_FALSE(Shown("panelSettings"));
  OpenSettings();
  trace.clear();
  RightAnswer(2).Raise();
  WaitFor([this] { return Saw("StageManager.OnLevelPass []"); }, 10, "level pass");
  EXPECT_FALSE(Shown("panelSettings")) << "closed on the passed level";

  // A fail: a new run at level 2 would have other answers, so replay level 1 and fail its first stage.
  ButtonLevel::OnSelectDirectLevel.Raise(0);
  WaitForQuestion(0);
  OpenSettings();
  trace.clear();
  WrongAnswer(0).Raise();
  WaitFor([this] { return SawStart("StageManager.OnStageFail "); }, 10, "stage fail");
  EXPECT_FALSE(Shown("panelSettings")) << "closed on the failed stage";
}

// Whether consent applies is known only once the advert network has started, asynchronously: a
// panel opened before that shows no consent button, the next opening after it does.
TEST_F(SettingsTest, TheConsentButtonShowsWhenConsentAppliesAtEachOpeningAndOpensPageTwo) {
  std::ofstream(data.path() / "test-platform.json") << R"({"ads": {"consentDialogState": "applies", "initDelay": 2}})";
  // Both answers given on an earlier run, so the advert manager does not open the screen itself.
  StoreBeforeLaunch([](engine::PrefsStore& prefs) {
    prefs.SetInt("AnalyticConsent", 1);
    prefs.SetInt("AdvertisingConsent", 1);
  });
  Launch();
  Tandem::AdManager* ads = Tandem::AdManager::Instance();
  ASSERT_NE(ads, nullptr);
  ASSERT_FALSE(ads->DoesConsentApply) << "the network is still starting";
  OpenSettings();
  EXPECT_FALSE(Shown("buttonGDPR"));
  EXPECT_FALSE(Tap("buttonGDPR").clicked);
  TapOk("btnClosePanelSettings");

  WaitFor([&] { return ads->DoesConsentApply; }, 5, "the network's start");
  OpenSettings();
  EXPECT_TRUE(Shown("buttonGDPR"));
  const std::size_t pulses = phone().vibrator.pulses().size();
  TapOk("buttonGDPR");
  // The consent screen is open at its settings page, page 2, alone.
  engine::GameObject* screen = Tandem::ConsentScreen::dataPermissionPanel.get();
  ASSERT_NE(screen, nullptr);
  auto* panel = screen->GetComponentInChildren<Tandem::DataPermissionPanel>(true);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->pages.size(), 4u);
  EXPECT_TRUE(panel->gameObject().activeInHierarchy());
  for (std::size_t i = 0; i < panel->pages.size(); ++i) EXPECT_EQ(panel->pages[i]->activeSelf(), i == 2) << "page " << i;
  EXPECT_EQ(phone().vibrator.pulses().size(), pulses) << "no tick for the consent button";
}

TEST_F(SettingsTest, WhereConsentDoesNotApplyThereIsNoConsentButton) {
  std::ofstream(data.path() / "test-platform.json") << R"({"ads": {"consentDialogState": "does-not-apply", "initDelay": 0}})";
  Launch();
  Wait(0.5);
  ASSERT_NE(Tandem::AdManager::Instance(), nullptr);
  OpenSettings();
  EXPECT_FALSE(Shown("buttonGDPR"));
  EXPECT_FALSE(Tap("buttonGDPR").clicked);
}

TEST_F(SettingsTest, WithHapticsOffNothingReachesTheVibrator) {
  StoreBeforeLaunch([](engine::PrefsStore& p) { p.SetInt("isHapticEnabled", 0); });
  Launch();
  VibrationManager* vibration = VibrationManager::Instance();
  ASSERT_NE(vibration, nullptr);
  vibration->VibrateLight();
  vibration->VibrateHeavy();
  vibration->VibrateFailure();
  vibration->VibrateSuccess();
  LightTick::Give();
  OpenSettings();
  TapOk("btnClosePanelSettings");
  Wait(0.5);
  EXPECT_TRUE(phone().vibrator.pulses().empty());
  EXPECT_TRUE(phone().vibrator.haptics().empty());
}

}  // namespace
