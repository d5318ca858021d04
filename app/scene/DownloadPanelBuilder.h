#pragma once
// The download panel: shown over the screen while a level pack loads, with the retry on failure.
class DownloadPanel;

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

DownloadPanel* BuildDownloadPanel(engine::SceneBuilder& b, engine::GameObject* canvas);

}  // namespace app
