#pragma once
// The in-level HUD: level numbers, the row of stage marks, energy, the settings button and the
// question set that slides in with the answers.
#include "app/config/GameplayPanelConfig.h"

class UIManager;

namespace app {
struct ScreenIcons;
}

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

void BuildGameplayPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui,
                        const GameplayPanelConfig& config, int stageMarks, const ScreenIcons& icons);

}  // namespace app
