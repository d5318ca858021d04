// Rewards that come after their advert has closed, on the real game scene played by taps: a reward
// pays only what asked for it while that is still in the state it asked in, the asking panel takes
// no tap in the paused second after the advert, and one advert is asked for at a time.
#include "ui/GameSceneFixture.h"

namespace {

using testing_support::GameSceneTest;
using testing_support::StageShape;

class LateRewardTest : public GameSceneTest {
 protected:
  void SetUp() override { UseAdverts(); }
  // From the show: until the advert has been hidden and the game is paused after it.
  void RunUntilPausedAfterTheAdvert() {
    ASSERT_TRUE(RunUntil([this] { return !adverts->network().IsShowing(); }, 1)) << "the advert never closed";
    ASSERT_EQ(runtime->world.clock().timeScale(), 0) << "the game waits for the reward";
  }
  std::string Refused(const std::string& name) {
    engine::TapResult r = Tap(name);
    return r.clicked ? "clicked" : r.error;
  }
};

// Level 1: one stage with a rewarded answer (answer 1 right). The reward 0.5 s after the close
// comes while the game waits; 1.5 s after, once it went on.
TEST_F(LateRewardTest, TheRewardedAnswersLateRewardPlaysOnlyOnTheQuestionItWasAskedOn) {
  struct Case {
    const char* policy;
    bool answerAfterResume;  // the player answers 1 once the game went on
    int rewarded, answered;
  } const cases[] = {{"late-reward 0.5", false, 1, 0}, {"late-reward 1.5", true, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    Levels({{{1, false, true}}, {{1}}});
    StartGame();
    SetAdvertPolicy(c.policy);
    StartLevel();
    Press("btnRewardedAnswer");
    RunUntilPausedAfterTheAdvert();
    EXPECT_NE(Refused("btnAnswer1").find("is not interactable"), std::string::npos) << "the paused second takes no answer";
    if (c.answerAfterResume) {
      ASSERT_TRUE(RunUntilAdvertOver());
      EXPECT_FALSE(Alive("btnRewardedAnswer")) << "its reward is still to come";
      Press("btnAnswer1");
    }
    Run(2);
    EXPECT_EQ(Count("UIManager.OnAnswerRewardButtonPressed()"), c.rewarded);
    EXPECT_EQ(Count("UIManager.OnAnswer1ButtonPressed()"), c.answered);
    EXPECT_EQ(adverts->Count("reward"), 1u);
    ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelSuccess"; }, 2)) << "one timeline, then the success panel";
    EXPECT_EQ(Count("StageManager.OnLevelPass()"), 1);
    EXPECT_TRUE(Alive("btnAnswer1") == false);
  }
}

// Level 1: two stages (answer 1 right); the second failed, the fail panel offers both continues.
TEST_F(LateRewardTest, TheSkipWithVideosLateRewardResumesOnlyTheFailItWasAskedOn) {
  struct Case {
    const char* policy;
    bool payAfterResume;  // the player continues with money once the game went on
    int money;
  } const cases[] = {{"late-reward 0.5", false, 75}, {"late-reward 1.5", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    Levels({{{1}, {1}}, {{1}}});
    StartGame([](engine::Runtime& rt) { rt.prefs.SetInt("money", 75); });
    SetAdvertPolicy(c.policy);
    FailTheSecondStage();
    Press("btnSkipWithVideo");
    RunUntilPausedAfterTheAdvert();
    EXPECT_NE(Refused("btnContinueWithMoney").find("is not interactable"), std::string::npos);
    if (c.payAfterResume) {
      ASSERT_TRUE(RunUntilAdvertOver());
      EXPECT_FALSE(Alive("btnSkipWithVideo")) << "its reward is still to come";
      EXPECT_NE(Refused("btnSkipWithVideo").find("is not interactable"), std::string::npos);
      Press("btnContinueWithMoney");
    }
    Run(2);
    EXPECT_EQ(Count("StageManager.OnLevelRestarted()"), 1) << "the failed stage resumed once";
    EXPECT_EQ(Money().money, c.money);
    EXPECT_EQ(Energy().EnergyCount(), 4);
    EXPECT_EQ(adverts->Count("show"), 1u);
  }
}

// The multiplied reward's face is dead from its show until its reward: a second tap asks for no
// second advert, and a face left dead by a reward that never came (closed early) is alive again on
// the next success panel.
TEST_F(LateRewardTest, OneAdvertAtATimeAndTheFaceLivesAgainWhenItsAskerMovedOn) {
  Levels({{{1}}, {{1}}, {{1}}});
  StartGame();
  SetAdvertPolicy("close-early");
  StartLevel();
  Answer(1);
  ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelSuccess" && Active("btnNoThanks"); }, 3));
  Press("btn4XMoney");
  ASSERT_TRUE(RunUntilAdvertOver());
  ASSERT_TRUE(RunUntil([this] { return adverts->manager->IsRewardedAdAvailable(); }, 2));
  EXPECT_FALSE(Alive("btn4XMoney")) << "a reward may still come";
  EXPECT_TRUE(GameAdManager::IsRewardedPending("RewardButton2X"));
  EXPECT_FALSE(GameAdManager::DisplayRewarded("RefillEnergy", GameAdManager::RewardedCallback(ui, [](bool) {})))
      << "no second advert while the first is unresolved";
  Press("btnNoThanks");
  Run(1);
  EXPECT_FALSE(GameAdManager::IsRewardedPending()) << "given up once the panel was left";
  SetAdvertPolicy("watch");
  WaitForQuestion();
  Answer(1);
  ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelSuccess" && Active("btnNoThanks"); }, 3));
  EXPECT_TRUE(Alive("btn4XMoney"));
  Press("btn4XMoney");
  Run(1.5);
  EXPECT_EQ(Count("UIManager.OnGet2XReward()"), 1);
  EXPECT_EQ(adverts->Count("show"), 2u);
}

// The home's object button and the skin shop's advert button: their screen takes no tap in the
// paused second; a reward that comes while it is still open pays, one after it was closed is dropped.
TEST_F(LateRewardTest, TheHomeAndSkinShopsLateRewardsPayOnlyWhileTheirScreenIsOpen) {
  struct Asker {
    const char* open;
    const char* face;
    const char* leave;
    const char* paid;
  } const askers[] = {
      {"btnHome", "btnMetaUpgrades0", "btnBackToMenu", "BtnMetaUpgrade.OnUpgradeMetaObjectButtonPressed(0)"},
      {"btnSkins", "buttonSkinChanges3", "btnCloseSkinPanel", "ButtonSkinChange.OnSkinButtonPressed(3)"},
  };
  struct Case {
    const char* policy;
    bool pays;
  } const cases[] = {{"late-reward 0.5", true}, {"late-reward 3", false}};  // home closes 0.5 s after its tap
  Levels({{{1}}});
  config.skins.skinLevelRewards.erase(config.skins.skinLevelRewards.begin());  // skin 3 for an advert, no prize
  for (const Asker& a : askers)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(a.face) + ", " + c.policy);
      StartGame();
      SetAdvertPolicy(c.policy);
      Press(a.open);
      Run(1);
      Press(a.face);
      RunUntilPausedAfterTheAdvert();
      EXPECT_NE(Refused(a.leave).find("is not interactable"), std::string::npos) << "the paused second takes no tap";
      ASSERT_TRUE(RunUntilAdvertOver());
      if (!c.pays) {
        EXPECT_FALSE(Alive(a.face)) << "its reward is still to come";
      }
      Press(a.leave);
      Run(3);
      EXPECT_EQ(adverts->Count("reward"), 1u);
      EXPECT_EQ(Count(a.paid), c.pays ? 1 : 0);
    }
}

}  // namespace
