#pragma once
// The level-passed panel: the money, the skin reward gift (hidden while no level counts towards a
// skin), the multiplied-reward advert, no thanks (on to the next level) and the menu button.
class UIManager;

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

struct ScreenIcons;

void BuildSuccessPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const ScreenIcons& icons, int levelReward);

}  // namespace app
