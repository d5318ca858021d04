#pragma once
// The menu before a level: level numbers, money, energy with its refill timer, tap to start (or the
// refill offer when energy is empty), home, skins, settings, the level select opener and, in
// development builds, the two debug buttons.
class UIManager;

namespace app {
struct ScreenIcons;
}

namespace engine {
class Button;
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

// Returns the level select opener, which the level select builder wires to its panel.
engine::Button* BuildMenuPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const ScreenIcons& icons);

}  // namespace app
