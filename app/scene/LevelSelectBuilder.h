#pragma once
// The level select overlay: a grid of level cells in a sliding set, its close button, and the
// menu's opener wired to it.
#include "app/config/LevelSelectConfig.h"

class PanelLevels;

namespace engine {
class Button;
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

struct ScreenIcons;
PanelLevels* BuildLevelSelect(engine::SceneBuilder& b, engine::GameObject* safeArea, const LevelSelectConfig& config,
                              engine::Button& opener, const ScreenIcons& icons);

}  // namespace app
