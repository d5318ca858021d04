/*
 * Creates the level manager on its own object and takes its total number of levels from the
 * config.
 */
#include "app/scene/LevelsBuilder.h"

#include "core/LevelManager.h"
#include "engine/scene/SceneBuilder.h"

namespace app {

void BuildLevels(engine::SceneBuilder& b, const LevelsConfig& config) {
  b.Object("levelManager").With<LevelManager>([&](LevelManager& m) { m.totalNumberOfLevels = config.totalNumberOfLevels; });
}

}  // namespace app
