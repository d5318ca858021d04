#pragma once
// The home screen's panel: the money and the way back to the menu, over the home map.
class UIManager;

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

struct ScreenIcons;

void BuildHomePanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const ScreenIcons& icons);

}  // namespace app
