/*
 * Drives StageManager through its channels and checks the order of what it raises, the timeline it
 * shows and the level events it reports. The usual path is select, intro, question, answer
 * timeline, and then either a dark transition to the next stage, a level pass or a fail with an
 * offer to continue. Waits are chosen around three lengths from the fixture: 0.3 for a timeline,
 * 0.5 for going dark and 0.25 for coming back. The last tests add an advert network, whose reward
 * resumes a failed stage.
 */
#include <gtest/gtest.h>

#include "StageFlowFixture.h"
#include "ads/GameAdManager.h"
#include "platform/AdShowPolicy.h"
#include "support/TestAdverts.h"
#include "core/SpecialCaseOnOff.h"
#include "core/TimelineEventHandler.h"

using testing_support::StageFlowTest;
using Lines = std::vector<std::string>;

// A selection that is not started raises neither OnStageGenerated nor OnLevelStart and sends no
// analytics; all three wait for the tap.
TEST_F(StageFlowTest, SelectionNotStartedShowsTheIdleSceneUntilTapToStart) {
  Select(MakeLevel(2), 0, false);
  EXPECT_EQ(stageManager->stageState, EStageState::IntroIdle);
  EXPECT_EQ(Instance(), "idle");
  EXPECT_EQ(trace, (Lines{"OnLevelSelected(\"Level 1\",0,false)", "OnLevelGenerated(2)"}));
  EXPECT_TRUE(endpoint->events.empty());
  Wait(2);  // the idle scene has no end signal, and would be ignored anyway
  EXPECT_EQ(stageManager->stageState, EStageState::IntroIdle);

  Answer(UIManager::OnTapToStartButtonPressed);
  EXPECT_EQ(stageManager->stageState, EStageState::IntroAnim);
  EXPECT_EQ(Instance(), "intro0");
  EXPECT_EQ(trace, (Lines{"OnTapToStartButtonPressed", "OnStageGenerated", "OnLevelStart"}));
  EXPECT_EQ(endpoint->LevelEvents(), (Lines{"LevelStarted 1001"}));
  // The idle instance goes at the end of the frame; the intro exists at once.
  EXPECT_EQ(stageHolder->childCount(), 2u);
  Frames(1);
  EXPECT_EQ(stageHolder->childCount(), 1u);
}

// Here OnStageGenerated comes before OnLevelGenerated, since the first intro is made within the
// selection itself. OnLevelStart closes the sequence.
TEST_F(StageFlowTest, SelectionStartedPlaysTheFirstIntroThenTheQuestion) {
  Select(MakeLevel(2), 0, true);
  EXPECT_EQ(trace, (Lines{"OnLevelSelected(\"Level 1\",0,true)", "OnStageGenerated", "OnLevelGenerated(2)", "OnLevelStart"}));
  EXPECT_EQ(Instance(), "intro0");
  trace.clear();
  PlayToQuestion();
  EXPECT_EQ(stageManager->stageState, EStageState::Answering);
  EXPECT_EQ(trace, (Lines{"OnEndIntroAnim", "OnIntroAnimEnded(0)"}));
}

TEST_F(StageFlowTest, AnswersChooseTheirTimelines) {
  // A rightAnswer of 0 accepts answer 1 as well as answer 2, while answer 3 still fails under it.
  // The reward button has a timeline of its own and does not depend on rightAnswer.
  struct Case {
    engine::Channel<>* channel;
    int rightAnswer;
    EStageState state;
    const char* instance;
  } cases[] = {
      {&UIManager::OnAnswer1ButtonPressed, 1, EStageState::SuccessAnim, "success0"},
      {&UIManager::OnAnswer2ButtonPressed, 1, EStageState::FailAnim, "fail0"},
      {&UIManager::OnAnswer1ButtonPressed, 0, EStageState::SuccessAnim, "success0"},
      {&UIManager::OnAnswer2ButtonPressed, 0, EStageState::SuccessAnim, "success0"},
      {&UIManager::OnAnswer2ButtonPressed, 2, EStageState::SuccessAnim, "success0"},
      {&UIManager::OnAnswer3ButtonPressed, 0, EStageState::FailAnim, "fail0"},
      {&UIManager::OnAnswerRewardButtonPressed, 1, EStageState::RewardedAnim, "rewarded0"},
  };
  for (auto& c : cases) {
    auto level = std::const_pointer_cast<LevelSO>(MakeLevel(1));
    level->stages[0].rightAnswer = c.rightAnswer;
    // Selecting again while the previous answer's timeline still plays starts afresh, which lets
    // the cases share one scene.
    Select(level, 0, true);
    PlayToQuestion();
    c.channel->Raise();
    EXPECT_EQ(stageManager->stageState, c.state) << c.channel->Name() << " right=" << c.rightAnswer;
    EXPECT_EQ(Instance(), c.instance) << c.channel->Name() << " right=" << c.rightAnswer;
  }
}

