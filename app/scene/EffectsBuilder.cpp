#include "app/scene/EffectsBuilder.h"

#include <memory>
#include <string>

#include "engine/assets/Template.h"
#include "engine/base/FieldReader.h"
#include "engine/scene/SceneBuilder.h"
#include "services/HeartParticle.h"
#include "services/MoneyRain.h"

namespace app {

namespace {

// Short enough for a lively effect, long enough that pieces stay few.
constexpr double kShortestPause = 0.01, kLongestPause = 60;

PieceLook ReadPiece(engine::FieldReader& piece) {
  PieceLook look;
  auto size = piece.Numbers("size", 2, 1, 4000);
  look.size = {static_cast<float>(size[0]), static_cast<float>(size[1])};
  auto c = piece.Numbers("color", 4, 0, 1);
  look.color = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3])};
  return look;
}

// A piece is a picture that lets taps through to the panel's buttons.
std::vector<engine::TemplateRef> Templates(const std::string& name, const std::vector<PieceLook>& looks) {
  std::vector<engine::TemplateRef> out;
  for (const PieceLook& look : looks) {
    auto t = std::make_shared<engine::ObjectTemplate>();
    t->name = name;
    engine::RectTransform rect;
    rect.sizeDelta = look.size;
    t->rect = rect;
    t->components.push_back({"Image", {{"color", {look.color.r, look.color.g, look.color.b, look.color.a}}}});
    out.push_back(std::move(t));
  }
  return out;
}

template <class Effect>
void SetPauses(Effect& effect, const EffectConfig& config) {
  effect.minWaitRate = config.minWaitRate;
  effect.maxWaitRate = config.maxWaitRate;
}

}  // namespace

EffectConfig EffectConfig::Read(engine::FieldReader& effect) {
  EffectConfig c;
  c.minWaitRate = static_cast<float>(effect.Number("minWaitRate", kShortestPause, kLongestPause));
  c.maxWaitRate = static_cast<float>(effect.Number("maxWaitRate", kShortestPause, kLongestPause));
  if (c.maxWaitRate < c.minWaitRate) effect.Fail("maxWaitRate", "must be at least minWaitRate");
  const auto& pieces = effect.Require("pieces");
  if (!pieces.is_array() || pieces.empty()) effect.Fail("pieces", "must be a non-empty list of pieces");
  effect.Objects("pieces", [&](engine::FieldReader& piece, std::size_t) { c.pieces.push_back(ReadPiece(piece)); });
  effect.Finish();
  return c;
}

MoneyRain* BuildMoneyRain(engine::SceneBuilder& b, engine::GameObject* panel, const EffectConfig& config) {
  auto* rain = b.Object("moneyRain", panel).Anchors({0.5f, 1}, {0.5f, 1}).Box({0, 0}, {1000, 0}).Add<MoneyRain>();
  SetPauses(*rain, config);
  rain->prefsMoney = Templates("banknote", config.pieces);
  return rain;
}

HeartParticle* BuildHeartParticle(engine::SceneBuilder& b, engine::GameObject* panel, engine::Vec2 at, const EffectConfig& config) {
  auto* hearts = b.Object("heartParticle", panel).Box(at, {0, 0}).Add<HeartParticle>();
  SetPauses(*hearts, config);
  hearts->prefsHeart = Templates("heart", config.pieces);
  return hearts;
}

}  // namespace app
