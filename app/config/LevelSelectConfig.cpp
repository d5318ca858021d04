/*
 * Reads the grid's cell count, its columns and the sliding set of its buttons from the
 * "levelSelect" object, then finishes that section.
 */
#include "app/config/LevelSelectConfig.h"

#include "engine/base/FieldReader.h"

namespace app {

LevelSelectConfig LevelSelectConfig::Read(engine::FieldReader& game) {
  engine::FieldReader section = game.Object("levelSelect");
  LevelSelectConfig c;
  c.gridLength = static_cast<int>(section.Int("gridLength", 1, 1000));
  c.columns = static_cast<int>(section.Int("columns", 1, 20));
  c.buttons = UISetConfig::Read(section, "buttons");
  section.Finish();
  return c;
}

}  // namespace app