TEST_F(StageFlowTest, PassedStageGoesThroughTheDarkThenTheNextIntro) {
  Select(MakeLevel(2), 0, true);
  PlayToQuestion();
  Answer(UIManager::OnAnswer1ButtonPressed);
  trace.clear();
  // The timeline ends at 0.3, so about 0.1 of the 0.5 transition has already passed when this wait
  // returns.
  Wait(0.4);  // success timeline ends
  EXPECT_EQ(trace, (Lines{"OnEndIntroAnim", "OnStartTransition(0.5)"}));
  // The stage number moves on as soon as the success timeline ends, but the state and the shown
  // instance change only once the screen is dark.
  EXPECT_EQ(stageManager->GetCurrentStage(), 1);
  EXPECT_EQ(stageManager->stageState, EStageState::SuccessAnim) << "the state waits for the dark phase";
  trace.clear();
  // Brings the transition to about 0.6, past the 0.5 at which the dark phase raises its channels;
  // intro1 has then played for about 0.1.
  Wait(0.5);
  EXPECT_EQ(trace, (Lines{"OnStageSuccess", "OnLevelStart", "OnStageGenerated", "OnStopTransition(0.25)"}));
  EXPECT_EQ(stageManager->stageState, EStageState::IntroAnim);
  EXPECT_EQ(Instance(), "intro1");
  // An id is (level index + 1) * 1000 + stage index + 1, so index 0 gives 1001 for its first stage
  // and 1002 for its second.
  EXPECT_EQ(endpoint->LevelEvents(), (Lines{"LevelStarted 1001", "LevelSucceeded 1001", "LevelStarted 1002"}));

  // The last stage: straight to the success panel.
  PlayToQuestion();
  Answer(UIManager::OnAnswerRewardButtonPressed);
  trace.clear();
  Wait(0.4);
  EXPECT_EQ(trace, (Lines{"OnEndIntroAnim", "OnLevelPass"}));
  EXPECT_EQ(stageManager->stageState, EStageState::RewardedAnim);
}

TEST_F(StageFlowTest, OneStageLevelPassesWithoutAStageTransition) {
  Select(MakeLevel(1), 4, true);
  PlayToQuestion();
  Answer(UIManager::OnAnswer1ButtonPressed);
  // Long enough for a 0.5 transition to have shown up in the trace, had one been started.
  Wait(2);
  EXPECT_EQ(trace, (Lines{"OnAnswer1ButtonPressed", "OnEndIntroAnim", "OnLevelPass"}));
  EXPECT_FALSE(Saw("OnStageSuccess"));
  EXPECT_EQ(endpoint->LevelEvents(), (Lines{"LevelStarted 5001", "LevelSucceeded 5001"}));
}

