#pragma once
// The two fail panels: the fail panel with its continue offers (money or advert) and the resume
// counter, and the direct-fail panel, which acts by itself after its delay or offers restart and
// menu after a second fail.
class UIManager;

namespace engine {
class FieldReader;
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

struct ScreenIcons;

// The fail panels' keys of game.json, section "failPanels".
struct FailPanelsConfig {
  float secondsForCounter = 10;  // the resume counter
  float delayForPanel = 3;       // the direct-fail panel acts by itself after it

  static FailPanelsConfig Read(engine::FieldReader& game);
};

void BuildFailPanels(engine::SceneBuilder& b, engine::GameObject* safeArea, UIManager& ui, const FailPanelsConfig& config,
                     const ScreenIcons& icons);

}  // namespace app
