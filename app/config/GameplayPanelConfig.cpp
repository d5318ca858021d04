/*
 * Reads the HUD section, whose one key is a sliding set that UISetConfig reads from the nested
 * object.
 */
#include "app/config/GameplayPanelConfig.h"

#include "engine/base/FieldReader.h"

namespace app {

GameplayPanelConfig GameplayPanelConfig::Read(engine::FieldReader& game) {
  engine::FieldReader section = game.Object("gameplayPanel");
  GameplayPanelConfig c;
  c.QuestHolder = UISetConfig::Read(section, "QuestHolder");
  section.Finish();
  return c;
}

}  // namespace app