TEST_F(StageFlowTest, FailOnTheFirstStageOffersTheContinueAndTakesEnergyFirst) {
  Select(MakeLevel(3), 0, true);
  PlayToQuestion();
  Answer(UIManager::OnAnswer3ButtonPressed);
  Wait(0.4);
  // Both channels carry whether a continue is offered and the index of the failed stage. The
  // energy channel has to come first, so that its listeners have acted before those of
  // OnStageFail.
  EXPECT_EQ(trace, (Lines{"OnAnswer3ButtonPressed", "OnEndIntroAnim", "OnStageFailForEnergySystem(true,0)", "OnStageFail(true,0)"}));
  EXPECT_EQ(stageManager->GetCurrentStage(), 0);
  EXPECT_EQ(stageManager->stageState, EStageState::FailAnim);
  EXPECT_EQ(endpoint->LevelEvents(), (Lines{"LevelStarted 1001", "LevelFailed 1001"}));
}

// A fail uses up the offer for the stage, and passing a stage renews it: the first fail at stage 2
// gives true, the second false, and the fail at stage 3 true again.
TEST_F(StageFlowTest, ContinueOfferIsMadeOncePerPassedStage) {
  Select(MakeLevel(4), 0, true);
  auto passStage = [&] {
    PlayToQuestion();
    UIManager::OnAnswer1ButtonPressed.Raise();
    // Covers the 0.3 success timeline and the 0.5 transition, with 0.1 to spare, so the next intro
    // is already playing on return.
    Wait(0.4 + 0.5);
  };
  auto failStage = [&] {
    PlayToQuestion();
    trace.clear();
    UIManager::OnAnswer2ButtonPressed.Raise();
    Wait(0.4);
  };
  passStage();
  passStage();  // now at stage 2
  failStage();
  EXPECT_TRUE(Saw("OnStageFail(true,2)"));
  // The failed stage is known from the event's argument, not from GetCurrentStage, until the
  // continue puts the number back to 2.
  EXPECT_EQ(stageManager->GetCurrentStage(), 0) << "0 until the level resumes";

  trace.clear();
  UIManager::OnContinueWithMoneyButtonPressed.Raise();
  // Resuming happens within the raise itself, without a transition: no time passes between the
  // button and the new intro.
  EXPECT_EQ(trace, (Lines{"OnContinueWithMoneyButtonPressed", "OnLevelRestarted", "OnLevelStart", "OnStageGenerated"}));
  EXPECT_EQ(stageManager->GetCurrentStage(), 2);
  EXPECT_EQ(Instance(), "intro2");
  failStage();
  EXPECT_TRUE(Saw("OnStageFail(false,2)"));

  // Resumes although the last fail made no offer: the flag only tells listeners what to show and
  // does not block the request.
  UIManager::OnContinueWithMoneyButtonPressed.Raise();
  passStage();  // stage 2 passed: the offer comes back
  failStage();  // stage 3
  EXPECT_TRUE(Saw("OnStageFail(true,3)"));
  EXPECT_EQ(endpoint->LevelEvents().back(), "LevelFailed 1004");
}

// The fixture sets up no advert network here, so the request finds nothing to show and the failed
// stage must stay as it was.
TEST_F(StageFlowTest, SkipWithVideoWithoutAReadyAdvertChangesNothing) {
  Select(MakeLevel(2), 0, true);
  PlayToQuestion();
  UIManager::OnAnswer2ButtonPressed.Raise();
  Wait(0.4);
  trace.clear();
  UIManager::OnSkipWithVideoButtonPressed.Raise();
  Frames(5);
  EXPECT_EQ(trace, (Lines{"OnSkipWithVideoButtonPressed"}));
  EXPECT_EQ(stageManager->stageState, EStageState::FailAnim);
}

