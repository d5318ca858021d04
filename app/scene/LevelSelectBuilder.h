#pragma once
// The level select overlay: a grid of level cells in a sliding set, its close button, and the
// menu's opener wired to it.
#include "app/scene/Widgets.h"

class PanelLevels;

namespace engine {
class Button;
class FieldReader;
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

// The level select's keys of game.json, section "levelSelect".
struct LevelSelectConfig {
  int gridLength = 50;  // cells, in level order; those past the last level show no level
  int columns = 5;
  UISetConfig buttons{{0, -130}, {-1500, -130}, 0.4f};

  static LevelSelectConfig Read(engine::FieldReader& game);
};

struct ScreenIcons;
PanelLevels* BuildLevelSelect(engine::SceneBuilder& b, engine::GameObject* safeArea, const LevelSelectConfig& config,
                              engine::Button& opener, const ScreenIcons& icons);

}  // namespace app
