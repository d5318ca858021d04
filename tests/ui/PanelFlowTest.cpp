// The screen's panels on the real game scene: which full-screen panel is open, the overlays, the
// home routines and the black screen, played by taps.
#include "ui/DebugTools.h"
#include "ui/GameSceneFixture.h"

namespace {

using testing_support::GameSceneTest;
using testing_support::StageShape;

class PanelFlowTest : public GameSceneTest {
 protected:
  void SetUp() override { Levels({{{1}, {1}}, {{1}}, {{1}}}); }
};

TEST_F(PanelFlowTest, CreationClosesEveryPanelAndSlidesTheQuestionOutWithItsButtonsDead) {
  for (bool development : {false, true}) {
    SCOPED_TRACE(development ? "development build" : "release build");
    world().Clear();
    runtime.reset();
    runtime = MakeRuntime(appFiles.path());
    runtime->app.isDevelopmentBuild = development;
    app::BuildGameScene(world(), config);  // no frame yet: creation only
    EXPECT_EQ(OpenPanel(), "none");
    for (const char* overlay : {"panelNoEnergyLeft", "panelSkins", "panelNewSkinUnlock", "panelSettings", "panelLevels"})
      EXPECT_FALSE(Active(overlay)) << overlay;
    engine::GameObject* questHolder = Object("QuestHolder");
    EXPECT_EQ(questHolder->rect.anchoredPosition.y, config.gameplayPanel.QuestHolder.disabledAnchorPos.y);
    for (const char* answer : {"btnAnswer1", "btnAnswer2", "btnAnswer3", "btnRewardedAnswer"})
      EXPECT_FALSE(Object(answer)->GetComponent<engine::Button>()->interactable) << answer;
    // The fixed variants show their widgets; the debug buttons only in a development build.
    for (const char* shown : {"objMenuEnergyAmountParent", "objGameplayEnergyAmountParent", "objDirectFailRemainingEnergy",
                              "btnSettingsMenu", "btnSettingsGameplay"})
      EXPECT_TRUE(Object(shown)->activeSelf()) << shown;
    EXPECT_EQ(Object("abDebugButton")->activeSelf(), development);
    EXPECT_EQ(Object("mediationDebugButton")->activeSelf(), development);
  }
}

TEST_F(PanelFlowTest, TheFirstLevelWaitsOnTheMenuAndTapToStartOpensTheGameplayPanel) {
  StartGame();
  EXPECT_EQ(OpenPanel(), "panelMenu");
  EXPECT_TRUE(ui->isInMenu);
  EXPECT_LT(First("LevelManager.OnLevelSelected(\"Level 1\",0,false)"), First("UIManager.OnMenuPanelOpen()"));
  EXPECT_EQ(SpriteOf("btnSkins"), "skinsActive");
  EXPECT_FALSE(Active("objLockItems"));
  Press("btnTapToStart");
  EXPECT_EQ(OpenPanel(), "panelGameplay");
  EXPECT_FALSE(ui->isInMenu);
  EXPECT_EQ(LightTick::Given(), 1);
}

// Next on the success panel and a pick in the level select both select a level with the start
// flag: the menu's channel is raised and the gameplay panel is open by the end of the same tap.
TEST_F(PanelFlowTest, ALevelSelectedWithTheStartFlagNeverShowsTheMenu) {
  StartGame();
  Press("btnOpenPanelLevels");
  Run(config.levelSelect.buttons.moveTime);
  trace.clear();
  Press("buttonLevels0");
  EXPECT_EQ(OpenPanel(), "panelGameplay");
  EXPECT_LT(First("UIManager.OnMenuPanelOpen()"), First("StageManager.OnLevelStart()"));
  EXPECT_LT(First("StageManager.OnLevelStart()"), trace.size());
  for (int frame = 0; frame < 20; ++frame) {
    Step();
    ASSERT_EQ(OpenPanel(), "panelGameplay") << "frame " << frame;
  }
}

TEST_F(PanelFlowTest, TheOutOfEnergyOverlayOpensAtExactlyZero) {
  struct Case {
    int energy;
    bool overlay;
    bool canStart;
  } cases[] = {{4, false, true}, {1, false, true}, {0, true, false}, {-1, true, false}};  // a stored -1 reads as 0
  for (const Case& c : cases) {
    SCOPED_TRACE("energy " + std::to_string(c.energy));
    StartGame([&](engine::Runtime& rt) { rt.prefs.SetInt("currentAmountOfEnergy", c.energy); });
    EXPECT_EQ(Active("panelNoEnergyLeft"), c.overlay);
    EXPECT_EQ(Active("btnTapToStart"), c.canStart);
    EXPECT_EQ(Active("btnMenuPanelRefill"), !c.canStart);
    // A start without energy does nothing, not even the tick; the button is hidden then anyway.
    ui->BtnTapToStart();
    EXPECT_EQ(Saw("UIManager.OnTapToStartButtonPressed()"), c.canStart);
    EXPECT_EQ(LightTick::Given(), c.canStart ? 1 : 0);
  }
}

TEST_F(PanelFlowTest, HomeAndBackSwitchHalfASecondAfterTheTapUnderTheBlackScreen) {
  StartGame([](engine::Runtime& rt) { rt.prefs.SetInt("money", 320); });
  Press("btnHome");
  EXPECT_EQ(LightTick::Given(), 1);
  EXPECT_EQ(Tap("btnSkins").error, "btnSkins is covered by canvas/blackScreen") << "dark from the tap on";
  Run(0.48);
  EXPECT_EQ(OpenPanel(), "panelMenu");
  EXPECT_FALSE(Saw("UIManager.OnHomeButtonPressed()"));
  Run(0.02);
  EXPECT_EQ(OpenPanel(), "panelHome");
  EXPECT_FALSE(ui->isInMenu);
  EXPECT_EQ(Count("UIManager.OnHomeButtonPressed()"), 1);
  EXPECT_EQ(TextOf("txtCurrencyHome"), "320");
  EXPECT_FALSE(Tap("btnBackToMenu").clicked) << "still under the black screen while it fades out";
  Run(0.5);
  trace.clear();
  Press("btnBackToMenu");
  Run(0.48);
  EXPECT_EQ(OpenPanel(), "panelHome");
  Run(0.02);
  EXPECT_EQ(OpenPanel(), "panelMenu");
  EXPECT_TRUE(ui->isInMenu);
  EXPECT_EQ(Count("UIManager.OnMenuPanelOpen()"), 1);
  EXPECT_EQ(LightTick::Given(), 2);
  Run(0.5);
  Press("btnTapToStart");
}

// Kept as designed: the routines are never cancelled, so two calls (a script's, since the black
// screen takes a second tap) run two routines, each opening its panel and raising its channel.
TEST_F(PanelFlowTest, TwoHomeCallsRunTwoRoutines) {
  StartGame();
  ui->BtnHome();
  Run(0.1);
  ui->BtnHome();
  Run(0.6);
  EXPECT_EQ(Count("UIManager.OnHomeButtonPressed()"), 2);
  EXPECT_EQ(OpenPanel(), "panelHome");
  EXPECT_EQ(LightTick::Given(), 2);
}

// In a development build the two debug buttons open the SDK's tools, as registered, without a tick.
TEST_F(PanelFlowTest, DebugButtonsOpenTheRegisteredToolsWithoutATick) {
  StartGame([](engine::Runtime& rt) { rt.app.isDevelopmentBuild = true; });
  std::vector<std::string> opened;
  DebugTools::SetABTestPanel([&] { opened.push_back("A/B test panel"); });
  DebugTools::SetMediationDebugger([&] { opened.push_back("mediation debugger"); });
  Press("abDebugButton");
  Press("mediationDebugButton");
  EXPECT_EQ(opened, (std::vector<std::string>{"A/B test panel", "mediation debugger"}));
  EXPECT_EQ(LightTick::Given(), 0);
  DebugTools::Reset();
  std::vector<std::string> warnings;
  runtime->log.AddSink([&](engine::Severity s, std::string_view text) {
    if (s == engine::Severity::Warning) warnings.emplace_back(text);
  });
  Press("abDebugButton");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "debug button: the A/B test panel is not part of this build yet");
}