// Each request leads to one closing channel, raised after the dark phase. Three of them, the
// restart button and the two timers, share OnRestartLevel.
TEST_F(StageFlowTest, RequestsEndTheLevelThroughATransitionWithTheirChannel) {
  struct Case {
    engine::Channel<>* request;
    const char* raised;
  } cases[] = {
      {&UIManager::OnMenuSuccessPanelButtonPressed, "OnDoneWithLevel"},
      {&UIManager::OnNextButtonPressed, "OnDoneWithLevelAndStartNext"},
      {&UIManager::OnRestartButtonPressed, "OnRestartLevel"},
      {&UIManager::OnResumeCounterTimeIsUp, "OnRestartLevel"},
      {&UIManager::OnDirectFailPanelDelayIsDone, "OnRestartLevel"},
      {&UIManager::OnMenuFailPanelButtonPressed, "OnEndStages"},
  };
  for (auto& c : cases) {
    Select(MakeLevel(1), 0, false);  // the idle scene sends no end signal
    trace.clear();
    c.request->Raise();
    // Channel names carry their owner, and "UIManager." is 10 characters long, so substr(10)
    // leaves the form the trace uses.
    EXPECT_EQ(trace, (Lines{c.request->Name().substr(10), "OnStartTransition(0.5)"}));
    // The two waits straddle the 0.5 transition: at 0.48 nothing more may have been raised, at
    // 0.52 both remaining lines must be there.
    Wait(0.48);
    EXPECT_EQ(trace.size(), 2u) << "nothing happens while the screen goes dark";
    Wait(0.04);
    EXPECT_EQ(trace, (Lines{c.request->Name().substr(10), "OnStartTransition(0.5)", c.raised, "OnStopTransition(0.25)"}));
  }
}

// Transitions are neither merged nor cancelled. The first goes dark at 0.5 and the second, asked
// for at 0.2, at 0.7; the waits reach 0.8, so both have finished.
TEST_F(StageFlowTest, SecondRequestDuringATransitionRunsItsOwnRoutine) {
  Select(MakeLevel(1), 0, false);  // the idle scene sends no end signal
  trace.clear();
  UIManager::OnRestartButtonPressed.Raise();
  Wait(0.2);
  UIManager::OnMenuFailPanelButtonPressed.Raise();
  Wait(0.6);
  EXPECT_EQ(trace, (Lines{"OnRestartButtonPressed", "OnStartTransition(0.5)", "OnMenuFailPanelButtonPressed",
                          "OnStartTransition(0.5)", "OnRestartLevel", "OnStopTransition(0.25)", "OnEndStages",
                          "OnStopTransition(0.25)"}));
}

TEST_F(StageFlowTest, ListenerJoiningWhileDarkIsNotCalledByThatTransition) {
  struct Late {
    int calls = 0;
    void OnRestartLevel() { ++calls; }
  } late;
  Select(MakeLevel(1), 0, true);
  UIManager::OnRestartButtonPressed.Raise();
  Wait(0.2);
  StageManager::OnRestartLevel.Join<&Late::OnRestartLevel>(&late);
  Wait(0.4);
  EXPECT_TRUE(Saw("OnRestartLevel"));
  EXPECT_EQ(late.calls, 0);
  UIManager::OnRestartButtonPressed.Raise();
  Wait(0.6);
  EXPECT_EQ(late.calls, 1) << "the next transition captures it";
  // The channel is static and outlives this test, so the local listener has to leave before it
  // goes out of scope.
  StageManager::OnRestartLevel.Leave<&Late::OnRestartLevel>(&late);
}

// Raises the end signal by hand, as no timeline sends it in these two states. Only the raise
// itself may appear in the trace, and the stage must not move.
TEST_F(StageFlowTest, EndSignalWhileIdleOrAnsweringIsIgnored) {
  Select(MakeLevel(2), 0, false);
  trace.clear();
  TimelineEventHandler::OnEndIntroAnim.Raise();
  EXPECT_EQ(stageManager->stageState, EStageState::IntroIdle);
  UIManager::OnTapToStartButtonPressed.Raise();
  PlayToQuestion();
  trace.clear();
  TimelineEventHandler::OnEndIntroAnim.Raise();
  EXPECT_EQ(trace, (Lines{"OnEndIntroAnim"}));
  EXPECT_EQ(stageManager->stageState, EStageState::Answering);
  EXPECT_EQ(stageManager->GetCurrentStage(), 0);
}

