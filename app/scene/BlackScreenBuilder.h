#pragma once
// The black screen every transition fades through.
namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

// Build it last under the canvas, so it is drawn over everything.
void BuildBlackScreen(engine::SceneBuilder& b, engine::GameObject* canvas);

}  // namespace app
