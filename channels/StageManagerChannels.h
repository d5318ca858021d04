#pragma once
// The channels StageManager raises (the stage flow). StageManager takes them in, so they read StageManager::On… wherever
// StageManager is known; a listener includes this header alone and reads them as StageManagerChannels::On….
#include "engine/base/Channel.h"

struct StageManagerChannels {
  static inline engine::Channel<int> OnLevelGenerated{"StageManager.OnLevelGenerated"};
  static inline engine::Channel<> OnLevelStart{"StageManager.OnLevelStart"};
  static inline engine::Channel<> OnStageGenerated{"StageManager.OnStageGenerated"};
  static inline engine::Channel<> OnLevelRestarted{"StageManager.OnLevelRestarted"};
  static inline engine::Channel<> OnDoneWithLevel{"StageManager.OnDoneWithLevel"};
  static inline engine::Channel<> OnDoneWithLevelAndStartNext{"StageManager.OnDoneWithLevelAndStartNext"};
  static inline engine::Channel<> OnRestartLevel{"StageManager.OnRestartLevel"};
  static inline engine::Channel<int> OnIntroAnimEnded{"StageManager.OnIntroAnimEnded"};
  static inline engine::Channel<> OnLevelPass{"StageManager.OnLevelPass"};
  static inline engine::Channel<> OnStageSuccess{"StageManager.OnStageSuccess"};
  static inline engine::Channel<bool, int> OnStageFailForEnergySystem{"StageManager.OnStageFailForEnergySystem"};
  static inline engine::Channel<bool, int> OnStageFail{"StageManager.OnStageFail"};
  static inline engine::Channel<> OnEndStages{"StageManager.OnEndStages"};
  static inline engine::Channel<float> OnStartTransition{"StageManager.OnStartTransition"};
  static inline engine::Channel<float> OnStopTransition{"StageManager.OnStopTransition"};
};
