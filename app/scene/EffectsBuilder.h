#pragma once
// The celebration effects: money rain and hearts, each on a UI object of the panel that shows it,
// so they start and stop with that panel.
#include <vector>

#include "engine/base/Math.h"

class HeartParticle;
class MoneyRain;

namespace engine {
class FieldReader;
class GameObject;
class SceneBuilder;
}  // namespace engine

namespace app {

// One piece template: a plain picture of a size and a colour.
struct PieceLook {
  engine::Vec2 size{100, 100};
  engine::Color color;
};

// "playerServices.moneyRain" and "playerServices.heartParticle" of game.json: the pause bounds
// between two spawns (seconds, min ≤ max) and the pieces to pick from.
struct EffectConfig {
  float minWaitRate = 0.2f;
  float maxWaitRate = 0.5f;
  std::vector<PieceLook> pieces;

  static EffectConfig Read(engine::FieldReader& effect);
};

// Notes fall from the top edge of `panel` (object moneyRain).
MoneyRain* BuildMoneyRain(engine::SceneBuilder& b, engine::GameObject* panel, const EffectConfig& config);
// Hearts pop up around `at` within `panel` (object heartParticle).
HeartParticle* BuildHeartParticle(engine::SceneBuilder& b, engine::GameObject* panel, engine::Vec2 at, const EffectConfig& config);

}  // namespace app
