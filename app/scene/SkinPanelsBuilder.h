#pragma once
// The two skin overlays: the skin shop (its money and its close button so far) and the new-skin
// panel that a level-reward skin opens over the success panel.
class UIManager;

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

void BuildSkinPanels(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui);

}  // namespace app