// The id names the level and the stage an event concerns, also after a fail and a continue; the
// highest level index still gives its id in full.
TEST_F(StageFlowTest, StageIdsNameTheLevelAndTheStageOfEachEvent) {
  auto pass = [&] {
    PlayToQuestion();
    UIManager::OnAnswer1ButtonPressed.Raise();
    Wait(0.4 + 0.5);
  };
  // Level index 12 gives ids from 13001. The failed third stage is started twice, so 13003 appears
  // as started, failed, started and succeeded.
  Select(MakeLevel(4), 12, true);
  pass();
  pass();
  PlayToQuestion();
  UIManager::OnAnswer2ButtonPressed.Raise();  // stage 2 fails
  Wait(0.4);
  UIManager::OnContinueWithMoneyButtonPressed.Raise();  // and resumes
  pass();
  pass();
  EXPECT_TRUE(Saw("OnLevelPass"));
  EXPECT_EQ(endpoint->LevelEvents(),
            (Lines{"LevelStarted 13001", "LevelSucceeded 13001", "LevelStarted 13002", "LevelSucceeded 13002",
                   "LevelStarted 13003", "LevelFailed 13003", "LevelStarted 13003", "LevelSucceeded 13003",
                   "LevelStarted 13004", "LevelSucceeded 13004"}));

  // (2147483647 + 1) * 1000 + 1 is 2147483648001. Both the addition and the product go beyond 32
  // bits, so the id has to be computed in a wider type.
  Select(MakeLevel(1), 2147483647, true);
  EXPECT_EQ(endpoint->LevelEvents().back(), "LevelStarted 2147483648001");
}

// The rewarded answer passes the stage but, unlike a success, leaves the special case of its stage
// standing: the next success still follows the branch chosen, until a success or fail timeline ends.
TEST_F(StageFlowTest, RewardedAnswerWithStagesLeftKeepsTheSpecialCaseOfItsStage) {
  auto level = std::const_pointer_cast<LevelSO>(MakeLevel(3));
  level->stages[0].isSpecialCaseSelection = true;
  // With 0 both answers are right, so answer 2 is a success that also chooses branch 2.
  level->stages[0].rightAnswer = 0;
  Select(level, 0, true);
  PlayToQuestion();
  UIManager::OnAnswer2ButtonPressed.Raise();
  ASSERT_TRUE(stageManager->isSpecialCaseInThisLevel);
  EXPECT_EQ(Instance(), "fail0") << "branch 2 shows the fail timeline for its success";
  // An answer is still accepted while the first one's timeline plays, and replaces that timeline
  // before its end signal can clear the special case.
  UIManager::OnAnswerRewardButtonPressed.Raise();  // before that timeline ends
  EXPECT_EQ(Instance(), "rewarded0");
  trace.clear();
  Wait(0.4);
  EXPECT_EQ(trace, (Lines{"OnEndIntroAnim", "OnStartTransition(0.5)"})) << "passed, with stages left";
  EXPECT_TRUE(stageManager->isSpecialCaseInThisLevel) << "the rewarded answer leaves it unchanged";
  Wait(0.5);
  ASSERT_EQ(Instance(), "intro1");
  PlayToQuestion();
  // Answer 1 is right here, so the stage passes and 1002 is reported as succeeded, yet the
  // timeline shown is fail1 because branch 2 still picks the fail timelines.
  UIManager::OnAnswer1ButtonPressed.Raise();  // stage 1 is no special case, yet the branch still holds
  EXPECT_EQ(Instance(), "fail1");
  Wait(0.4);
  EXPECT_FALSE(stageManager->isSpecialCaseInThisLevel) << "the end of a success timeline clears it";
  EXPECT_EQ(endpoint->LevelEvents(),
            (Lines{"LevelStarted 1001", "LevelSucceeded 1001", "LevelStarted 1002", "LevelSucceeded 1002"}));
}

namespace {

// A stage 1 intro with a variant switch: children "A" and "B", both authored active.
engine::TemplateRef VariantIntro() {
  engine::ObjectTemplate a, b;
  a.name = "A";
  b.name = "B";
  // The switch refers to its two objects by child name. With both authored active, one of them
  // being off proves that the switch has acted.
  return StageFlowTest::Timeline({"intro1"}, {a, b}, {{"SpecialCaseOnOff", {{"case1Object", "A"}, {"case2Object", "B"}}}});
}

}  // namespace

