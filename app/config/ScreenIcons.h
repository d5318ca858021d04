#pragma once
// The icons of the screen's buttons and marks, by picture name: game.json's
// "playerServices.icons": {"settings": NAME, "levelSelect": NAME, "unfinishedStage": NAME,
// "finishedStage": NAME, "coin": NAME, "energy": NAME, "advert": NAME, "lock": NAME, "badge": NAME,
// "starLit": NAME, "starDim": NAME}. They are pictures of the screen's pictures file (playerServices.picturesFile),
// so the section that names that file names every picture taken from it and one check (the game's
// at start, the content tool's at build) covers them all. Read() gives sprites that hold only their
// names; TakePictures() fills them. The settings gear serves the menu's and the HUD's settings
// buttons, the level select icon the menu's opener of the level grid, the stage marks the HUD's row.
#include <functional>
#include <string>
#include <vector>

#include "app/config/EffectConfig.h"
#include "engine/assets/Sprite.h"

namespace engine {
class FieldReader;
}

namespace app {

struct ScreenIcons {
  engine::Sprite settings;
  engine::Sprite levelSelect;
  engine::Sprite unfinishedStage;
  engine::Sprite finishedStage;
  engine::Sprite coin;        // beside every amount of money
  engine::Sprite energy;      // beside every amount of energy
  engine::Sprite advert;      // the play mark of a button that plays an advert
  engine::Sprite lock;        // a level or skin not open yet
  engine::Sprite badge;       // the dot of something new behind a button
  engine::Sprite starLit;     // the rating prompt's chosen stars
  engine::Sprite starDim;     // and the others

  static ScreenIcons Read(engine::FieldReader& icons);
  // Replaces each icon by the sprite `find` gives for its name; a fault for each name it gives none
  // for. `field` is the section's own ("playerServices.icons").
  std::vector<EffectConfig::Fault> TakePictures(const std::function<engine::SpriteRef(const std::string&)>& find,
                                                const std::string& field, const std::string& source);
};

}  // namespace app
