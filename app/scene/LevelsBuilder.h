#pragma once
// Level progression: the LevelManager.
#include "app/config/LevelsConfig.h"

namespace engine {
class SceneBuilder;
}  // namespace engine

namespace app {

void BuildLevels(engine::SceneBuilder& b, const LevelsConfig& config);

}  // namespace app