// On a special stage the answer picks both branch and timeline, while rightAnswer decides
// separately whether the stage passes. So fail0 is a pass when rightAnswer is 0 and a real fail
// when it is 1.
TEST_F(StageFlowTest, SpecialCaseAnswersPickTheBranchAndLaterTimelinesFollowIt) {
  struct Case {
    engine::Channel<>* answer;
    int rightAnswer;
    const char* played;  // instance after the answer
    bool passes;
    int selection;
    bool aActive, bActive;  // in stage 1's intro
  } cases[] = {
      {&UIManager::OnAnswer1ButtonPressed, 0, "success0", true, 1, true, false},
      {&UIManager::OnAnswer2ButtonPressed, 0, "fail0", true, 2, false, true},
      {&UIManager::OnAnswer1ButtonPressed, 1, "success0", true, 1, true, false},
      {&UIManager::OnAnswer2ButtonPressed, 1, "fail0", false, 2, false, true},
  };
  for (auto& c : cases) {
    auto level = std::const_pointer_cast<LevelSO>(MakeLevel(2));
    level->stages[0].isSpecialCaseSelection = true;
    level->stages[0].rightAnswer = c.rightAnswer;
    // The branch is chosen at stage 0 but checked at stage 1, so it has to outlast the success
    // timeline whose end clears isSpecialCaseInThisLevel.
    level->stages[1].pdIntro = VariantIntro();
    Select(level, 0, true);
    PlayToQuestion();
    trace.clear();
    c.answer->Raise();
    EXPECT_EQ(Instance(), c.played);
    EXPECT_EQ(stageManager->GetSpeacialCaseSelectionValue(), c.selection);
    Wait(0.4);
    EXPECT_EQ(Saw("OnStageFail(true,0)"), !c.passes) << c.answer->Name() << " right " << c.rightAnswer;
    if (c.passes) {
      EXPECT_EQ(endpoint->LevelEvents().back(), "LevelSucceeded 1001");
    }
    if (!c.passes) {
      UIManager::OnContinueWithMoneyButtonPressed.Raise();  // back to stage 0, then pass it with answer 1
      PlayToQuestion();
      // The manager plays this same level object, so the change takes effect at once. As an
      // ordinary stage, answer 1 passes it without choosing branch 1, and branch 2 from the failed
      // try is still the one intro1 must show.
      level->stages[0].isSpecialCaseSelection = false;
      UIManager::OnAnswer1ButtonPressed.Raise();
      Wait(0.4);
      level->stages[0].isSpecialCaseSelection = true;
    }
    // Completes the transition that began when the success timeline ended, about 0.1 before.
    Wait(0.5);
    ASSERT_EQ(Instance(), "intro1");
    engine::GameObject* intro = stageHolder->children().back().get();
    EXPECT_EQ(intro->Find("A")->activeSelf(), c.aActive) << c.answer->Name() << " right " << c.rightAnswer;
    EXPECT_EQ(intro->Find("B")->activeSelf(), c.bActive) << c.answer->Name() << " right " << c.rightAnswer;
  }
}

TEST_F(StageFlowTest, VariantSwitchBeforeAnySpecialAnswerKeepsTheAuthoredState) {
  auto level = std::const_pointer_cast<LevelSO>(MakeLevel(1));
  engine::ObjectTemplate a, b;
  a.name = "A";
  b.name = "B";
  b.active = false;
  level->stages[0].pdIntro = Timeline({"intro0"}, {a, b}, {{"SpecialCaseOnOff", {{"case1Object", "A"}, {"case2Object", "B"}}}});
  Select(level, 0, true);
  // Looked up without running a frame, so the variant state must already be settled when the
  // selection returns.
  engine::GameObject* intro = stageHolder->children().back().get();
  EXPECT_TRUE(intro->Find("A")->activeSelf());
  EXPECT_FALSE(intro->Find("B")->activeSelf());
}

