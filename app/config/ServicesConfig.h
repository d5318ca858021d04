#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/config/EffectConfig.h"
#include "app/config/RateUsConfig.h"
#include "app/config/ScreenIcons.h"

namespace engine {
class FieldReader;
}

namespace app {

// The four pulse lengths of the vibration manager, in milliseconds.
struct VibrationConfig {
  std::int64_t successDuration = 20;
  std::int64_t impactLightDuration = 20;
  std::int64_t impactHeavyDuration = 20;
  std::int64_t failureDuration = 20;

  static VibrationConfig Read(engine::FieldReader& vibration);
};

// game.json's "playerServices": {"vibration": {…}, "rateUs": {…}, "picturesFile": "screen",
// "icons": {…}, "moneyRain": {…}, "heartParticle": {…}}. `picturesFile` is the content bundle among
// the app's built-in files that carries the pictures the icons and the effects' pieces name (the
// content tool makes it from story/screen); Read() gives pictures that hold only their names,
// TakePictures() fills them.
struct ServicesConfig {
  VibrationConfig vibration;
  RateUsConfig rateUs;
  std::string picturesFile = "screen";
  ScreenIcons icons;
  EffectConfig moneyRain;
  EffectConfig heartParticle;

  static ServicesConfig Read(engine::FieldReader& game);
  // Every icon and every named picture of both effects from `find`; a fault naming the field for
  // each it lacks.
  std::vector<EffectConfig::Fault> TakePictures(const std::function<engine::SpriteRef(const std::string&)>& find,
                                                const std::string& source);
};

// Fills every picture `config` names from its pictures file among the built-in files; throws
// engine::ContentError naming the file (and the field) for a missing or unreadable file or a
// picture it does not carry.
void LoadScreenPictures(const std::filesystem::path& assetsDir, ServicesConfig& config);

}  // namespace app
