#pragma once
// The stage flow: plays the selected level stage by stage. It instantiates the level's timelines
// under stageHolder, judges answers, and at the end of each timeline decides what comes next.
// It draws nothing and persists nothing; it answers channels of UIManager, LevelManager and
// TimelineEventHandler and reports through its own channels.
#include <cstdint>
#include <string>

#include "channels/StageManagerChannels.h"
#include "content/LevelSO.h"
#include "core/EStageState.h"
#include "core/Subscriptions.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/timeline/TimelinePlayer.h"

class StageManager : public engine::Component, public StageManagerChannels {
 public:
  engine::Ref<engine::GameObject> stageHolder;
  float startTransitionDuration = 0.5f;
  float stopTransitionDuration = 0.5f;
  LevelSORef currentLevelSO;
  // Counted from 0, as StageId adds 1 before multiplying: index 2 with stage 0 gives 3001. Ids
  // stay distinct while a level has fewer than 1000 stages.
  std::int32_t levelIndex = 0;
  engine::Ref<engine::TimelinePlayer> currentTimelinePlayer;
  std::int32_t currentStageNumber = 0;
  std::int32_t stageNumberFlag = 0;
  EStageState stageState = EStageState::IntroIdle;
  std::int32_t specialCaseSelection = 0;
  bool isSpecialCaseInThisLevel = false;
  bool showedContinueButton = false;

  // Channel listeners.
  void OnLevelSelected(LevelSORef newLevelSO, int selectedLevelIndex, bool startLevel);
  void OnTapToStartButtonPressed();
  // TimelineEventHandler's channel of this name carries no arguments, so it cannot say which
  // timeline ended.
  void OnEndIntroAnim();
  void OnAnswer1ButtonPressed();
  void OnAnswer2ButtonPressed();
  void OnAnswer3ButtonPressed();
  void OnAnswerRewardButtonPressed();
  void OnMenuSuccessPanelButtonPressed();
  void OnNextButtonPressed();
  void OnRestartButtonPressed();
  void OnMenuFailPanelButtonPressed();
  void OnResumeCounterTimeIsUp();
  void OnDirectFailPanelDelayIsDone();
  void OnSkipWithVideoButtonPressed();
  // CurrencyManager takes the price in its own listener of UIManager's channel of this name;
  // charging here too would take it twice.
  void OnContinueWithMoneyButtonPressed();

  std::int32_t GetCurrentStage() const { return currentStageNumber; }
  std::int32_t GetSpeacialCaseSelectionValue() const { return specialCaseSelection; }
  // (levelIndex + 1) * 1000 + (stage + 1), for the stage the event concerns.
  std::string StageId() const;

 protected:
  void Awake() override;

 private:
  const Stage* CurrentStage() const;
  void GenerateStage();
  void ClearOldStage();
  void ChooseAnswer(int answer);
  void CheckAnswer(int answerIndex);
  void GenerateStageAgain();
  void ShowRewardedAdForContinueStage(bool watchedRewardedAd);
  void MakeSureTimelinePlays();
  void EndStagePassed();
  engine::Co CoStartTransition(engine::Channel<> action);
  engine::Co CoStartTransitionForStageSuccess(engine::Channel<> action);
  engine::Co CoTransition(engine::Channel<> action, bool nextStage);
  // Moves on with every stage generated, every timeline's end and every transition asked for: a
  // "ContinueButton" reward pays only on the fail it was asked on.
  std::uint64_t turn_ = 0;
  core::Subscriptions subscriptions_{*this};
};
