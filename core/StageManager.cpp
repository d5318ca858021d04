#include "core/StageManager.h"

#include "ads/GameAdManager.h"
#include "channels/LevelManagerChannels.h"
#include "channels/TimelineEventHandlerChannels.h"
#include "channels/UIManagerChannels.h"
#include "engine/assets/Template.h"
#include "engine/runtime/Facades.h"
#include "engine/scene/World.h"
#include "sdk/analytics/Analytics.h"

// Every channel this component answers, joined in creation; the member leaves them all on destruction.
void StageManager::Awake() {
  world().SetService(this);
  subscriptions_.Join<&StageManager::OnLevelSelected>(LevelManagerChannels::OnLevelSelected, this);
  subscriptions_.Join<&StageManager::OnTapToStartButtonPressed>(UIManagerChannels::OnTapToStartButtonPressed, this);
  subscriptions_.Join<&StageManager::OnEndIntroAnim>(TimelineEventHandlerChannels::OnEndIntroAnim, this);
  subscriptions_.Join<&StageManager::OnAnswer1ButtonPressed>(UIManagerChannels::OnAnswer1ButtonPressed, this);
  subscriptions_.Join<&StageManager::OnAnswer2ButtonPressed>(UIManagerChannels::OnAnswer2ButtonPressed, this);
  subscriptions_.Join<&StageManager::OnAnswer3ButtonPressed>(UIManagerChannels::OnAnswer3ButtonPressed, this);
  subscriptions_.Join<&StageManager::OnAnswerRewardButtonPressed>(UIManagerChannels::OnAnswerRewardButtonPressed, this);
  subscriptions_.Join<&StageManager::OnMenuSuccessPanelButtonPressed>(UIManagerChannels::OnMenuSuccessPanelButtonPressed, this);
  subscriptions_.Join<&StageManager::OnNextButtonPressed>(UIManagerChannels::OnNextButtonPressed, this);
  subscriptions_.Join<&StageManager::OnRestartButtonPressed>(UIManagerChannels::OnRestartButtonPressed, this);
  subscriptions_.Join<&StageManager::OnMenuFailPanelButtonPressed>(UIManagerChannels::OnMenuFailPanelButtonPressed, this);
  subscriptions_.Join<&StageManager::OnResumeCounterTimeIsUp>(UIManagerChannels::OnResumeCounterTimeIsUp, this);
  subscriptions_.Join<&StageManager::OnDirectFailPanelDelayIsDone>(UIManagerChannels::OnDirectFailPanelDelayIsDone, this);
  subscriptions_.Join<&StageManager::OnSkipWithVideoButtonPressed>(UIManagerChannels::OnSkipWithVideoButtonPressed, this);
  subscriptions_.Join<&StageManager::OnContinueWithMoneyButtonPressed>(UIManagerChannels::OnContinueWithMoneyButtonPressed, this);
}

std::string StageManager::StageId() const {
  return std::to_string(static_cast<std::int64_t>(levelIndex) * 1000 + currentStageNumber + 1001);
}

void StageManager::ClearOldStage() {
  if (!stageHolder) return;
  for (auto& child : stageHolder->children()) world().Destroy(child.get());
}

const Stage* StageManager::CurrentStage() const {
  if (currentLevelSO && currentStageNumber >= 0 && currentStageNumber < static_cast<std::int32_t>(currentLevelSO->stages.size()))
    return &currentLevelSO->stages[static_cast<size_t>(currentStageNumber)];
  // A request with no stage to act on (before a level arrived, or after its last stage): the UI
  // never sends one, a script may; it changes nothing.
  engine::Debug::LogWarning("stage flow: no current stage for this request (stage " + std::to_string(currentStageNumber) + ")");
  return nullptr;
}

