#pragma once
// The settings overlay, opened from the menu and the gameplay HUD: the haptics button
// (buttonHaptic, its looks buttonHaptic/imgEnabled and buttonHaptic/imgDisabled), the consent
// button buttonGDPR and the close button btnClosePanelSettings.
class UIManager;

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

void BuildSettingsPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui);

}  // namespace app
