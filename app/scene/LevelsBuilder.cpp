/*
 * Reads the total number of levels, which must lie between 1 and 1000000, and creates the
 * LevelManager with it; the manager keeps its own copy of the number.
 */
#include "app/scene/LevelsBuilder.h"

#include "core/LevelManager.h"
#include "engine/base/FieldReader.h"
#include "engine/scene/SceneBuilder.h"

namespace app {

LevelsConfig LevelsConfig::Read(engine::FieldReader& game) {
  LevelsConfig c;
  c.totalNumberOfLevels = static_cast<int>(game.Int("totalNumberOfLevels", 1, 1000000));
  return c;
}

void BuildLevels(engine::SceneBuilder& b, const LevelsConfig& config) {
  b.Object("levelManager").With<LevelManager>([&](LevelManager& m) { m.totalNumberOfLevels = config.totalNumberOfLevels; });
}

}  // namespace app
