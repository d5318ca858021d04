/*
 * Reads the two waiting times of the fail panels from their own section, in seconds with bounds 0
 * to 3600, and then finishes it.
 */
#include "app/config/FailPanelsConfig.h"

#include "engine/base/FieldReader.h"

namespace app {

FailPanelsConfig FailPanelsConfig::Read(engine::FieldReader& game) {
  engine::FieldReader section = game.Object("failPanels");
  FailPanelsConfig c;
  c.secondsForCounter = static_cast<float>(section.Number("secondsForCounter", 0, 3600));
  c.delayForPanel = static_cast<float>(section.Number("delayForPanel", 0, 3600));
  section.Finish();
  return c;
}

}  // namespace app
