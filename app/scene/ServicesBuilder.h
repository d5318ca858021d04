#pragma once
// The player services' managers: the haptics switch, the vibration manager, the rate-us manager
// and the reminders, with the values of game.json's "playerServices" section (the panels and the
// effects have builders of their own and read their parts of the same section).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/scene/EffectsBuilder.h"
#include "app/scene/RateUsPanelBuilder.h"
#include "app/config/ScreenIcons.h"

class PanelRateUsAndroid;

namespace engine {
class FieldReader;
class SceneBuilder;
}  // namespace engine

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

// The managers as root objects. The vibration manager is built only when no earlier scene left
// one behind (it survives scene loads, and the first one stays the only one).
void BuildServices(engine::SceneBuilder& b, const ServicesConfig& config, PanelRateUsAndroid* panelRateUsAndroid);

}  // namespace app