TEST_F(PanelFlowTest, SkinsAndSettingsOpenFromTheFirstLevelAndCloseByTheirButtons) {
  StartGame([](engine::Runtime& rt) { rt.prefs.SetInt("money", 75); });
  Press("btnSkins");
  EXPECT_TRUE(Active("panelSkins"));
  EXPECT_EQ(TextOf("txtCurrencySkins"), "75");
  EXPECT_TRUE(Saw("UIManager.OnSkinsButtonPressed()"));
  EXPECT_FALSE(Tap("btnTapToStart").clicked) << "the overlay covers the menu";
  Press("btnCloseSkinPanel");
  EXPECT_FALSE(Active("panelSkins"));
  EXPECT_EQ(OpenPanel(), "panelMenu") << "overlays leave the full-screen panel alone";
  Press("btnSettingsMenu");
  EXPECT_TRUE(Active("panelSettings"));
  Press("btnClosePanelSettings");
  EXPECT_FALSE(Active("panelSettings"));
  EXPECT_EQ(LightTick::Given(), 4);
  StartLevel();
  Press("btnSettingsGameplay");
  EXPECT_TRUE(Active("panelSettings"));
}

// Without energy a restart would fail at once, so it does what the menu button does: one tick,
// one transition, and the reached level waits on the menu behind the out-of-energy overlay.
TEST_F(PanelFlowTest, RestartWithoutEnergyDoesWhatTheFailPanelsMenuDoes) {
  StartGame([](engine::Runtime& rt) { rt.prefs.SetInt("currentAmountOfEnergy", 1); });
  StartLevel();
  Answer(1);
  Run(kTimeline);
  WaitForQuestion();
  Answer(2);  // the second stage fails: energy 0, the fail panel offers a continue
  ASSERT_TRUE(RunUntil([this] { return Active("btnRestartInFailPanel"); }, kTimeline + config.failPanels.secondsForCounter));
  EXPECT_EQ(Energy().EnergyCount(), 0);
  const int ticks = LightTick::Given();
  trace.clear();
  Press("btnRestartInFailPanel");
  EXPECT_EQ(LightTick::Given(), ticks + 1);
  EXPECT_FALSE(Saw("UIManager.OnRestartButtonPressed()"));
  EXPECT_EQ(Count("UIManager.OnMenuFailPanelButtonPressed()"), 1);
  Run(1);
  EXPECT_EQ(Count("StageManager.OnStartTransition(0.5)"), 1);
  EXPECT_TRUE(Saw("StageManager.OnEndStages()"));
  EXPECT_TRUE(Saw("LevelManager.OnLevelSelected(\"Level 1\",0,false)"));
  EXPECT_FALSE(Saw("UIManager.OnResumeCounterTimeIsUp()")) << "the counter died with the tap";
  EXPECT_EQ(OpenPanel(), "panelMenu");
  EXPECT_TRUE(Active("panelNoEnergyLeft"));
  Press("btnNoThanksPanelNoEnergyLeft");
  EXPECT_FALSE(Active("panelNoEnergyLeft"));
}

