#pragma once
// The two fail panels: the fail panel with its continue offers (money or advert) and the resume
// counter, and the direct-fail panel, which acts by itself after its delay or offers restart and
// menu after a second fail.
#include "app/config/FailPanelsConfig.h"

class UIManager;

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

struct ScreenIcons;

void BuildFailPanels(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const FailPanelsConfig& config,
                     const ScreenIcons& icons);

}  // namespace app
