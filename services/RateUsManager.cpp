/*
 * Drives the rating panel from channel events: a generated stage may open it, star taps store a
 * value, and the rate or no-thanks button closes it. Only the rate button reads the stored value,
 * to decide on the store page.
 */
#include "services/RateUsManager.h"

#include "channels/ButtonRateAndroidChannels.h"
#include "channels/PanelRateUsAndroidChannels.h"
#include "channels/StageManagerChannels.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/World.h"

namespace {
constexpr const char* kShowedRateUs = "ShowedRateUs";
constexpr const char* kShowedRatePanel = "ShowedRatePanel";
}  // namespace

void RateUsManager::Awake() {
  levelManager = world().Service<LevelManager>();
  if (!levelManager) levelManager = world().FindObjectOfType<LevelManager>(true);
  stageManager = world().Service<StageManager>();
  if (!stageManager) stageManager = world().FindObjectOfType<StageManager>(true);
  subscriptions_.Join<&RateUsManager::OnRateStartButtonPressed>(ButtonRateAndroidChannels::OnRateStartButtonPressed, this);
  subscriptions_.Join<&RateUsManager::OnRateUsButtonPressed>(PanelRateUsAndroidChannels::OnRateUsButtonPressed, this);
  subscriptions_.Join<&RateUsManager::OnNoThanksButtonPressed>(PanelRateUsAndroidChannels::OnNoThanksButtonPressed, this);
  subscriptions_.Join<&RateUsManager::OnStageGenerated>(StageManagerChannels::OnStageGenerated, this);
}

void RateUsManager::Start() {
  if (!panelRateUsAndroid) return;
  panelRateUsAndroid->DisablePanel();
  // The default of 1 is below the store threshold, so pressing the rate button without a star
  // choice would only close the panel.
  currentStarValue = 1;
  panelRateUsAndroid->SetStarRate(1);
}

// Level and stage count from 0, and an unset preference reads as 0, so the prompt is still due
// then.
void RateUsManager::OnStageGenerated() {
  if (!levelManager || !stageManager) return;
  if (levelManager->GetCurrentLevel() == 0 && stageManager->GetCurrentStage() == 2 &&
      runtime().prefs.GetInt(kShowedRateUs, 0) == 0)
    ShowRateUsPanel();
}

void RateUsManager::ShowRateUsPanel() {
  if (panelRateUsAndroid) panelRateUsAndroid->EnablePanel();
  // Written even when no panel is attached, so the one chance is spent then too.
  runtime().prefs.SetInt(kShowedRateUs, 1);
}

void RateUsManager::OnRateStartButtonPressed(int selectedStarID) {
  currentStarValue = selectedStarID;
  if (panelRateUsAndroid) panelRateUsAndroid->SetStarRate(selectedStarID);
}

void RateUsManager::OnRateUsButtonPressed() {
  if (currentStarValue > 2) OpenStorePage();
  if (panelRateUsAndroid) panelRateUsAndroid->DisablePanel();
  runtime().prefs.SetInt(kShowedRatePanel, 1);
}

// Leaves kShowedRatePanel unwritten; the prompt still stays away, because kShowedRateUs was set on
// opening.
void RateUsManager::OnNoThanksButtonPressed() {
  if (panelRateUsAndroid) panelRateUsAndroid->DisablePanel();
}

void RateUsManager::OpenStorePage() {
  if (!runtime().urls.Open(storeUrl))
    runtime().log.Write(engine::Severity::Warning,
                        "rate us: the store page '" + storeUrl + "' could not be opened; the prompt closes anyway");
}
