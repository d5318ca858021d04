#pragma once

// Values are fixed: they are what traces and tests see.
enum class EStageState : int {
  IntroIdle = 0,
  IntroAnim = 1,
  Answering = 2,
  SuccessAnim = 3,
  FailAnim = 4,
  RewardedAnim = 5,
};
