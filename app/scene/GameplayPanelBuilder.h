#pragma once
// The in-level HUD: level numbers, the row of stage marks, energy, the settings button and the
// question set that slides in with the answers.
#include "app/scene/Widgets.h"

class UIManager;

namespace app {
struct ScreenIcons;
}

namespace engine {
class FieldReader;
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

// The HUD's keys of game.json, section "gameplayPanel". The number of stage marks is the top-level
// stageMarks, which the content tool checks the levels against.
struct GameplayPanelConfig {
  UISetConfig QuestHolder{{0, 40}, {0, -1400}, 0.4f};

  static GameplayPanelConfig Read(engine::FieldReader& game);
};

void BuildGameplayPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui,
                        const GameplayPanelConfig& config, int stageMarks, const ScreenIcons& icons);

}  // namespace app
