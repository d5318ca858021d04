#pragma once
#include "core/Channel.h"
#include "core/LevelSO.h"
#include "engine/Component.h"

// Level progression. Its channel is declared now: the stage flow and the UI listen to it.
class LevelManager : public engine::Component {
 public:
  static inline core::Channel<LevelSORef, int, bool> OnLevelSelected{"LevelManager.OnLevelSelected"};
};