// The counts must first differ from the baseline, otherwise their match after the destruction
// would prove nothing.
TEST_F(StageFlowTest, DestroyedSceneLeavesEveryChannelAsItFoundIt) {
  Select(MakeLevel(2), 0, true);
  EXPECT_NE(engine::ChannelRegistry::ListenerCounts(), countsBefore);
  world().Destroy(&stageManager->gameObject());
  world().Destroy(stageHolder);
  Frames(1);
  EXPECT_EQ(engine::ChannelRegistry::ListenerCounts(), countsBefore);
  // Channels the stage flow answered reach nobody now: only the raises themselves are seen.
  trace.clear();
  // Events from the first selection are already recorded, so the check compares with this number
  // rather than with zero.
  size_t events = endpoint->events.size();
  LevelManager::OnLevelSelected.Raise(MakeLevel(1), 3, true);
  UIManager::OnTapToStartButtonPressed.Raise();
  UIManager::OnAnswer1ButtonPressed.Raise();
  TimelineEventHandler::OnEndIntroAnim.Raise();
  Frames(2);
  EXPECT_EQ(trace, (Lines{"OnLevelSelected(\"Level 1\",3,true)", "OnTapToStartButtonPressed", "OnAnswer1ButtonPressed",
                          "OnEndIntroAnim"}));
  EXPECT_EQ(endpoint->events.size(), events) << "no level-started event for a level nobody plays";
}

// A null level must be turned down before anything is built or raised: the warning names the index
// passed in, the holder stays empty and no level start is announced.
TEST_F(StageFlowTest, LevelWithoutContentIsReportedNotPlayed) {
  engine::LogCapture log(runtime->log);
  Select(nullptr, 7, true);
  EXPECT_TRUE(log.Contains("level 7 has no content to play"));
  EXPECT_EQ(stageHolder->childCount(), 0u);
  EXPECT_FALSE(Saw("OnLevelStart"));
}

// Covers both ends of the flow: requests before a level is selected, and requests after the last
// stage has passed while its success state still stands.
TEST_F(StageFlowTest, StrayRequestsWithNoStageToActOnChangeNothing) {
  engine::LogCapture log(runtime->log);
  UIManager::OnTapToStartButtonPressed.Raise();  // no level yet
  UIManager::OnAnswer1ButtonPressed.Raise();
  EXPECT_EQ(stageHolder->childCount(), 0u);
  Select(MakeLevel(1), 0, true);
  PlayToQuestion();
  UIManager::OnAnswer1ButtonPressed.Raise();
  Wait(0.4);
  ASSERT_TRUE(Saw("OnLevelPass"));
  trace.clear();
  for (auto* late : {&UIManager::OnAnswer1ButtonPressed, &UIManager::OnAnswer2ButtonPressed, &UIManager::OnAnswer3ButtonPressed,
                     &UIManager::OnAnswerRewardButtonPressed, &UIManager::OnTapToStartButtonPressed})
    late->Raise();
  Frames(2);
  EXPECT_EQ(trace.size(), 5u) << "the requests themselves, nothing after them";
  EXPECT_EQ(stageManager->stageState, EStageState::SuccessAnim);
  // Each of the five late requests is expected to log a warning. It is a lower bound because the
  // capture also spans the two requests made before the level.
  EXPECT_GE(log.Count(engine::Severity::Warning), 5u);
}

