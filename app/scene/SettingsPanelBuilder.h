#pragma once
// The settings overlay, opened from the menu and the gameplay HUD, with its close button.
class UIManager;

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

void BuildSettingsPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui);

}  // namespace app
