/*
 * Reads the level count from a top-level key, with bounds 1 to 1000000.
 */
#include "app/config/LevelsConfig.h"

#include "engine/base/FieldReader.h"

namespace app {

LevelsConfig LevelsConfig::Read(engine::FieldReader& game) {
  LevelsConfig c;
  c.totalNumberOfLevels = static_cast<int>(game.Int("totalNumberOfLevels", 1, 1000000));
  return c;
}

}  // namespace app
