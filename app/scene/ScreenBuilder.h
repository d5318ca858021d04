#pragma once
// The screen: the UIManager on the canvas and, on the device's safe area, its panels in drawing
// order (the six full-screen panels, then the overlays, the level select last of them).
class UIManager;

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

struct GameConfig;

UIManager* BuildScreen(engine::SceneBuilder& b, engine::GameObject* canvas, const GameConfig& config);

}  // namespace app
