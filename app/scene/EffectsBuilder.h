#pragma once
// The celebration effects: money rain and hearts, each on a UI object of the panel that shows it,
// so they start and stop with that panel. A piece shows a picture of the screen's pictures file
// (ServicesConfig::picturesFile), tinted by its colour; the effect finds it by name when it spawns
// the piece, as a level's scenes find theirs.
#include "app/config/EffectConfig.h"
#include "engine/base/Math.h"

class HeartParticle;
class MoneyRain;

namespace engine {
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

// Notes fall from the top edge of `panel` (object moneyRain).
MoneyRain* BuildMoneyRain(engine::SceneBuilder& b, engine::GameObject* panel, const EffectConfig& config);
// Hearts pop up around `at` within `panel` (object heartParticle).
HeartParticle* BuildHeartParticle(engine::SceneBuilder& b, engine::GameObject* panel, engine::Vec2 at, const EffectConfig& config);

}  // namespace app