// The refill advert's tick comes at once; nothing else happens while no advert is ready, and a
// watched one fills the meter in one change and closes the overlay.
TEST_F(PanelFlowTest, TheRefillAdvertFillsTheMeterOnlyWhenWatched) {
  UseAdverts();
  SetAdverts(false, true);
  StartGame([](engine::Runtime& rt) { rt.prefs.SetInt("currentAmountOfEnergy", 0); });
  ASSERT_TRUE(Active("panelNoEnergyLeft"));
  Press("btnWatchRewardedForEnergyFill");
  Run(0.1);
  EXPECT_EQ(LightTick::Given(), 1);
  EXPECT_TRUE(advertSources.empty());
  EXPECT_TRUE(Active("panelNoEnergyLeft"));
  SetAdverts(true, false);
  Press("btnWatchRewardedForEnergyFill");
  Run(0.1);
  EXPECT_EQ(Energy().EnergyCount(), 0);
  EXPECT_TRUE(Active("panelNoEnergyLeft"));
  SetAdverts(true, true);
  trace.clear();
  Press("btnWatchRewardedForEnergyFill");
  EXPECT_EQ(LightTick::Given(), 3) << "before the advert has played";
  Run(0.1);
  EXPECT_EQ(advertSources, (std::vector<std::string>{"RefillEnergy", "RefillEnergy"})) << "none asked while none was ready";
  EXPECT_EQ(Count("UIManager.OnWatchedAdForRefillEnergy()"), 1);
  EXPECT_EQ(Count("EnergyManager.OnEnergyAmountUpdated(4,4,true)"), 1);
  EXPECT_FALSE(Active("panelNoEnergyLeft"));
  EXPECT_TRUE(Active("btnTapToStart"));
  EXPECT_EQ(TextOf("txtMenuEnergyAmount"), "4/4");
}

}  // namespace
