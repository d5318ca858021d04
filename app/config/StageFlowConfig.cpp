/*
 * Reads the two transition times, with bounds 0 to 60 seconds, and the stage mark limit from
 * top-level keys, leaving the caller's reader unfinished.
 */
#include "app/config/StageFlowConfig.h"

#include "engine/base/FieldReader.h"

namespace app {

StageFlowConfig StageFlowConfig::Read(engine::FieldReader& game) {
  StageFlowConfig c;
  c.startTransitionDuration = static_cast<float>(game.Number("startTransitionDuration", 0, 60));
  c.stopTransitionDuration = static_cast<float>(game.Number("stopTransitionDuration", 0, 60));
  c.stageMarks = static_cast<int>(game.Int("stageMarks", 1, 1000000));
  return c;
}

}  // namespace app