// Brings a level to a fail past its first stage, so that a resumed stage (index 1) can be told
// from the 0 that GetCurrentStage gives while a fail stands.
class StageFlowAdvertTest : public StageFlowTest {
 protected:
  // Plays a level to a fail at its second stage, where the fail panel offers the continue.
  void FailAtTheSecondStage() {
    Select(MakeLevel(3), 0, true);
    PlayToQuestion();
    UIManager::OnAnswer1ButtonPressed.Raise();
    Wait(0.9);  // stage 1 passed
    PlayToQuestion();
    UIManager::OnAnswer2ButtonPressed.Raise();
    Wait(0.4);  // stage 2 failed
    // Cleared after the fail, so a later OnLevelRestarted can only come from the advert under
    // test.
    trace.clear();
  }
  // Until the advert, if one was shown, is over and the game runs again.
  bool RunUntilResumed(testing_support::TestAdverts& ads) {
    // Both conditions are needed, as the clock is stopped for a show and must be back at 1 before
    // game time moves. When no advert was shown they hold already.
    return ads.RunUntil([&] { return !ads.network().IsShowing() && world().clock().timeScale() == 1; });
  }
  // The sources of the shows asked for since event `from` of the recording endpoint.
  std::vector<std::string> ShowSources(std::size_t from) const {
    std::vector<std::string> out;
    for (std::size_t i = from; i < endpoint->events.size(); ++i)
      if (endpoint->events[i].first == "AdStarting")
        out.push_back(*endpoint->events[i].second.Find("ad_source")->get_if<std::string>());
    return out;
  }
};

// The outcome hangs on the reward and not on the advert having been shown: "close-early" and
// "fail" are shown too, yet leave the stage failed. A reward that comes late still counts.
TEST_F(StageFlowAdvertTest, SkipWithVideoResumesTheFailedStageOnlyAfterTheReward) {
  testing_support::TestAdverts ads(*runtime);
  struct Case {
    const char* policy;
    bool resumes;
  } const cases[] = {{"watch", true}, {"late-reward 0.5", true}, {"close-early", false}, {"fail", false}, {"none", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policy);
    ads.network().SetShowPolicy(*platform::AdShowPolicy::Parse(c.policy));
    // Under "none" no advert becomes available, so waiting for one would fail the test; the case
    // checks that the request then shows nothing.
    if (std::string(c.policy) != "none") {
      ASSERT_TRUE(ads.RunUntilRewardedReady());
    }
    FailAtTheSecondStage();
    // The counts add up over all cases, so each case compares with where it started.
    const std::size_t shows = ads.Count("show"), events = endpoint->events.size();
    UIManager::OnSkipWithVideoButtonPressed.Raise();
    const bool shown = std::string(c.policy) != "none";
    EXPECT_EQ(ads.Count("show") - shows, shown ? 1u : 0u);
    EXPECT_EQ(ShowSources(events), shown ? std::vector<std::string>{"ContinueButton"} : std::vector<std::string>{});
    ASSERT_TRUE(RunUntilResumed(ads));
    EXPECT_EQ(Saw("OnLevelRestarted"), c.resumes);
    // IntroAnim also proves the pause: had game time run during the show, the 0.3 intro could have
    // ended and the state moved on to Answering.
    EXPECT_EQ(stageManager->stageState, c.resumes ? EStageState::IntroAnim : EStageState::FailAnim)
        << "the game was paused from the show until now";
    EXPECT_EQ(stageManager->GetCurrentStage(), c.resumes ? 1 : 0);
  }
}

// The reward callback is set by a StageManager that is destroyed before the reward arrives, so the
// call must notice that its target is gone.
TEST_F(StageFlowAdvertTest, ARewardForAStageFlowThatIsGoneIsSkipped) {
  testing_support::TestAdverts ads(*runtime);
  ASSERT_TRUE(ads.RunUntilRewardedReady());
  FailAtTheSecondStage();
  UIManager::OnSkipWithVideoButtonPressed.Raise();
  ASSERT_TRUE(ads.network().IsShowing());
  // Destroyed only after the advert is known to be showing, so that the request was accepted and
  // its callback is pending.
  world().Destroy(&stageManager->gameObject());  // the scene goes while the advert plays
  world().Destroy(stageHolder);
  ASSERT_TRUE(RunUntilResumed(ads));
  EXPECT_EQ(ads.Count("reward"), 1u) << "the advert was watched to its reward";
  EXPECT_FALSE(Saw("OnLevelRestarted")) << "nothing reached the destroyed stage flow";
  // The callback has to be cleared even when its target is gone, or it would still be set when a
  // later advert earns its reward.
  EXPECT_EQ(ads.manager->curRewardedAdRewardedCallback.IsSet(), false) << "spent, though skipped";
}