void StageManager::GenerateStage() {
  ++turn_;
  const Stage* current = CurrentStage();
  if (!current) return;
  ClearOldStage();
  const Stage& s = *current;
  engine::TemplateRef chosen;
  switch (stageState) {
    case EStageState::IntroIdle: chosen = s.pdIntroIdle; break;
    case EStageState::IntroAnim: chosen = s.pdIntro; break;
    case EStageState::Answering: return;
    case EStageState::SuccessAnim:
      chosen = !isSpecialCaseInThisLevel || specialCaseSelection == 1 ? s.pdSuccess : s.pdFail;
      break;
    case EStageState::FailAnim: chosen = s.pdFail; break;
    case EStageState::RewardedAnim: chosen = s.pdRewardedAnswer; break;
  }
  currentTimelinePlayer = {};
  if (chosen) {
    engine::GameObject* instance =
        engine::ComponentRegistry::Instantiate(world(), *chosen, stageHolder.get(), currentLevelSO->findSprite, currentLevelSO->findMesh);
    if (auto* player = instance->GetComponent<engine::TimelinePlayer>()) {
      currentTimelinePlayer = player->RefTo(player);
      player->Play();
    }
  }
  if (stageState == EStageState::IntroAnim) {
    Tandem::Analytics::LogLevelStarted(StageId());
    OnStageGenerated.Raise();
  }
}

void StageManager::MakeSureTimelinePlays() {
  if (auto* p = currentTimelinePlayer.get(); p && !p->isPlaying()) p->Play();
}

void StageManager::OnLevelSelected(LevelSORef newLevelSO, int selectedLevelIndex, bool startLevel) {
  if (!newLevelSO || newLevelSO->stages.empty()) {
    // A pack that lacks the level (the content tool refuses such packs): say so instead of crashing.
    engine::Debug::LogError("level " + std::to_string(selectedLevelIndex) + " has no content to play");
    return;
  }
  currentLevelSO = std::move(newLevelSO);
  levelIndex = selectedLevelIndex;
  currentStageNumber = 0;
  stageState = startLevel ? EStageState::IntroAnim : EStageState::IntroIdle;
  showedContinueButton = false;
  GenerateStage();
  OnLevelGenerated.Raise(static_cast<int>(currentLevelSO->stages.size()));
  if (startLevel) {
    MakeSureTimelinePlays();
    OnLevelStart.Raise();
  }
}

void StageManager::OnTapToStartButtonPressed() {
  if (!CurrentStage()) return;
  stageState = EStageState::IntroAnim;
  GenerateStage();
  OnLevelStart.Raise();
}

void StageManager::OnAnswer1ButtonPressed() { ChooseAnswer(1); }
void StageManager::OnAnswer2ButtonPressed() { ChooseAnswer(2); }

// Answer 1 or 2; on a special-case stage the answer also picks the story branch.
void StageManager::ChooseAnswer(int answer) {
  const Stage* s = CurrentStage();
  if (!s) return;
  if (s->isSpecialCaseSelection) {
    isSpecialCaseInThisLevel = true;
    specialCaseSelection = answer;
  }
  CheckAnswer(answer);
}

void StageManager::CheckAnswer(int answerIndex) {
  const Stage* s = CurrentStage();
  if (!s) return;
  int right = s->rightAnswer;
  if (answerIndex == -1)
    stageState = EStageState::RewardedAnim;
  else if (answerIndex == 3)
    stageState = EStageState::FailAnim;
  else
    stageState = right == 0 || right == answerIndex ? EStageState::SuccessAnim : EStageState::FailAnim;
  GenerateStage();
}

void StageManager::OnAnswer3ButtonPressed() {
  if (!CurrentStage()) return;
  stageState = EStageState::FailAnim;
  GenerateStage();
}

void StageManager::OnAnswerRewardButtonPressed() {
  if (!CurrentStage()) return;
  stageState = EStageState::RewardedAnim;
  GenerateStage();
}

// Steps 1 to 3 of a passed stage, shared by a right answer and the rewarded answer.
void StageManager::EndStagePassed() {
  Tandem::Analytics::LogLevelSucceeded(StageId(), 0);
  showedContinueButton = false;
  currentStageNumber += 1;
  if (currentStageNumber == static_cast<std::int32_t>(currentLevelSO->stages.size()))
    OnLevelPass.Raise();
  else
    StartRoutine(CoStartTransitionForStageSuccess(OnStageSuccess));
}

