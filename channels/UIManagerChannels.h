/*
 * Gives each screen signal one shared channel object: a static inline member has a single
 * definition across the program, so a raise in one source file reaches listeners registered in
 * another. None of the channels carries an argument, so the choice of channel is the whole
 * message, and a listener takes further details from elsewhere. The string given to each channel
 * repeats its owner and member name, so a rename has to change both.
 */
#pragma once
// The channels UIManager raises (the screen controller). UIManager takes them in, so they read UIManager::On… wherever
// UIManager is known; a listener includes this header alone and reads them as UIManagerChannels::On….
#include "engine/base/Channel.h"

// Holds static members only, so a class that inherits it gains no data per object and refers to
// these same channels, not to copies.
struct UIManagerChannels {
  static inline engine::Channel<> OnMenuPanelOpen{"UIManager.OnMenuPanelOpen"};
  static inline engine::Channel<> OnHomeButtonPressed{"UIManager.OnHomeButtonPressed"};
  static inline engine::Channel<> OnSkinsButtonPressed{"UIManager.OnSkinsButtonPressed"};
  static inline engine::Channel<> OnTapToStartButtonPressed{"UIManager.OnTapToStartButtonPressed"};
  static inline engine::Channel<> OnWatchedAdForRefillEnergy{"UIManager.OnWatchedAdForRefillEnergy"};
  // The answer's number is told by the channel alone, so a listener that handles every answer has
  // to register on each of them.
  static inline engine::Channel<> OnAnswer1ButtonPressed{"UIManager.OnAnswer1ButtonPressed"};
  static inline engine::Channel<> OnAnswer2ButtonPressed{"UIManager.OnAnswer2ButtonPressed"};
  static inline engine::Channel<> OnAnswer3ButtonPressed{"UIManager.OnAnswer3ButtonPressed"};
  static inline engine::Channel<> OnAnswerRewardButtonPressed{"UIManager.OnAnswerRewardButtonPressed"};
  static inline engine::Channel<> OnGetNormalReward{"UIManager.OnGetNormalReward"};
  static inline engine::Channel<> OnGet2XReward{"UIManager.OnGet2XReward"};
  static inline engine::Channel<> OnMenuSuccessPanelButtonPressed{"UIManager.OnMenuSuccessPanelButtonPressed"};
  static inline engine::Channel<> OnNextButtonPressed{"UIManager.OnNextButtonPressed"};
  static inline engine::Channel<> OnRestartButtonPressed{"UIManager.OnRestartButtonPressed"};
  static inline engine::Channel<> OnMenuFailPanelButtonPressed{"UIManager.OnMenuFailPanelButtonPressed"};
  static inline engine::Channel<> OnSkipWithVideoButtonPressed{"UIManager.OnSkipWithVideoButtonPressed"};
  static inline engine::Channel<> OnContinueWithMoneyButtonPressed{"UIManager.OnContinueWithMoneyButtonPressed"};
  static inline engine::Channel<> OnResumeCounterTimeIsUp{"UIManager.OnResumeCounterTimeIsUp"};
  static inline engine::Channel<> OnDirectFailPanelDelayIsDone{"UIManager.OnDirectFailPanelDelayIsDone"};
};
