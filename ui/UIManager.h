#pragma once
#include "core/Channel.h"
#include "engine/scene/Component.h"

// The screen controller. Its panels and handlers grow here; the channels its buttons raise are
// declared now because the stage flow, money and energy listen to them.
class UIManager : public engine::Component {
 public:
  static inline core::Channel<> OnMenuPanelOpen{"UIManager.OnMenuPanelOpen"};
  static inline core::Channel<> OnHomeButtonPressed{"UIManager.OnHomeButtonPressed"};
  static inline core::Channel<> OnSkinsButtonPressed{"UIManager.OnSkinsButtonPressed"};
  static inline core::Channel<> OnTapToStartButtonPressed{"UIManager.OnTapToStartButtonPressed"};
  static inline core::Channel<> OnWatchedAdForRefillEnergy{"UIManager.OnWatchedAdForRefillEnergy"};
  static inline core::Channel<> OnAnswer1ButtonPressed{"UIManager.OnAnswer1ButtonPressed"};
  static inline core::Channel<> OnAnswer2ButtonPressed{"UIManager.OnAnswer2ButtonPressed"};
  static inline core::Channel<> OnAnswer3ButtonPressed{"UIManager.OnAnswer3ButtonPressed"};
  static inline core::Channel<> OnAnswerRewardButtonPressed{"UIManager.OnAnswerRewardButtonPressed"};
  static inline core::Channel<> OnGetNormalReward{"UIManager.OnGetNormalReward"};
  static inline core::Channel<> OnGet2XReward{"UIManager.OnGet2XReward"};
  static inline core::Channel<> OnMenuSuccessPanelButtonPressed{"UIManager.OnMenuSuccessPanelButtonPressed"};
  static inline core::Channel<> OnNextButtonPressed{"UIManager.OnNextButtonPressed"};
  static inline core::Channel<> OnRestartButtonPressed{"UIManager.OnRestartButtonPressed"};
  static inline core::Channel<> OnMenuFailPanelButtonPressed{"UIManager.OnMenuFailPanelButtonPressed"};
  static inline core::Channel<> OnSkipWithVideoButtonPressed{"UIManager.OnSkipWithVideoButtonPressed"};
  static inline core::Channel<> OnContinueWithMoneyButtonPressed{"UIManager.OnContinueWithMoneyButtonPressed"};
  static inline core::Channel<> OnResumeCounterTimeIsUp{"UIManager.OnResumeCounterTimeIsUp"};
  static inline core::Channel<> OnDirectFailPanelDelayIsDone{"UIManager.OnDirectFailPanelDelayIsDone"};
};
