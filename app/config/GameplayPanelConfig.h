#pragma once
#include "app/config/UISetConfig.h"

namespace engine {
class FieldReader;
}

namespace app {

// The HUD's keys of game.json, section "gameplayPanel". The number of stage marks is the top-level
// stageMarks, which the content tool checks the levels against.
struct GameplayPanelConfig {
  UISetConfig QuestHolder{{0, 40}, {0, -1400}, 0.4f};

  static GameplayPanelConfig Read(engine::FieldReader& game);
};

}  // namespace app
