#pragma once
// The out-of-energy overlay: the time to the next unit, the refill advert and no thanks.
class UIManager;

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

struct ScreenIcons;

void BuildNoEnergyPanel(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const ScreenIcons& icons);

}  // namespace app