void StageManager::OnEndIntroAnim() {
  ++turn_;
  switch (stageState) {
    case EStageState::IntroAnim:
      stageState = EStageState::Answering;
      OnIntroAnimEnded.Raise(currentStageNumber);
      break;
    case EStageState::SuccessAnim:
      EndStagePassed();
      isSpecialCaseInThisLevel = false;
      break;
    case EStageState::RewardedAnim:
      EndStagePassed();
      break;
    case EStageState::FailAnim: {
      Tandem::Analytics::LogLevelFailed(StageId(), 0);
      int failed = currentStageNumber;
      currentStageNumber = 0;
      stageNumberFlag = failed;
      bool canContinue = !showedContinueButton;
      showedContinueButton = true;
      // Energy first: the fail panels read the energy count to choose their buttons.
      OnStageFailForEnergySystem.Raise(canContinue, failed);
      OnStageFail.Raise(canContinue, failed);
      isSpecialCaseInThisLevel = false;
      break;
    }
    case EStageState::IntroIdle:
    case EStageState::Answering:
      break;
  }
}

void StageManager::OnContinueWithMoneyButtonPressed() { GenerateStageAgain(); }

// The reward may come after this stage flow is gone (a restart while the advert plays): the
// callback is bound to this component and is skipped then. A reward that comes after the player
// left the fail (a restart, the menu, the counter's end) is dropped: it would resume a stage of a
// level that is no longer waiting.
void StageManager::OnSkipWithVideoButtonPressed() {
  auto self = RefTo(this);
  const std::uint64_t askedOn = turn_;
  GameAdManager::Asker asker{[self, askedOn] { return self && self->stageState == EStageState::FailAnim && self->turn_ == askedOn; }};
  GameAdManager::DisplayRewarded("ContinueButton", std::move(asker),
                                 GameAdManager::RewardedCallback::To<&StageManager::ShowRewardedAdForContinueStage>(this));
}

void StageManager::ShowRewardedAdForContinueStage(bool watchedRewardedAd) {
  if (watchedRewardedAd) GenerateStageAgain();
}

void StageManager::GenerateStageAgain() {
  stageState = EStageState::IntroAnim;
  currentStageNumber = stageNumberFlag;
  OnLevelRestarted.Raise();
  OnLevelStart.Raise();
  GenerateStage();
  MakeSureTimelinePlays();
}

void StageManager::OnMenuSuccessPanelButtonPressed() { StartRoutine(CoStartTransition(OnDoneWithLevel)); }
void StageManager::OnNextButtonPressed() { StartRoutine(CoStartTransition(OnDoneWithLevelAndStartNext)); }
void StageManager::OnRestartButtonPressed() { StartRoutine(CoStartTransition(OnRestartLevel)); }
void StageManager::OnResumeCounterTimeIsUp() { StartRoutine(CoStartTransition(OnRestartLevel)); }
void StageManager::OnDirectFailPanelDelayIsDone() { StartRoutine(CoStartTransition(OnRestartLevel)); }
void StageManager::OnMenuFailPanelButtonPressed() { StartRoutine(CoStartTransition(OnEndStages)); }

// The channel is captured (copied) when the routine starts: listeners that join while the screen
// is dark are not called by this transition.
engine::Co StageManager::CoStartTransition(engine::Channel<> action) {
  ++turn_;
  return CoTransition(std::move(action), false);
}

engine::Co StageManager::CoStartTransitionForStageSuccess(engine::Channel<> action) {
  ++turn_;
  return CoTransition(std::move(action), true);
}

// Both transitions: fade to black, act while the screen is dark, fade back; after a passed stage
// the next stage's intro is set up in the dark as well.
engine::Co StageManager::CoTransition(engine::Channel<> action, bool nextStage) {
  OnStartTransition.Raise(startTransitionDuration);
  engine::WaitForSeconds dark{startTransitionDuration};
  co_await dark;
  action.Raise();
  if (nextStage) {
    stageState = EStageState::IntroAnim;
    OnLevelStart.Raise();
    GenerateStage();
    MakeSureTimelinePlays();
  }
  OnStopTransition.Raise(stopTransitionDuration);
}
