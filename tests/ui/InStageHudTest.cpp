// The in-level screens on the real game scene: the question and its answers, the stage marks, the
// success panel, the fail panels with the resume counter and the direct-fail delay, played by taps.
#include "engine/ui/CanvasGroup.h"
#include "ui/GameSceneFixture.h"

namespace {

using testing_support::GameSceneTest;
using testing_support::StageShape;

class InStageHudTest : public GameSceneTest {
 protected:
  // Level 1 has two stages (answer 1 is right on both), level 2 one.
  void SetUp() override { Levels({{{1}, {1}}, {{1}}}); }

  int Level() const { return runtime->prefs.GetInt("level", 0); }
};

TEST_F(InStageHudTest, ATapDuringTheQuestionsSlideInDoesNothingAndWorksOnceTheSlideHasEnded) {
  StartGame();
  Press("btnTapToStart");
  ASSERT_TRUE(RunUntil([this] { return Saw("StageManager.OnIntroAnimEnded(0)"); }, kTimeline + 0.1));
  EXPECT_EQ(TextOf("txtQuest"), "Question 1.1");
  EXPECT_EQ(TextOf("txtAnswer1"), "One 1.1");
  EXPECT_EQ(TextOf("txtAnswer2"), "Two 1.1");
  int frames = 0;
  while (!Alive("btnAnswer1") && frames < 100) {
    EXPECT_FALSE(Tap("btnAnswer1").clicked) << "frame " << frames;
    Step();
    ++frames;
  }
  EXPECT_NEAR(frames * kStep, kSlide, kStep + 1e-9) << "alive once the slide has ended";
  EXPECT_FALSE(Saw("UIManager.OnAnswer1ButtonPressed()"));
  EXPECT_EQ(LightTick::Given(), 1) << "only tap to start's";
  Press("btnAnswer1");
  EXPECT_EQ(Count("UIManager.OnAnswer1ButtonPressed()"), 1);
  EXPECT_EQ(LightTick::Given(), 2);
  EXPECT_FALSE(Alive("btnAnswer2")) << "an answer kills the set at once";
  EXPECT_FALSE(Tap("btnAnswer2").clicked);
}

TEST_F(InStageHudTest, TheThirdAndTheRewardedAnswerShowPerStageAndThePictureOnlyWithItsSprite) {
  struct Expected {
    bool third, rewarded, picture;
  };
  const std::vector<StageShape> stages = {
      {1}, {1, true, true, true}, {1, false, true, false}, {1, true, false, false}, {1, false, true, true}};
  const Expected expected[] = {{false, false, false}, {true, true, true}, {false, true, false}, {true, false, false},
                               {false, true, true}};
  Levels({stages});
  StartGame();
  Press("btnTapToStart");
  for (std::size_t k = 0; k < stages.size(); ++k) {
    SCOPED_TRACE("stage " + std::to_string(k + 1));
    WaitForQuestion();
    const std::string tag = "1." + std::to_string(k + 1);
    EXPECT_EQ(TextOf("txtQuest"), "Question " + tag);
    EXPECT_EQ(Active("btnAnswer3"), expected[k].third);
    if (expected[k].third) {
      EXPECT_EQ(TextOf("txtAnswer3"), "Three " + tag);
    }
    EXPECT_EQ(Active("btnRewardedAnswer"), expected[k].rewarded);
    if (expected[k].rewarded) {
      EXPECT_EQ(TextOf("txtRewardedAnswer"), "Advert " + tag);
      EXPECT_EQ(Active("imgRewardedAnwerPic"), expected[k].picture);
      if (expected[k].picture) {
        EXPECT_EQ(SpriteOf("imgRewardedAnwerPic"), "Pic");
      }
    }
    Answer(1);
    Run(kTimeline);
  }
}

// Neither the rewarded answer nor the multiplied reward gives a tick; an advert that is not ready
// or not watched leaves the screen answerable as it was.
TEST_F(InStageHudTest, TheRewardedAnswerPlaysOnlyAfterAWatchedAdvert) {
  Levels({{{1, false, true}}});
  UseAdverts();
  StartGame();
  StartLevel();
  const int ticks = LightTick::Given();
  struct Case {
    bool available, watched;
  } unwatched[] = {{false, true}, {true, false}};
  for (const Case& c : unwatched) {
    SetAdverts(c.available, c.watched);
    Press("btnRewardedAnswer");
    Run(0.1);
    EXPECT_FALSE(Saw("UIManager.OnAnswerRewardButtonPressed()"));
    EXPECT_TRUE(Alive("btnAnswer1")) << "the question stays answerable";
  }
  SetAdverts(true, true);
  Press("btnRewardedAnswer");
  // The panel withholds its taps until the game resumes; the set itself stays.
  EXPECT_TRUE(Object("btnAnswer1")->GetComponent<engine::Button>()->interactable) << "the set stays while the advert plays";
  Run(0.1);
  EXPECT_EQ(Count("UIManager.OnAnswerRewardButtonPressed()"), 1);
  EXPECT_FALSE(Alive("btnAnswer1"));
  EXPECT_EQ(advertSources, (std::vector<std::string>{"RewardedAnswer", "RewardedAnswer"}));
  EXPECT_EQ(LightTick::Given(), ticks);
  ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelSuccess"; }, kTimeline + 0.2)) << "the rewarded answer passes";
}

TEST_F(InStageHudTest, AFirstStageFailActsAfterTheDelayRestartingOrWithoutEnergyGoingToTheMenu) {
  struct Case {
    int energy;
    const char* left;
    const char* channel;
    const char* selected;
  } cases[] = {{4, "YOU HAVE 3", "UIManager.OnDirectFailPanelDelayIsDone()", "LevelManager.OnLevelSelected(\"Level 1\",0,true)"},
               {1, "YOU HAVE 0", "UIManager.OnMenuFailPanelButtonPressed()", "LevelManager.OnLevelSelected(\"Level 1\",0,false)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("energy " + std::to_string(c.energy));
    StartGame([&](engine::Runtime& rt) { rt.prefs.SetInt("currentAmountOfEnergy", c.energy); });
    StartLevel();
    Answer(2);
    ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelDirectFail"; }, kTimeline + 0.2));
    EXPECT_FALSE(Active("restartDirectFailPanel"));
    EXPECT_FALSE(Active("BtnMenuInDirectFailPanel"));
    EXPECT_EQ(TextOf("txtDirectEnergyAmount"), c.left);
    trace.clear();
    Run(config.failPanels.delayForPanel - 0.04);
    EXPECT_FALSE(Saw(c.channel)) << "not before the delay";
    Run(0.06);
    EXPECT_EQ(Count(c.channel), 1);
    Run(1);
    EXPECT_EQ(Count(c.selected), 1);
  }
}

TEST_F(InStageHudTest, TheResumeCounterShowsItsSecondsItsButtonsAtThreeLeftAndActsAtZero) {
  struct Case {
    float seconds;
    int energy;
    const char* firstText;
    const char* channel;
    const char* selected;
  } cases[] = {
      {10, 4, "10", "UIManager.OnResumeCounterTimeIsUp()", "LevelManager.OnLevelSelected(\"Level 1\",0,true)"},
      {10, 1, "10", "UIManager.OnMenuFailPanelButtonPressed()", "LevelManager.OnLevelSelected(\"Level 1\",0,false)"},
      {2.5f, 4, "3", "UIManager.OnResumeCounterTimeIsUp()", "LevelManager.OnLevelSelected(\"Level 1\",0,true)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("counter " + std::to_string(c.seconds) + " s, energy " + std::to_string(c.energy));
    config.failPanels.secondsForCounter = c.seconds;
    StartGame([&](engine::Runtime& rt) { rt.prefs.SetInt("currentAmountOfEnergy", c.energy); });
    FailTheSecondStage();
    // The counter made its first step in the frame the panel opened.
    EXPECT_EQ(Active("btnMenuInFailPanel"), c.seconds <= 3);
    EXPECT_EQ(Active("btnRestartInFailPanel"), c.seconds <= 3);
    trace.clear();
    // Frame by frame: the buttons appear on the first step with 3 s or less on the dial.
    bool first = true, shown = false;
    for (int frame = 0; !Saw(c.channel); ++frame) {
      ASSERT_LT(frame, 1000) << "the counter never ended";
      Step();
      const float left = FillOf("imgResumeCounter") * c.seconds;
      if (first) {
        EXPECT_EQ(TextOf("txtRemainingSecondsCounter"), c.firstText);
      }
      first = false;
      if (!Saw(c.channel)) {
        EXPECT_EQ(TextOf("txtRemainingSecondsCounter"), std::to_string(static_cast<int>(std::ceil(left))));
        EXPECT_EQ(Active("btnRestartInFailPanel"), left <= 3.0f) << left << " s left";
        EXPECT_EQ(Active("btnMenuInFailPanel"), left <= 3.0f) << left << " s left";
      }
      shown = shown || Active("btnRestartInFailPanel");
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(TextOf("txtRemainingSecondsCounter"), "0");
    EXPECT_EQ(Count(c.channel), 1);
    Run(1);
    EXPECT_EQ(Count(c.selected), 1);
  }
}

// A continue replays the failed stage through OnLevelStart, which kills the counter: its end never
// comes. The energy unit of the fail comes back; money pays only for the money continue, without
// the money channel.
TEST_F(InStageHudTest, AContinueByMoneyOrAdvertKillsTheCounter) {
  struct Case {
    const char* button;
    int money;
    int moneyAfter;
    const char* paid;
  } cases[] = {{"btnContinueWithMoney", 75, 0, "UIManager.OnContinueWithMoneyButtonPressed()"},
               {"btnSkipWithVideo", 0, 0, "UIManager.OnSkipWithVideoButtonPressed()"}};
  UseAdverts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    StartGame([&](engine::Runtime& rt) { rt.prefs.SetInt("money", c.money); });
    FailTheSecondStage();
    EXPECT_EQ(Energy().EnergyCount(), 3);
    const int ticks = LightTick::Given();
    trace.clear();
    Press(c.button);
    EXPECT_EQ(LightTick::Given(), ticks + 1);
    Run(0.1);
    EXPECT_EQ(Count(c.paid), 1);
    EXPECT_TRUE(Saw("StageManager.OnLevelRestarted()"));
    EXPECT_EQ(OpenPanel(), "panelGameplay");
    EXPECT_EQ(Money().money, c.moneyAfter);
    EXPECT_FALSE(Saw("CurrencyManager.OnMoneyAmountUpdated(" + std::to_string(c.moneyAfter) + ")"));
    EXPECT_EQ(Energy().EnergyCount(), 4);
    Run(config.failPanels.secondsForCounter + 1);
    EXPECT_FALSE(Saw("UIManager.OnResumeCounterTimeIsUp()"));
    EXPECT_FALSE(Saw("UIManager.OnMenuFailPanelButtonPressed()"));
  }
  EXPECT_EQ(advertSources, (std::vector<std::string>{"ContinueButton"}));
}

// Paying into a negative balance is not on offer: whenever the fail panel opens without the money,
// the continue button is dead and reads the price it would ask; with exactly the price it works.
TEST_F(InStageHudTest, ContinueWithMoneyIsDeadAtEveryOpeningWithoutTheMoney) {
  StartGame([](engine::Runtime& rt) { rt.prefs.SetInt("money", 74); });
  FailTheSecondStage();
  EXPECT_FALSE(Alive("btnContinueWithMoney"));
  EXPECT_EQ(TextOf("txtContinueWithMoneyAmount"), "75") << "written when the player cannot pay too";
  EXPECT_NE(Tap("btnContinueWithMoney").error.find("is not interactable"), std::string::npos);
  EXPECT_FALSE(Saw("UIManager.OnContinueWithMoneyButtonPressed()"));
  EXPECT_EQ(Money().money, 74);

  Money().money = 75;  // as if earned meanwhile: the next opening decides again
  ASSERT_TRUE(RunUntil([this] { return Active("btnRestartInFailPanel"); }, config.failPanels.secondsForCounter));
  Press("btnRestartInFailPanel");
  Run(1);
  WaitForQuestion();
  Answer(1);
  Run(kTimeline);
  WaitForQuestion();
  Answer(2);
  ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelFail"; }, kTimeline + 0.2));
  EXPECT_TRUE(Alive("btnContinueWithMoney")) << "equal money is enough";
  EXPECT_EQ(TextOf("txtContinueWithMoneyAmount"), "75");
  Press("btnContinueWithMoney");
  EXPECT_EQ(Money().money, 0);

  // The replayed stage fails again: no second offer; a restart, and the next offer finds no money.
  WaitForQuestion();
  Answer(2);
  ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelDirectFail"; }, kTimeline + 0.2));
  EXPECT_TRUE(Active("restartDirectFailPanel"));
  EXPECT_TRUE(Active("BtnMenuInDirectFailPanel"));
  Press("restartDirectFailPanel");
  Run(1);
  WaitForQuestion();
  Answer(1);
  Run(kTimeline);
  WaitForQuestion();
  Answer(2);
  ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelFail"; }, kTimeline + 0.2));
  EXPECT_FALSE(Alive("btnContinueWithMoney"));
  EXPECT_EQ(Money().money, 0);
}

TEST_F(InStageHudTest, PassedStagesFinishTheirMarksAndMarksBeyondTheLastAreNeverTouched) {
  struct Case {
    int marks;
    int stages;
    int finished;  // marks with the finished look on the success panel
  } cases[] = {{5, 3, 2}, {5, 1, 0}, {2, 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stages) + " stages, " + std::to_string(c.marks) + " marks");
    config.stageFlow.stageMarks = c.marks;
    Levels({std::vector<StageShape>(static_cast<std::size_t>(c.stages), StageShape{1}), {{1}}});
    StartGame();
    for (int i = 0; i < c.marks; ++i) {
      const std::string mark = "imgStages" + std::to_string(i);
      EXPECT_EQ(Object(mark)->activeSelf(), i < c.stages) << mark;
    }
    Press("btnTapToStart");
    for (int k = 0; k < c.stages; ++k) {
      WaitForQuestion();
      Answer(1);
      Run(kTimeline);
    }
    ASSERT_TRUE(RunUntil([this] { return OpenPanel() == "panelSuccess"; }, 1));
    int finished = 0;
    for (int i = 0; i < c.marks; ++i) finished += SpriteOf("imgStages" + std::to_string(i)) == config.services.icons.finishedStage.name;
    EXPECT_EQ(finished, c.finished);
    EXPECT_EQ(ui->currentStage, c.stages - 1);
    // The next level starts from unfinished marks.
    ASSERT_TRUE(RunUntil([this] { return Active("btnNoThanks"); }, 2.1));
    Press("btnNoThanks");
    Run(1);
    EXPECT_EQ(ui->currentStage, 0);
    EXPECT_EQ(SpriteOf("imgStages0"), config.services.icons.unfinishedStage.name);
  }
}

TEST_F(InStageHudTest, TheSuccessPanelShowsNoGiftAndItsButtonsTwoSecondsLater) {
  StartGame();
  PassTheLevel();
  EXPECT_FALSE(Active("objGiftParent"));
  EXPECT_TRUE(Active("btn4XMoney")) << "not the delay's business";
  Run(1.98);
  EXPECT_FALSE(Active("btnNoThanks"));
  EXPECT_FALSE(Active("btnMenuSuccessPanel"));
  Run(0.04);
  EXPECT_TRUE(Active("btnNoThanks"));
  EXPECT_TRUE(Active("btnMenuSuccessPanel"));
}

// The multiplied reward replaces the normal one: four times the money, straight on to the next
// level, no tick; an advert not watched leaves the panel as it is.
TEST_F(InStageHudTest, TheMultipliedRewardPaysFourTimesAndGoesOnOnlyAfterAWatchedAdvert) {
  UseAdverts();
  SetAdverts(true, false);
  StartGame();
  PassTheLevel();
  const int ticks = LightTick::Given();
  Press("btn4XMoney");
  Run(0.1);
  EXPECT_EQ(OpenPanel(), "panelSuccess");
  EXPECT_FALSE(Saw("UIManager.OnGet2XReward()"));
  SetAdverts(true, true);
  trace.clear();
  Press("btn4XMoney");
  Run(1);
  EXPECT_EQ(trace.size() > 1 ? trace[0] + " " + trace[1] : "", "UIManager.OnGet2XReward() UIManager.OnNextButtonPressed()");
  EXPECT_FALSE(Saw("UIManager.OnGetNormalReward()"));
  EXPECT_EQ(Money().money, 4 * config.economy.earningMoneyAmountForLevelPass);
  EXPECT_EQ(LightTick::Given(), ticks);
  EXPECT_EQ(advertSources, (std::vector<std::string>{"RewardButton2X", "RewardButton2X"}));
  EXPECT_TRUE(Saw("LevelManager.OnLevelSelected(\"Level 2\",1,true)"));
}

// The black screen takes the second tap, in the same frame or the next: one transition, one
// payment, one level on.
TEST_F(InStageHudTest, ADoubleTapOnNextMenuOrRestartStartsOneTransitionAndPaysOnce) {
  const int reward = config.economy.earningMoneyAmountForLevelPass;
  struct Case {
    const char* button;
    bool failFirst;
    int money;
    int level;
    const char* selected;
  } cases[] = {{"btnNoThanks", false, reward, 1, "LevelManager.OnLevelSelected(\"Level 2\",1,true)"},
               {"btnMenuSuccessPanel", false, reward, 1, "LevelManager.OnLevelSelected(\"Level 2\",1,false)"},
               {"btnRestartInFailPanel", true, 0, 0, "LevelManager.OnLevelSelected(\"Level 1\",0,true)"}};
  for (const Case& c : cases) {
    for (bool sameFrame : {true, false}) {
      SCOPED_TRACE(std::string(c.button) + (sameFrame ? ", second tap in the same frame" : ", second tap a frame later"));
      StartGame();
      if (c.failFirst)
        FailTheSecondStage();
      else
        PassTheLevel();
      ASSERT_TRUE(RunUntil([&] { return Active(c.button); }, config.failPanels.secondsForCounter));
      trace.clear();
      Press(c.button);
      if (!sameFrame) Step();
      engine::TapResult second = Tap(c.button);
      EXPECT_FALSE(second.clicked);
      EXPECT_EQ(second.error, std::string(c.button) + " is covered by canvas/blackScreen");
      Run(1.2);
      EXPECT_EQ(Count("StageManager.OnStartTransition(0.5)"), 1);
      EXPECT_EQ(Count("UIManager.OnGetNormalReward()"), c.failFirst ? 0 : 1);
      EXPECT_EQ(Money().money, c.money);
      EXPECT_EQ(Level(), c.level);
      EXPECT_EQ(Count(c.selected), 1);
      EXPECT_FALSE(Object("blackScreen")->GetComponent<engine::CanvasGroup>()->blocksRaycasts) << "clear again afterwards";
    }
  }
}

}  // namespace
