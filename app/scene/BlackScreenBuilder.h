#pragma once
// The black screen every transition fades through.
class BlackScreen;

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

// Build it last under the canvas, so it is drawn over everything.
BlackScreen* BuildBlackScreen(engine::SceneBuilder& b, engine::GameObject* canvas);

}  // namespace app
