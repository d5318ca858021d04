/*
 * Reads the icons' picture names and later fills in their sprites, with both passes driven by one
 * table of keys and pointers. Read() stores just the names, and TakePictures() uses them to look
 * up the sprites that replace them.
 */
#include "app/config/ScreenIcons.h"

#include <array>
#include <utility>

#include "engine/base/FieldReader.h"

namespace app {

namespace {

// Each icon with its key, in the order faults are reported.
std::array<std::pair<const char*, engine::Sprite*>, 11> Keyed(ScreenIcons& icons) {
  // The pointers go into the object passed in, so the table must not outlive it. An icon added to
  // the struct needs a row here and a larger array size, or it is neither read nor filled.
  return {{{"settings", &icons.settings},
           {"levelSelect", &icons.levelSelect},
           {"unfinishedStage", &icons.unfinishedStage},
           {"finishedStage", &icons.finishedStage},
           {"coin", &icons.coin},
           {"energy", &icons.energy},
           {"advert", &icons.advert},
           {"lock", &icons.lock},
           {"badge", &icons.badge},
           {"starLit", &icons.starLit},
           {"starDim", &icons.starDim}}};
}

}  // namespace

ScreenIcons ScreenIcons::Read(engine::FieldReader& icons) {
  ScreenIcons c;
  for (auto& [key, sprite] : Keyed(c)) {
    sprite->name = icons.Text(key);
    if (sprite->name.empty()) icons.Fail(key, "must name a picture of the screen's pictures file");
  }
  icons.Finish();
  return c;
}

std::vector<EffectConfig::Fault> ScreenIcons::TakePictures(const std::function<engine::SpriteRef(const std::string&)>& find,
                                                           const std::string& field, const std::string& source) {
  std::vector<EffectConfig::Fault> faults;
  for (auto& [key, sprite] : Keyed(*this)) {
    // A name that is not found keeps its sprite as it was and the loop goes on, so one call
    // gathers the faults of all icons.
    if (engine::SpriteRef found = find(sprite->name))
      *sprite = *found;
    else
      faults.push_back({field + "." + key, "names the picture '" + engine::Excerpt(sprite->name) + "', which " + source + " does not hold"});
  }
  return faults;
}

}  // namespace app
