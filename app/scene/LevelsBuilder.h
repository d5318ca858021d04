#pragma once
// Level progression: the LevelManager.
namespace engine {
class FieldReader;
class SceneBuilder;
}  // namespace engine

namespace app {

// The level progression's keys of game.json.
struct LevelsConfig {
  int totalNumberOfLevels = 50;

  static LevelsConfig Read(engine::FieldReader& game);
};

void BuildLevels(engine::SceneBuilder& b, const LevelsConfig& config);

}  // namespace app
